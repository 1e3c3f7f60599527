// What the user sees of setup.exe, read back from screen captures: the backdrop behind the
// first dialog, and the copy stage's meter when it stops for the second disk.
#include <gtest/gtest.h>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/screens_helpers.h"
#include "driver/user_helpers.h"

namespace {

// A pixel of the black percentage text, its smoothed edges included.
bool IsInk(uint32_t pixel) {
  return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF) < 3 * 0x80;
}

TEST_F(Acceptance, BackdropStandsBehindTheDestinationDialog) {
  ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  StartSetup(Pack(SmallProduct()));
  HWND destination = Await("Destination Directory");
  ASSERT_NE(destination, nullptr);
  Sleep(500);  // the backdrop paints after the dialog has come up
  const Screenshot shot = CaptureScreen();
  KeepScreenshot(shot, "acceptance_destination");
  ExpectBackdropPicture(shot);
  const RECT box = WindowRect(destination);
  const int midY = (box.top + box.bottom) / 2;
  EXPECT_NE(shot.At((box.left + box.right) / 2, midY),
            PixelOf(GradientRowColours(TopColour, BottomColour, ScreenHeight)[midY]))
      << "the dialog covers the backdrop's middle";

  // Leaving with the keys: Escape, then Enter on the exit question (Yes is its default).
  PressKey(destination, VK_ESCAPE);
  HWND question = Await("Exit Marrowgate", 10000);
  ASSERT_NE(question, nullptr) << "Escape did not ask to exit";
  ASSERT_TRUE(PressUntilGone(question, VK_RETURN));
  ExpectTerminated(2);  // cancelled before anything was written
}

TEST_F(Acceptance, CopyMeterAtTheFirstDiskPromptShowsTheFirstVolumeOfTheWholeArchive) {
  const PackedProduct& sample = Sample();
  ASSERT_FALSE(sample.DisksDir.empty());
  StartSetup(sample);
  PassDestinationAndLicence();
  HWND prompt = Await(ProductCaption);
  ASSERT_NE(prompt, nullptr);
  ASSERT_EQ(MessageBoxText(prompt), "Please Insert Disk number 2");
  HWND copy = WaitWindowWithText("Please Stand By...", CopyLabel, 10000, Setup.Pid);
  ASSERT_NE(copy, nullptr);
  // The prompt stands over the bar: moved aside, as a user would drag it, it uncovers the
  // dialog as the meter left it (the meter is painted by its updates only).
  SetWindowPos(prompt, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Sleep(500);
  const Screenshot shot = CaptureScreen();
  KeepScreenshot(shot, "acceptance_meter_disk2");

  std::string volume1;
  ASSERT_TRUE(ReadBytes(sample.DisksDir + "\\disk1\\Pelworth.001", &volume1));
  const int32_t done = static_cast<int32_t>(volume1.size());
  const Bar bar = BarOf(copy);
  // The meter's whole is the archive that the three disks hold together.
  uint64_t archive = 0;
  for (int disk = 1; disk <= 3; ++disk)
    archive += ArchiveBytes(sample.DisksDir + "\\disk" + std::to_string(disk));
  const int ink = ExpectBarPicture(shot, bar, done, static_cast<int32_t>(archive), IsInk);
  EXPECT_GT(ink, 20) << "the percentage text near " << bar.At.TextX << "," << bar.At.TextY;

  AnswerMessageBox(prompt, IDCANCEL);
  ASSERT_TRUE(WaitGone(prompt, 10000));
  ExpectTerminated(5);  // cancelled after the staging file was written
}

}  // namespace
