// The uninstall entry in the real registry, and the launch of a product (this test program
// copied as "Pelworth.Exe", which then only notes its current directory).
#include "system/uninstall.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/system_helpers.h"
#include "run/profile.h"
#include "run/state.h"
#include "system/files.h"

namespace {

// Tests the uninstall entry and the product launch against the real registry and a real process.
// The Uninstall fixture clears the HKLM entry around each test; each test sets DestinationDir,
// calls RegisterUninstall with a size and a sum, and reads the values back. The Launch fixture
// copies this test program as Pelworth.Exe. Started under that name, the RunAsProduct initializer
// records its current directory in StartedFile and exits, and StartedIn polls for that file. So
// each launch check runs the product in a separate process and learns its directory through the
// file.
const char StartedFile[] = "started.txt";

// Started as the product, the program writes its current directory beside itself and ends
// before any test runs.
const bool RunAsProduct = [] {
  const std::string module = OwnProgramPath();
  // The directory keeps its trailing backslash; with no backslash, find_last_of gives npos, the +1
  // makes it 0, and the whole path is compared as the name.
  const std::string directory = module.substr(0, module.find_last_of('\\') + 1);
  // Any other name, in any case, returns false, and the program goes on to run its tests.
  if (lstrcmpiA(module.substr(directory.size()).c_str(), "Pelworth.Exe") != 0) return false;
  WriteBytes(directory + StartedFile, CurrentDirectory());
  // Ends the copy before main, so gtest never runs in the product process.
  ExitProcess(0);
}();

const std::string UninstallKey = "Software\\microsoft\\windows\\currentversion\\uninstall";
const std::string EntryKey = UninstallKey + "\\Marrowgate";
// An install record's sum as the installer gives it.
const std::string Sum = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class Uninstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts without the entry; a failed delete stops the test here.
    ASSERT_TRUE(RegDeleteTree(HKEY_LOCAL_MACHINE, EntryKey));
    ProductName = "Marrowgate";
  }
  void TearDown() override { RegDeleteTree(HKEY_LOCAL_MACHINE, EntryKey); }
};

struct EntryCase {
  const char* Destination;
  const char* UninstallString;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.Destination; }

TEST_F(Uninstall, WritesTheCompleteEntryWithTheQuotedUninstaller) {
  // A trailing backslash, a bare drive and a path with spaces each give one backslash before
  // UnInstal.Exe, inside the quotes.
  const EntryCase cases[] = {
      {"C:\\X\\", "\"C:\\X\\UnInstal.Exe\""},
      {"C:", "\"C:\\UnInstal.Exe\""},
      {"D:\\Program Files\\Apps", "\"D:\\Program Files\\Apps\\UnInstal.Exe\""},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    DestinationDir = c.Destination;
    // The key is not cleared between cases, so each case also overwrites the one before.
    EXPECT_TRUE(RegisterUninstall(5000, Sum));
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey, "DisplayName"), "Marrowgate");
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey, "UnInstallString"), c.UninstallString);
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey, "QuietUninstallString"),
              std::string(c.UninstallString) + " /SILENT");
    for (const char* name : {"DisplayName", "UnInstallString", "QuietUninstallString",
                             "DisplayIcon", "DisplayVersion", "Publisher", "InstallLocation",
                             "RecordSha256"}) {
      DWORD type = 0;
      EXPECT_TRUE(RegValueType(HKEY_LOCAL_MACHINE, EntryKey, name, &type));
      EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << name;
    }
    for (const char* name : {"EstimatedSize", "NoModify", "NoRepair"}) {
      DWORD type = 0;
      EXPECT_TRUE(RegValueType(HKEY_LOCAL_MACHINE, EntryKey, name, &type));
      EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << name;
    }
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, EntryKey, "EstimatedSize"), 5u);  // 5000 bytes
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, EntryKey, "NoModify"), 1u);
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, EntryKey, "NoRepair"), 1u);
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey, "RecordSha256"), Sum);
    // Lookups ignore case, but those who read the entry see the names as written.
    EXPECT_EQ(RegValueNames(HKEY_LOCAL_MACHINE, EntryKey),
              (std::vector<std::string>{"DisplayIcon", "DisplayName", "DisplayVersion",
                                        "EstimatedSize", "InstallLocation", "NoModify",
                                        "NoRepair", "Publisher", "QuietUninstallString",
                                        "RecordSha256", "UnInstallString"}));
  }
}

TEST_F(Uninstall, LeavesTheSameKeyEmptyUnderCurrentUser) {
  DWORD values = 0, subkeys = 0;
  // Skips rather than delete a user key that holds anything; the check after the call needs the
  // key to exist then, still with no values or subkeys.
  if (RegKeyCounts(HKEY_CURRENT_USER, UninstallKey, &values, &subkeys)) {
    if (values != 0 || subkeys != 0) GTEST_SKIP() << "the user's uninstall key is in use";
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, UninstallKey.c_str()), ERROR_SUCCESS);
  }
  DestinationDir = "C:\\X";
  EXPECT_TRUE(RegisterUninstall(1, Sum));
  ASSERT_TRUE(RegKeyCounts(HKEY_CURRENT_USER, UninstallKey, &values, &subkeys));
  EXPECT_EQ(values, 0u);
  EXPECT_EQ(subkeys, 0u);
}

