// DLLs planted where the elevated programs run from, under names that they or the system's own
// DLLs could load by searching (driver/planted_dlls.h): beside setup.exe on disk 1 (a Downloads
// folder, a floppy's copy), beside the installed UnInstal.Exe (an installation folder that
// users can write) and in the temporary folder, where the uninstaller's copy once ran. The whole
// road is taken, with the product started at the end and the uninstaller's boxes answered, and
// none of the planted DLLs is loaded by any of the programs.
#include <gtest/gtest.h>

#include "driver/acceptance_helpers.h"
#include "driver/planted_dlls.h"
#include "driver/road.h"
#include "driver/user_helpers.h"

namespace {

// Whatever else fails, no planted DLL may have been loaded.
class PlantedDllsTest : public Acceptance {
 protected:
  void TearDown() override {
    EXPECT_EQ(Planted.Loads(), "");
    Acceptance::TearDown();
  }
  PlantedDlls Planted;
};

TEST_F(PlantedDllsTest, SetupLoadsNoneFromBesideItself) {
  const PackedProduct& sample = Sample();
  ASSERT_FALSE(sample.DisksDir.empty());
  ASSERT_TRUE(InsertDisk(sample.DisksDir + "\\disk1", Drive));
  ASSERT_TRUE(Planted.PlantInto(Drive));
  LaunchSetup();
  PassDestinationAndLicence();
  ChangeDisksAtPrompts(sample);
  HWND group = Await("Program Group", 300000);
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(PressUntilGone(group, VK_RETURN));
  EXPECT_EQ(AnswerProductBox(VK_RETURN), FinalQuestion) << "Enter answers Yes";
  DWORD code = 1;
  ASSERT_TRUE(WaitExit(Setup, 30000, &code));
  EXPECT_EQ(code, 0u) << DescribeExitCode(code);
  // The product, started through the shell, is there: the shell was loaded and used.
  HWND product = WaitProductWindow(30000);
  ASSERT_NE(product, nullptr) << "the product did not start";
  EXPECT_TRUE(CloseProduct(product, 30000));
}

TEST_F(PlantedDllsTest, TheUninstallerAndItsCopyLoadNone) {
  const PackedProduct& sample = Sample();
  ASSERT_FALSE(sample.DisksDir.empty());
  for (int disk = 1; disk <= 3; ++disk)
    ASSERT_TRUE(InsertDisk(sample.DisksDir + "\\disk" + std::to_string(disk), Drive));
  Setup = Launch(Drive + "\\setup.exe", "/VERYSILENT /DIR=\"" + Dest + "\"", Drive, false);
  DWORD code = 1;
  ASSERT_TRUE(WaitExit(Setup, 300000, &code));
  ASSERT_EQ(code, 0u) << DescribeExitCode(code);
  ASSERT_TRUE(Planted.PlantInto(Dest));
  ASSERT_TRUE(Planted.PlantInto(TempFolder()));
  // Both boxes: the question from the installed uninstaller, the report from its copy.
  EXPECT_TRUE(UninstallAsUser(30000));
  EXPECT_FALSE(PathIsFile(Dest + "\\UnInstal.Exe"));
}

}  // namespace
