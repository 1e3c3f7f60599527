// A second setup.exe started while the first runs (a second double click while the floppy is
// still loading the first) installs nothing: it brings the window the user is at in the first
// one to the front and ends with exit code 1. The first goes on as if nothing had happened.
#include <gtest/gtest.h>

#include <ostream>

#include "driver/acceptance_helpers.h"
#include "driver/user_helpers.h"

namespace {

struct SecondStartCase {
  const char* Label;
  bool AtExitQuestion;  // the first shows the exit question (a box of its own) when the second starts
  const char* FrontCaption;  // the window of the first that must come to the front
  bool SameLog;         // both runs are given the same /LOG, which the first holds open
  bool BoxDisabled;     // the test disables the exit question: the topmost window of the first
                        // then takes no input, and the dialog under it (enabled, as the question
                        // has no owner) is where the user can work
};
void PrintTo(const SecondStartCase& c, std::ostream* os) { *os << c.Label; }

const SecondStartCase SecondStarts[] = {
    {"WhileTheDestinationDialogIsOpen", false, "Destination Directory", false, false},
    {"WhileTheExitQuestionIsOpen", true, "Exit Marrowgate", false, false},
    {"WithTheSameLog", false, "Destination Directory", true, false},
    {"PassingOverADisabledWindow", true, "Destination Directory", false, true},
};

// A plain window of the test's own, to hold the foreground before the second start.
HWND MakeForegroundWindow() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "HvTestForeground";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "HvTestForeground", "Elsewhere", WS_POPUP | WS_VISIBLE, 0, 0,
                                200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  SetForegroundWindow(window);
  return window;
}

class SingleInstance : public Acceptance,
                       public ::testing::WithParamInterface<SecondStartCase> {};

TEST_P(SingleInstance, SecondStartBringsTheFirstForwardAndEndsWithOne) {
  const std::string args = GetParam().SameLog ? "/LOG=\"" + Dir + "\\setup.log\"" : "";
  ASSERT_TRUE(InsertDisk(Sample().DisksDir + "\\disk1", Drive));
  Setup = Launch(Drive + "\\setup.exe", args, Drive);
  ASSERT_NE(Setup.Handle, nullptr);
  HWND destination = Await("Destination Directory");
  ASSERT_NE(destination, nullptr);
  HWND box = nullptr;
  if (GetParam().AtExitQuestion) {
    PressKey(destination, VK_ESCAPE);
    box = Await("Exit Marrowgate", 10000);
    ASSERT_NE(box, nullptr);
  }
  if (GetParam().BoxDisabled) {
    EnableWindow(box, FALSE);
    ASSERT_TRUE(IsWindowVisible(box) && !IsWindowEnabled(box) && IsWindowEnabled(destination));
  }
  HWND front = Await(GetParam().FrontCaption, 10000);
  ASSERT_NE(front, nullptr);

  HWND elsewhere = MakeForegroundWindow();
  ASSERT_EQ(GetForegroundWindow(), elsewhere) << "the test cannot take the foreground";

  Process second = Launch(Drive + "\\setup.exe", args, Drive);
  ASSERT_NE(second.Handle, nullptr);
  DWORD exitCode = 0;
  ASSERT_TRUE(WaitExit(second, 30000, &exitCode)) << "the second setup.exe did not end";
  EXPECT_EQ(1u, exitCode) << DescribeExitCode(exitCode);
  EndProcess(second);
  // Under Wine the switch reaches this process through the X server, a moment after the second
  // program asked for it and perhaps after that program has ended.
  for (int waited = 0; GetForegroundWindow() != front && waited < 5000; waited += 50) Sleep(50);
  EXPECT_EQ(GetForegroundWindow(), front) << "the first installer's window is not in front";
  DestroyWindow(elsewhere);

  // The first is untouched: it still runs and answers as before.
  ASSERT_TRUE(IsWindow(front));
  if (GetParam().BoxDisabled) EnableWindow(box, TRUE);
  if (GetParam().AtExitQuestion) {
    ASSERT_TRUE(PressUntilGone(box, VK_ESCAPE));  // No: back to the dialog
    ASSERT_TRUE(IsWindow(destination));
  }
  PressKey(destination, VK_ESCAPE);
  HWND question = Await("Exit Marrowgate", 10000);
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(PressUntilGone(question, VK_RETURN));
  ExpectTerminated(2);
}

INSTANTIATE_TEST_SUITE_P(Acceptance, SingleInstance, ::testing::ValuesIn(SecondStarts),
                         [](const ::testing::TestParamInfo<SecondStartCase>& info) {
                           return std::string(info.param.Label);
                         });

}  // namespace
