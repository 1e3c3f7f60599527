// What the user reads, as read from the real windows of one installation: each dialog's caption,
// its buttons and labels, and the message boxes met on the way (the exit question, a disk
// prompt, the wrong disk, the final question). The words are spelt out here: they are the
// product's, and a typo in the installer must not pass because a test borrowed its string.
#include <gtest/gtest.h>

#include <ostream>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/user_helpers.h"

namespace {

constexpr int LabelId = 0xFFFF;  // a template's label without an id of its own (-1)

struct ItemTextCase {
  const char* Dialog;  // the template
  int Id;
  const char* Text;
};
void PrintTo(const ItemTextCase& c, std::ostream* os) { *os << c.Dialog << " item " << c.Id; }

const ItemTextCase ItemTexts[] = {
    {"Main", IDOK, "OK"},
    {"Main", IDCANCEL, "Cancel"},
    {"Main", LabelId,
     "Please enter the drive and directory folder where you would like Marrowgate to be "
     "located. To accept the default drive and directory simply press ENTER."},
    {"License", IDOK, "I Agree"},
    {"License", IDCANCEL, "Exit"},
    {"License", 101,
     "You must agree to the terms of the above License Agreement to install and use "
     "Marrowgate. If you do not agree, click on the Exit button."},
    {"License", 102, "IMPORTANT: Please read the following License Agreement"},
    {"IProgress", IDCANCEL, "Cancel"},
    {"IProgress", LabelId, "Installing the Marrowgate files."},
    {"Progress", IDCANCEL, "Cancel"},
    {"Progress", LabelId, "Uncompressing the Marrowgate files."},
    {"Group", IDOK, "OK"},
    {"Group", IDCANCEL, "Cancel"},
    {"Group", 101,
     "Please enter the name of the program group that you would like Marrowgate to use. To "
     "accept the default, simply press ENTER."},
};

// The dialog of this template has its caption and every item of the table its text.
void ExpectDialogTexts(HWND dialog, const char* templateName, const char* caption) {
  SCOPED_TRACE(templateName);
  ASSERT_NE(dialog, nullptr) << "no \"" << templateName << "\" dialog";
  EXPECT_EQ(WindowText(dialog), caption);
  for (const ItemTextCase& c : ItemTexts) {
    if (std::string(c.Dialog) != templateName) continue;
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(ItemText(dialog, c.Id), c.Text);
  }
}

TEST_F(Acceptance, EveryWindowShowsTheProductsWords) {
  const PackedProduct& sample = Sample();
  ASSERT_FALSE(sample.DisksDir.empty());
  StartSetup(sample);

  HWND destination = Await("Destination Directory");
  ExpectDialogTexts(destination, "Main", "Destination Directory");
  ASSERT_NE(destination, nullptr);
  HWND backdrop = FindWindowA("HVSetUp", nullptr);
  EXPECT_EQ(WindowText(backdrop), "Installation");
  PressKey(destination, VK_ESCAPE);
  EXPECT_EQ(ReadAndAnswer(Await("Exit Marrowgate", 10000), IDNO),
            "Do you really want to terminate the Setup program?");
  SetItemText(destination, 104, Dest);
  ASSERT_TRUE(PressUntilGone(destination, VK_RETURN)) << "Enter in the Destination dialog";

  HWND licence = Await("License Agreement");
  ExpectDialogTexts(licence, "License", "License Agreement");
  ASSERT_TRUE(PressUntilGone(licence, VK_RETURN)) << "Enter in the licence dialog";

  // The copy dialog waits under the prompt for disk 2; OK without the disk is the wrong disk.
  HWND prompt = Await("Marrowgate", 120000);
  ASSERT_NE(prompt, nullptr) << "no prompt for disk 2";
  ExpectDialogTexts(GetWindow(prompt, GW_OWNER), "IProgress", "Please Stand By...");
  EXPECT_EQ(ReadAndAnswer(prompt, IDOK), "Please Insert Disk number 2");
  EXPECT_EQ(ReadAndAnswer(Await("", 10000), IDOK),
            "This is not the appropriate disk.\r\nPlease insert the correct disk and Press Enter");
  ChangeDisksAtPrompts(sample);

  HWND unpack = WaitWindowWithText("Please Stand By...", "Uncompressing the Marrowgate files.",
                                   120000, Setup.Pid);
  ExpectDialogTexts(unpack, "Progress", "Please Stand By...");

  HWND group = Await("Program Group", 300000);
  ExpectDialogTexts(group, "Group", "Program Group");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(ItemText(group, 102), "Marrowgate");
  ASSERT_TRUE(PressUntilGone(group, VK_RETURN)) << "Enter in the Group dialog";

  EXPECT_EQ(ReadAndAnswer(Await("Marrowgate", 60000), IDNO),
            "Marrowgate has been successfully installed.\r\n\r\nDo you wish to run Marrowgate?");
  DWORD code = 1;
  EXPECT_TRUE(WaitExit(Setup, 30000, &code)) << "setup.exe did not end";
  EXPECT_EQ(code, 0u) << "installed: " << DescribeExitCode(code);
}

}  // namespace