TEST_F(Uninstall, ASecondRegistrationOverwritesOnlyItsOwnValues) {
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, EntryKey, "Comments", "Halverdane"));
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, EntryKey + "\\Extra", "Kept", "yes"));
  // A DisplayName set beforehand makes the count below show an overwrite, not a second value.
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, EntryKey, "DisplayName", "Old name"));
  DestinationDir = "C:\\First";
  EXPECT_TRUE(RegisterUninstall(1, Sum));
  // The trailing backslash is dropped from InstallLocation ("D:\Second") but not doubled in the
  // quoted uninstaller path.
  DestinationDir = "D:\\Second\\";
  EXPECT_TRUE(RegisterUninstall(1, Sum));
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey, "DisplayName"), "Marrowgate");
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey, "UnInstallString"),
            "\"D:\\Second\\UnInstal.Exe\"");
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey, "InstallLocation"), "D:\\Second");
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey, "Comments"), "Halverdane");
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey + "\\Extra", "Kept"), "yes");
  DWORD values = 0, subkeys = 0;
  ASSERT_TRUE(RegKeyCounts(HKEY_LOCAL_MACHINE, EntryKey, &values, &subkeys));
  EXPECT_EQ(values, 12u);  // the eleven of the entry and the one kept
  EXPECT_EQ(subkeys, 1u);
}

// An entry key that everyone may read but nobody may write, as for a user without the right to
// write below HKEY_LOCAL_MACHINE.
TEST_F(Uninstall, ADeniedWriteIsReported) {
  if (!MakeKeyReadOnly(HKEY_LOCAL_MACHINE, EntryKey))
    GTEST_SKIP() << "this registry does not enforce key security";
  DestinationDir = "C:\\X";
  EXPECT_FALSE(RegisterUninstall(1, Sum));
  bool found = true;
  // With the write denied, no UnInstallString may be there.
  RegString(HKEY_LOCAL_MACHINE, EntryKey, "UnInstallString", &found);
  EXPECT_FALSE(found);
  HKEY parent = nullptr;
  // The read-only key is deleted through its parent, opened with full access, so that later tests
  // start without it.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey.c_str(), 0, KEY_ALL_ACCESS, &parent),
            ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(parent, "Marrowgate"), ERROR_SUCCESS);
  RegCloseKey(parent);
}

// This test program copied into a fresh directory as the product.
class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    Product = FreshDir("launch");
    ASSERT_TRUE(CopyOneFile(OwnProgramPath(), Product + "\\Pelworth.Exe"));
    BackdropWindow = nullptr;
  }
  void TearDown() override {
    // Retries RemoveTree every 100 ms, up to 20 times (about 2 s), as the started copy may not
    // have ended yet.
    for (int tries = 0; tries < 20 && !RemoveTree(Product); ++tries) Sleep(100);
  }
  // The started product's current directory; empty when it did not start within 10 s.
  std::string StartedIn() {
    std::string text;
    // Polls every 100 ms, 100 times; an empty file is taken as not yet written.
    for (int waited = 0; waited < 10000; waited += 100) {
      if (ReadBytes(Product + "\\" + StartedFile, &text) && !text.empty()) return text;
      Sleep(100);
    }
    return std::string();
  }
  std::string Product;
};

TEST_F(Launch, StartsTheMainProgramInTheDestination) {
  // "Pelworth.Dat" and "Pelworth" must both become "Pelworth.Exe"; the suffix tests a destination
  // with and without a trailing backslash.
  const struct {
    const char* mainProgram;
    const char* suffix;  // of DestinationDir after the product directory
  } cases[] = {
      {"Pelworth.Dat", ""},
      {"Pelworth", "\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mainProgram);
    // Removes the previous case's file, so that StartedIn cannot read a stale directory.
    DeleteFileA((Product + "\\" + StartedFile).c_str());
    MainProgramFile = c.mainProgram;
    DestinationDir = Product + c.suffix;
    LaunchProduct();
    EXPECT_EQ(MainProgramFile, "Pelworth.Exe");
    std::string startedIn = StartedIn();
    // Drops a trailing backslash, except from a drive root such as "C:\" (3 characters), before
    // comparing.
    if (startedIn.size() > 3 && startedIn.back() == '\\') startedIn.pop_back();
    // Compared without case, as the reported directory may differ from Product only in case.
    EXPECT_EQ(lstrcmpiA(startedIn.c_str(), Product.c_str()), 0) << startedIn;
  }
}

}  // namespace
