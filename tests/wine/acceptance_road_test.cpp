// The whole road of one installation, as a user takes it: setup.exe started from a drive that
// holds disk 1 of the sample product, the dialogs answered with Enter, the disks changed at the
// prompts, Yes to the final question; the outcome read from outside.
//
// With --time-road DRIVE DISKS DEST (Windows paths) the program is bench/road-bench.sh's user
// instead: it takes setup.exe through the road without pausing and prints the stages' times.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/road_timer.h"
#include "driver/sample_helpers.h"
#include "driver/system_helpers.h"
#include "driver/user_helpers.h"

namespace {

TEST_F(Acceptance, InstallsFromThreeDisksAndStartsTheProduct) {
  const PackedProduct& sample = Sample();
  ASSERT_FALSE(sample.disksDir.empty());
  StartSetup(sample);
  PassDestinationAndLicence();
  for (int disk = 2; disk <= 3; ++disk) {
    HWND prompt = Await(kProduct);
    ASSERT_NE(prompt, nullptr) << "no prompt for disk " << disk;
    EXPECT_EQ(MessageBoxText(prompt), "Please Insert Disk number " + std::to_string(disk));
    ASSERT_TRUE(InsertDisk(sample.disksDir + "\\disk" + std::to_string(disk), drive_));
    ASSERT_TRUE(PressUntilGone(prompt, VK_RETURN)) << "Enter at the prompt for disk " << disk;
  }
  HWND group = Await("Program Group", 300000);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(ItemText(group, 102), "Marrowgate");
  ASSERT_TRUE(PressUntilGone(group, VK_RETURN));
  EXPECT_EQ(AnswerProductBox(VK_RETURN), kFinalQuestion) << "Enter answers Yes";
  DWORD code = 1;
  ASSERT_TRUE(WaitExit(setup_, 30000, &code));
  EXPECT_EQ(code, 0u);

  HWND product = WaitProductWindow(30000);
  ASSERT_NE(product, nullptr) << "the product did not start";
  EXPECT_EQ(WindowText(product), "Marrowgate");
  EXPECT_TRUE(CloseProduct(product, 30000)) << "the product did not end on WM_CLOSE";

  // Every file byte for byte in its place, the help book below the Windows directory.
  std::vector<std::string> inDestination;
  for (const std::string& name : sample.names) {
    SCOPED_TRACE(name);
    const std::string placed =
        IsHelpBook(name) ? WindowsDirectory() + "\\Help\\" + name : dest_ + "\\" + name;
    if (!IsHelpBook(name)) inDestination.push_back(name);
    std::string want, got;
    ASSERT_TRUE(ReadBytes(sample.productDir + "\\" + name, &want));
    ASSERT_TRUE(ReadBytes(placed, &got)) << placed << " is missing";
    EXPECT_TRUE(got == want) << placed << " differs (" << got.size() << " of " << want.size()
                             << " bytes)";
  }
  std::vector<std::string> files = DestinationFiles();
  std::sort(files.begin(), files.end());
  std::sort(inDestination.begin(), inDestination.end());
  EXPECT_EQ(files, inDestination) << "the destination holds the product and nothing else";

  const std::string typed = Upper(dest_);
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kUninstallEntry, "DisplayName"), "Marrowgate");
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kUninstallEntry, "UnInstallString"),
            typed + "\\UnInstal.Exe");
  for (const char* key : {kUserUninstallKey, kCompanyKey}) {
    DWORD values = 1, subkeys = 1;
    EXPECT_TRUE(RegKeyCounts(HKEY_CURRENT_USER, key, &values, &subkeys)) << key << " created";
    EXPECT_EQ(values, 0u) << key;
  }

  LinkInfo link;
  ASSERT_TRUE(ReadShortcut(programs_ + "\\Marrowgate.LNK", &link));
  EXPECT_EQ(link.target, typed + "\\Pelworth.Exe");
  EXPECT_EQ(link.workingDirectory, typed);
  EXPECT_EQ(link.showCommand, SW_SHOWNORMAL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--time-road") return TimeRoad(argv[2], argv[3], argv[4]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
