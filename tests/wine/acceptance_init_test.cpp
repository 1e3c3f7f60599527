// A new vendor's first disks: the product that `mksetup init` writes, packed as it stands
// (CTest's init_product_disks), installs with its names in the dialogs, the boxes, the registry
// and the Start menu, and its uninstaller, which pack added, removes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/sample_helpers.h"
#include "driver/system_helpers.h"
#include "driver/user_helpers.h"
#include "system/files.h"

namespace {

constexpr int LabelId = 0xFFFF;
constexpr char Name[] = "Starter";
constexpr char EntryKey[] = "Software\\microsoft\\windows\\currentversion\\uninstall\\Starter";
constexpr char Company[] = "Software\\Starter Software";
const std::vector<std::string> Files = {"Starter.exe", "readme.txt", "UnInstal.Exe"};

class InitProduct : public Acceptance {
 protected:
  void TearDown() override {
    Acceptance::TearDown();
    RegDeleteTree(HKEY_LOCAL_MACHINE, EntryKey);
    RegDeleteTree(HKEY_CURRENT_USER, Company);
    RegDeleteTree(HKEY_LOCAL_MACHINE, Company);  // the key of its records' sums
  }
};

TEST_F(InitProduct, InstallsWithTheVendorsNamesAndUninstalls) {
  const std::string disks = WinePath(HV_INIT_DISKS_DIR);
  ASSERT_TRUE(PathIsFile(disks + "\\disk1\\setup.exe"))
      << disks << ": run through CTest, whose init_product_disks packs them";
  ASSERT_TRUE(InsertDisk(disks + "\\disk1", Drive));
  LaunchSetup();

  HWND destination = Await("Destination Directory");
  ASSERT_NE(destination, nullptr);
  EXPECT_EQ(ItemText(destination, LabelId),
            "Please enter the drive and directory folder where you would like Starter to be "
            "located. To accept the default drive and directory simply press ENTER.");
  // The proposal below the Program Files folder that this installer is shown, in capitals.
  std::string proposed = ProposedProgramFiles() + "\\Starter";
  CharUpperA(&proposed[0]);
  EXPECT_EQ(ItemText(destination, 104), proposed);
  PressKey(destination, VK_ESCAPE);
  EXPECT_EQ(ReadAndAnswer(Await("Exit Starter", 10000), IDNO),
            "Do you really want to terminate the Setup program?");
  SetItemText(destination, 104, Dest);
  ASSERT_TRUE(PressUntilGone(destination, VK_RETURN));

  HWND licence = Await("License Agreement");
  ASSERT_NE(licence, nullptr);
  EXPECT_EQ(ItemText(licence, 0).rfind("LICENCE AGREEMENT FOR STARTER", 0), 0u)
      << ItemText(licence, 0);
  ASSERT_TRUE(PressUntilGone(licence, VK_RETURN));

  HWND group = Await("Program Group", 300000);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(ItemText(group, 102), Name);
  ASSERT_TRUE(PressUntilGone(group, VK_RETURN));
  ExpectInstalledAs(Name, "Starter has been successfully installed.\r\n\r\nDo you wish to run Starter?",
                    "Starter Software Ltd.", Files, Name);
  // The record's sum below the vendor's own key, which goes with the uninstall (left empty).
  const std::string sums = std::string(Company) + "\\Starter\\Install records";
  EXPECT_NE(RegString(HKEY_LOCAL_MACHINE, sums, Dest), "") << sums;
  ExpectUninstalledSilently(Name, Files, Name);
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, Company));
}

}  // namespace
