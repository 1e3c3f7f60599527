// The licence dialog run in-process from its template, driven by keys, clicks and the exit
// question as a user would.
#include <gtest/gtest.h>

#include "driver/screens_helpers.h"
#include "driver/system_helpers.h"
#include "run/profile.h"
#include "run/state.h"
#include "ui/backdrop_pure.h"
#include "ui/conventions_pure.h"
#include "ui/licence.h"
#include "ui/licence_pure.h"

namespace {

// The title of the licence dialog, by which Run finds its window.
constexpr char Caption[] = "License Agreement";
// The title of the exit question that Escape, the Exit button and the system menu's Close bring
// up.
constexpr char ExitCaption[] = "Exit Marrowgate";

class LicenceDialog : public ::testing::Test {
 protected:
  // Each test opens the backdrop and closes it again; PictureOverTheBackdrop reads its colour
  // around the dialog.
  void SetUp() override { ASSERT_NE(OpenBackdrop(), nullptr); }
  void TearDown() override { CloseBackdrop(); }

  // Runs the "License" template in-process and hands its window to drive; the result is the
  // dialog's end value.
  INT_PTR Run(const std::function<void(HWND)>& drive) {
    bool seen = false;
    const INT_PTR result = RunDrivenDialog("License", LicenseDialogProc, Caption, drive, &seen);
    EXPECT_TRUE(seen) << "the dialog never showed";
    return result;
  }
};

// The text box that the dialog creates: the child without an id.
HWND AgreementBox(HWND dialog) {
  // Walks the dialog's children in z-order and returns the first one whose id is 0, or nullptr
  // when there is none.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == 0) return child;
  }
  return nullptr;
}

TEST_F(LicenceDialog, EnterRightAfterOpeningAccepts) {
  // Enter pressed at once ends the dialog with 1, because the focus starts on "I Agree".
  EXPECT_EQ(Run([](HWND dialog) { PressKey(dialog, VK_RETURN); }), 1);
}

TEST_F(LicenceDialog, OpensCentredWithTheAgreementBelowTheHeading) {
  RECT box{}, client{}, outer{};
  LONG_PTR style = 0, exStyle = 0;
  std::string text;
  HWND focus = nullptr, agree = nullptr;
  Run([&](HWND dialog) {
    HWND edit = AgreementBox(dialog);
    ASSERT_NE(edit, nullptr);
    GetClientRect(dialog, &client);
    GetWindowRect(dialog, &outer);
    GetWindowRect(edit, &box);
    // Turns the box's screen rectangle, given as two points, into the dialog's client coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
    style = GetWindowLongPtrA(edit, GWL_STYLE);
    exStyle = GetWindowLongPtrA(edit, GWL_EXSTYLE);
    text = WindowText(edit);
    focus = FocusOf(dialog);
    agree = GetDlgItem(dialog, 1);
    ClickNow(dialog, 1);
  });
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 10);
  EXPECT_EQ(box.right - box.left, client.right - 20);   // 380 on a 400 x 326 client area
  EXPECT_EQ(box.bottom - box.top, client.bottom - 90);  // 236
  // Only the low 32 bits are compared, since GetWindowLongPtrA returns a LONG_PTR that may be
  // wider than the style.
  EXPECT_EQ(style & 0xFFFFFFFF, 0x50200804);
  EXPECT_EQ(style & ES_READONLY, ES_READONLY);
  EXPECT_TRUE(exStyle & WS_EX_CLIENTEDGE);
  // The shown text must be a prefix of LicenseAgreementText; the size check below keeps that
  // prefix from being trivially short.
  EXPECT_EQ(text, std::string(LicenseAgreementText).substr(0, text.size()));
  EXPECT_GT(text.size(), 1000u);
  EXPECT_EQ(focus, agree) << "the focus on \"I Agree\"";
  // The dialog's outer size, not its client size, is what gets centred on the screen.
  EXPECT_EQ(outer.left, CentredOrigin(ScreenWidth, outer.right - outer.left));
  EXPECT_EQ(outer.top, CentredOrigin(ScreenHeight, outer.bottom - outer.top));
}

TEST_F(LicenceDialog, TypingDoesNotChangeTheAgreement) {
  std::string after;
  Run([&](HWND dialog) {
    HWND edit = AgreementBox(dialog);
    // A character, Delete, Backspace and Cut are each tried on the read-only edit, and none may
    // change the text.
    SendMessageA(edit, WM_CHAR, 'X', 1);
    SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 1);
    SendMessageA(edit, WM_CHAR, VK_BACK, 1);
    SendMessageA(edit, WM_CUT, 0, 0);
    after = WindowText(edit);
    ClickNow(dialog, 1);
  });
  EXPECT_EQ(after, std::string(LicenseAgreementText).substr(0, after.size()));
}

TEST_F(LicenceDialog, EscapeAsksAndNoKeepsItOpenWithTheTextWhereItWas) {
  bool askedFirst = false, openAfterNo = false, askedAgain = false;
  int lineBefore = -1, lineAfter = -2;
  std::string question;
  const INT_PTR result = Run([&](HWND dialog) {
    HWND edit = AgreementBox(dialog);
    // Scrolled five lines first, so that "the text where it was" means a position other than the
    // top.
    SendMessageA(edit, EM_LINESCROLL, 0, 5);
    lineBefore = static_cast<int>(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    PressKey(dialog, VK_ESCAPE);
    askedFirst = Answer(ExitCaption, IDNO, &question);
    // Gives the dialog time to handle the No before it is checked.
    Sleep(200);
    openAfterNo = DialogOpen(dialog);
    lineAfter = static_cast<int>(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    PressKey(dialog, VK_ESCAPE);
    // The second Escape, answered Yes, ends the dialog with 0.
    askedAgain = Answer(ExitCaption, IDYES);
  });
  EXPECT_TRUE(askedFirst);
  EXPECT_EQ(question, "Do you really want to terminate the Setup program?");
  EXPECT_TRUE(openAfterNo);
  EXPECT_GT(lineBefore, 0);
  EXPECT_EQ(lineAfter, lineBefore);
  EXPECT_TRUE(askedAgain);
  EXPECT_EQ(result, 0);
}

TEST_F(LicenceDialog, SystemMenuCloseAsksAndYesLeaves) {
  bool asked = false;
  const INT_PTR result = Run([&](HWND dialog) {
    // Posted rather than sent, because the modal question would otherwise block the driving
    // thread.
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    asked = Answer(ExitCaption, IDYES);
  });
  EXPECT_TRUE(asked);
  EXPECT_EQ(result, 0);
}

TEST_F(LicenceDialog, ExitButtonAsksAndYesLeaves) {
  bool asked = false;
  const INT_PTR result = Run([&](HWND dialog) {
    // Id 2 is the Exit button.
    ClickItem(dialog, 2);
    asked = Answer(ExitCaption, IDYES);
  });
  EXPECT_TRUE(asked);
  EXPECT_EQ(result, 0);
}

TEST_F(LicenceDialog, PictureOverTheBackdrop) {
  Screenshot shot;
  Run([&](HWND dialog) {
    shot = CaptureScreen();
    ClickNow(dialog, 1);
  });
  KeepScreenshot(shot, "licence_over_backdrop");
  // The capture is taken while the dialog is open; at (5, 5) it must show row 5 of the gradient
  // from TopColour to BottomColour across the screen height.
  EXPECT_EQ(shot.At(5, 5), PixelOf(GradientRowColours(TopColour, BottomColour, ScreenHeight)[5]))
      << "the backdrop around the dialog";
}

}  // namespace
