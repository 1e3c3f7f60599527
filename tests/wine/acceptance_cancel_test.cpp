// Each way of giving up in the real installer: Escape in the Destination dialog or in the
// licence, each confirmed with Enter; Escape at a disk prompt; and Cancel confirmed with Enter
// while the copy or the decode runs. Nothing of the run is left: the staging file and the
// container are gone, no product file came out, since extraction had not begun, and a
// destination folder that the run created is removed. The exit code says whether the run had
// written anything (its destination folder counts) when the user gave up.
#include <gtest/gtest.h>

#include <ostream>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/stage_helpers.h"
#include "driver/user_helpers.h"

namespace {

enum class GiveUp { AtDestination, AtLicence, AtDiskPrompt, DuringCopy, DuringDecode };

struct CancelCase {
  const char* Label;
  GiveUp How;
  bool DestinationThere;  // the destination folder is there before the run
  DWORD ExitCode;         // 2: nothing was written yet; 5: the run had written something
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.Label; }

const CancelCase CancelCases[] = {
    {"EscapeAtTheDestination", GiveUp::AtDestination, false, 2},
    {"EscapeAtTheLicence", GiveUp::AtLicence, false, 5},  // the run created the destination
    {"EscapeAtTheLicenceIntoAnExistingFolder", GiveUp::AtLicence, true, 2},
    {"EscapeAtTheFirstDiskPrompt", GiveUp::AtDiskPrompt, false, 5},
    {"CancelDuringTheCopy", GiveUp::DuringCopy, false, 5},
    {"CancelDuringTheDecode", GiveUp::DuringDecode, false, 5},
};

class Cancel : public Acceptance, public ::testing::WithParamInterface<CancelCase> {
 protected:
  // Presses Escape in the question dialog with this caption and Enter on the exit question.
  void EscapeFrom(const char* caption) {
    HWND dialog = Await(caption);
    ASSERT_NE(dialog, nullptr) << "no dialog \"" << caption << '"';
    PressKey(dialog, VK_ESCAPE);
    HWND question = Await("Exit Marrowgate", 10000);
    ASSERT_NE(question, nullptr) << "Escape did not ask to exit";
    ASSERT_TRUE(PressUntilGone(question, VK_RETURN));
  }

  // Clicks the work dialog's Cancel the moment the dialog with this label shows, and confirms
  // the exit question with Enter while that dialog is still at work.
  void CancelWorkDialog(const char* label) {
    HWND dialog = WaitWindowWithText("Please Stand By...", label, 120000, Setup.Pid);
    ASSERT_NE(dialog, nullptr) << "no dialog \"" << label << '"';
    PostCancelClick(dialog);
    HWND question = Await("Exit Marrowgate", 20000);
    ASSERT_NE(question, nullptr) << "Cancel did not ask to exit";
    ASSERT_TRUE(IsWindow(dialog)) << "the work was over before the question came";
    ASSERT_TRUE(PressUntilGone(question, VK_RETURN));
  }
};

TEST_P(Cancel, LeavesNothingOfTheRun) {
  // The sample's copy is over in a few tens of milliseconds; a product of 24 MB that does not
  // compress gives the copy time enough to be cancelled.
  const PackedProduct& product =
      GetParam().How == GiveUp::DuringCopy ? Pack(NoisyProduct(24000000)) : Sample();
  ASSERT_FALSE(product.DisksDir.empty());
  if (GetParam().DestinationThere) {
    ASSERT_TRUE(CreateDirectoryA(Dest.c_str(), nullptr));
  }
  StartSetup(product);
  if (GetParam().How == GiveUp::DuringCopy || GetParam().How == GiveUp::DuringDecode) {
    // Every disk in the drive from the start, as on one large medium: no prompts.
    ASSERT_TRUE(InsertDisk(product.DisksDir + "\\disk2", Drive));
    ASSERT_TRUE(InsertDisk(product.DisksDir + "\\disk3", Drive));
  }
  switch (GetParam().How) {
    case GiveUp::AtDestination:
      EscapeFrom("Destination Directory");
      break;
    case GiveUp::AtLicence: {
      HWND destination = Await("Destination Directory");
      ASSERT_NE(destination, nullptr);
      SetItemText(destination, 104, Dest);
      ASSERT_TRUE(PressUntilGone(destination, VK_RETURN));
      EscapeFrom("License Agreement");
      break;
    }
    case GiveUp::AtDiskPrompt:
      PassDestinationAndLicence();
      EXPECT_EQ(AnswerProductBox(VK_ESCAPE), "Please Insert Disk number 2");
      break;
    // For a cancel during the work, the watch for the work dialog starts at once after
    // "I Agree".
    case GiveUp::DuringCopy:
      PassDestinationAndLicence(false);
      CancelWorkDialog(CopyLabel);
      break;
    case GiveUp::DuringDecode:
      PassDestinationAndLicence(false);
      CancelWorkDialog(UnpackLabel);
      break;
  }
  ExpectTerminated(GetParam().ExitCode);
  ExpectNothingLeft();
  // The run's own destination folder goes too; one that was there stays.
  EXPECT_EQ(PathIsDir(Dest), GetParam().DestinationThere);
  for (const char* name : {"setup.exe", "Pelworth.001"})
    EXPECT_TRUE(PathIsFile(Drive + "\\" + name)) << name << " is gone from the drive";
}

INSTANTIATE_TEST_SUITE_P(WaysOut, Cancel, ::testing::ValuesIn(CancelCases),
                         [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
