// The whole road of one installation, as a user takes it: setup.exe started from a drive that
// holds disk 1 of the sample product, the dialogs answered with Enter, the disks changed at the
// prompts, Yes to the final question; the outcome read from outside, the uninstall entry through
// Windows' own reg.exe, and then removed again as a deployment tool would, with the entry's
// QuietUninstallString. The road is taken twice: from the disks as packed, and from the disks
// as copied back out of their floppy images.
//
// With --time-road DRIVE DISKS DEST (Windows paths) the program is bench/road-bench.sh's user
// instead: it takes setup.exe through the road without pausing and prints the stages' times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "driver/acceptance_helpers.h"
#include "driver/prefix_snapshot.h"
#include "driver/road.h"
#include "driver/road_timer.h"
#include "driver/sample_helpers.h"
#include "driver/system_helpers.h"
#include "driver/user_helpers.h"
#include "media/product_record_pure.h"
#include "system/install_record_pure.h"
#include "system/sha256_pure.h"

namespace {

struct RegValue {
  std::string Type;  // "REG_SZ", "REG_DWORD", ...
  std::string Data;  // as reg.exe prints it ("0x1" for a DWORD)
};

// The values of a key as "reg query" lists them: a line per value, "    NAME    TYPE    DATA".
std::map<std::string, RegValue> RegQuery(const std::string& key, std::string* output) {
  std::map<std::string, RegValue> values;
  const int code = RunAndCapture(WindowsDirectory() + "\\system32\\reg.exe",
                                 "query \"HKLM\\" + key + "\"", output);
  if (code != 0) return values;
  size_t start = 0;
  while (start < output->size()) {
    size_t end = output->find('\n', start);
    if (end == std::string::npos) end = output->size();
    std::string line = output->substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 4, "    ") != 0) continue;
    const size_t typeAt = line.find("    ", 4);
    const size_t dataAt = typeAt == std::string::npos ? typeAt : line.find("    ", typeAt + 4);
    if (dataAt == std::string::npos) continue;
    values[line.substr(4, typeAt - 4)] = {line.substr(typeAt + 4, dataAt - typeAt - 4),
                                          line.substr(dataAt + 4)};
  }
  return values;
}

std::string Hex(int64_t number) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(number));
  return text;
}

// Where the road's disks come from: packed by mksetup into folders, or copied out of the floppy
// images that mksetup --images writes, as a user of an emulator's drive would have them.
enum class DiskSource { Packed, ReadBackFromImages };

const char* Name(DiskSource source) {
  return source == DiskSource::Packed ? "Packed" : "ReadBackFromImages";
}

// A failing case names its disks.
void PrintTo(DiskSource source, std::ostream* out) { *out << Name(source); }

class WholeRoad : public Acceptance, public ::testing::WithParamInterface<DiskSource> {
 protected:
  const PackedProduct& Disks() {
    return GetParam() == DiskSource::ReadBackFromImages ? SampleFromImages() : Sample();
  }
};

INSTANTIATE_TEST_SUITE_P(Disks, WholeRoad,
                         ::testing::Values(DiskSource::Packed, DiskSource::ReadBackFromImages),
                         [](const ::testing::TestParamInfo<DiskSource>& info) {
                           return std::string(Name(info.param));
                         });

TEST_P(WholeRoad, InstallsFromThreeDisksAndStartsTheProduct) {
  const PackedProduct& sample = Disks();
  ASSERT_FALSE(sample.DisksDir.empty());
  StartSetup(sample);
  PassDestinationAndLicence();
  ChangeDisksAtPrompts(sample);
  HWND group = Await("Program Group", 300000);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(ItemText(group, 102), "Marrowgate");
  ASSERT_TRUE(PressUntilGone(group, VK_RETURN));
  EXPECT_EQ(AnswerProductBox(VK_RETURN), FinalQuestion) << "Enter answers Yes";
  DWORD code = 1;
  ASSERT_TRUE(WaitExit(Setup, 30000, &code));
  EXPECT_EQ(code, 0u) << "installed: " << DescribeExitCode(code);

  HWND product = WaitProductWindow(30000);
  ASSERT_NE(product, nullptr) << "the product did not start";
  EXPECT_EQ(WindowText(product), "Marrowgate");
  EXPECT_TRUE(CloseProduct(product, 30000)) << "the product did not end on WM_CLOSE";

  // Every file byte for byte in its place, the help book below the Windows directory.
  std::vector<std::string> inDestination;
  for (const std::string& name : sample.Names) {
    SCOPED_TRACE(name);
    const std::string placed =
        IsHelpBook(name) ? WindowsDirectory() + "\\Help\\" + name : Dest + "\\" + name;
    if (!IsHelpBook(name)) inDestination.push_back(name);
    std::string want, got;
    ASSERT_TRUE(ReadBytes(sample.ProductDir + "\\" + name, &want));
    ASSERT_TRUE(ReadBytes(placed, &got)) << placed << " is missing";
    EXPECT_TRUE(InstalledAsPacked(name, got, want))
        << placed << " differs (" << got.size() << " of " << want.size() << " bytes)";
    if (name == "UnInstal.Exe" && got.size() > want.size()) {
      // The record after the uninstaller's image names the product's files for it.
      ProductItem items[ProductValueEnd];
      ASSERT_EQ(ParseProductRecordAtEnd(reinterpret_cast<const uint8_t*>(got.data()), got.size(),
                                        items),
                ProductRecordResult::Ok);
      ASSERT_NE(items[PvFileList].Bytes, nullptr);
      const std::string list(reinterpret_cast<const char*>(items[PvFileList].Bytes),
                             items[PvFileList].Length);
      EXPECT_TRUE(InFileList(list, "Pelworth.LIB")) << list;
    }
  }
  inDestination.push_back(InstallRecordName);  // what the uninstaller works from
  std::vector<std::string> files = DestinationFiles();
  std::sort(files.begin(), files.end());
  std::sort(inDestination.begin(), inDestination.end());
  EXPECT_EQ(files, inDestination) << "the destination holds the product and nothing else";

  const std::string typed = Upper(Dest);
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, UninstallEntry, "DisplayName"), "Marrowgate");
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, UninstallEntry, "UnInstallString"),
            "\"" + typed + "\\UnInstal.Exe\"");
  for (const char* key : {UserUninstallKey, CompanyKey}) {
    DWORD values = 1, subkeys = 1;
    EXPECT_TRUE(RegKeyCounts(HKEY_CURRENT_USER, key, &values, &subkeys)) << key << " created";
    EXPECT_EQ(values, 0u) << key;
  }

  LinkInfo link;
  ASSERT_TRUE(ReadShortcut(Programs + "\\Marrowgate.LNK", &link));
  EXPECT_EQ(link.Target, typed + "\\Pelworth.Exe");
  EXPECT_EQ(link.WorkingDirectory, typed);
  EXPECT_EQ(link.ShowCommand, SW_SHOWNORMAL);

  // The record's sum, which the entry keeps.
  std::string record;
  ASSERT_TRUE(ReadBytes(Dest + "\\" + InstallRecordName, &record));
  char recordSum[Sha256HexDigits + 1];
  Sha256Hex(reinterpret_cast<const uint8_t*>(record.data()), record.size(), recordSum);
  // The same sum below the sample's own key (its maker's and its name's) for its folder, and
  // the help book's user counted in Windows' SharedDLLs.
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, SampleSumsKey(), typed), recordSum);
  std::string helpBook;
  for (const std::string& name : sample.Names)
    if (IsHelpBook(name)) helpBook = WindowsDirectory() + "\\Help\\" + name;
  DWORD countType = 0;
  EXPECT_EQ(SharedCount(helpBook, &countType), 1u) << helpBook;
  EXPECT_EQ(countType, static_cast<DWORD>(REG_DWORD));

  // The entry as Windows' reg.exe shows it: complete, with the uninstaller's path in quotes.
  std::string listing;
  const std::map<std::string, RegValue> entry = RegQuery(UninstallEntry, &listing);
  const std::string uninstaller = "\"" + typed + "\\UnInstal.Exe\"";
  const std::map<std::string, RegValue> expected = {
      {"DisplayName", {"REG_SZ", "Marrowgate"}},
      {"UnInstallString", {"REG_SZ", uninstaller}},
      {"QuietUninstallString", {"REG_SZ", uninstaller + " /SILENT"}},
      {"DisplayIcon", {"REG_SZ", typed + "\\Pelworth.Exe"}},
      {"DisplayVersion", {"REG_SZ", "1.0"}},
      {"Publisher", {"REG_SZ", "Halverdane Software Ltd."}},
      {"InstallLocation", {"REG_SZ", typed}},
      {"EstimatedSize", {"REG_DWORD", "0x" + Hex((UnpackedBytes(sample) + 1023) / 1024)}},
      {"NoModify", {"REG_DWORD", "0x1"}},
      {"NoRepair", {"REG_DWORD", "0x1"}},
      {"RecordSha256", {"REG_SZ", recordSum}},
  };
  EXPECT_EQ(entry.size(), expected.size()) << listing;
  for (const auto& [name, value] : expected) {
    SCOPED_TRACE(name);
    const auto got = entry.find(name);
    ASSERT_NE(got, entry.end()) << listing;
    EXPECT_EQ(got->second.Type, value.Type);
    EXPECT_EQ(got->second.Data, value.Data);
  }

  // The quiet removal: no window, exit code 0, and nothing of the product left.
  std::string window;
  EXPECT_EQ(UninstallQuietly(60000, &window), 0);
  EXPECT_EQ(window, "") << "a window showed during the quiet removal";
  for (const std::string& name : sample.Names) {
    const std::string placed =
        IsHelpBook(name) ? WindowsDirectory() + "\\Help\\" + name : Dest + "\\" + name;
    EXPECT_FALSE(PathIsFile(placed)) << placed;
  }
  EXPECT_FALSE(PathIsDir(Dest));
  EXPECT_FALSE(PathIsFile(Programs + "\\Marrowgate.LNK"));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
  EXPECT_FALSE(RegValueType(HKEY_LOCAL_MACHINE, SharedDllsKey, helpBook, &countType));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, CompanyKey)) << "HKLM\\" << CompanyKey;
}


// A user who takes every proposal (the destination below Program Files, the system's own
// programs folder), starts the product, and later removes it with the uninstaller that the
// uninstall entry names: the prefix is then as it was, but for the keys that the installer
// creates empty on its way (and Windows' SharedDLLs, which Wine lacks until a first count).
TEST_F(Acceptance, UninstallAfterTheWholeRoadLeavesThePrefixAsItWas) {
  const PackedProduct& sample = Sample();
  ASSERT_FALSE(sample.DisksDir.empty());
  UseSystemProgramsFolder();
  // What a run of this test that was cut off may have left where the proposal leads.
  RemoveTree(RegString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                       "ProgramFilesDir") + "\\Marrowgate");
  DeleteFileA((ProgramsFolder() + "\\Marrowgate.LNK").c_str());
  const std::vector<std::string> testGround = {"C:\\hvtest"};
  const PrefixSnapshot before = TakePrefixSnapshot(testGround);

  StartSetup(sample);
  HWND destination = Await("Destination Directory");
  ASSERT_NE(destination, nullptr);
  const std::string proposed = ItemText(destination, 104);
  // The proposal comes from the registry view of the installer's width (shown in capitals).
  const std::string expected = ProposedProgramFiles() + "\\Marrowgate";
  EXPECT_EQ(lstrcmpiA(proposed.c_str(), expected.c_str()), 0) << proposed << " for " << expected;
  ASSERT_TRUE(PressUntilGone(destination, VK_RETURN));
  HWND licence = Await("License Agreement");
  ASSERT_NE(licence, nullptr);
  ASSERT_TRUE(PressUntilGone(licence, VK_RETURN));
  ChangeDisksAtPrompts(sample);
  HWND group = Await("Program Group", 300000);
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(PressUntilGone(group, VK_RETURN));
  EXPECT_EQ(AnswerProductBox(VK_RETURN), FinalQuestion);
  DWORD code = 1;
  ASSERT_TRUE(WaitExit(Setup, 30000, &code));
  EXPECT_EQ(code, 0u) << "installed: " << DescribeExitCode(code);
  HWND product = WaitProductWindow(30000);
  ASSERT_NE(product, nullptr) << "the product did not start";
  EXPECT_TRUE(CloseProduct(product, 30000));
  ASSERT_TRUE(PathIsDir(proposed)) << "installed into " << proposed;
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntryFrom64().c_str(), KEY_WOW64_64KEY))
      << "the uninstall entry, as 64-bit programs see it";
  if (WindowsIs64Bit()) {
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntryOtherView().c_str(), KEY_WOW64_64KEY))
        << "no uninstall entry in the registry view of the other width";
  }

  ASSERT_TRUE(UninstallAsUser(30000)) << "the uninstaller did not ask, report and end";
  std::vector<std::string> left;
  for (const std::string& line : PrefixDifferences(before, TakePrefixSnapshot(testGround))) {
    bool createdEmpty = false;
    for (const char* key : {UserUninstallKey, CompanyKey,
                            "Software\\microsoft\\windows\\currentversion\\explorer"})
      createdEmpty = createdEmpty || lstrcmpiA(line.c_str(), ("+ HKCU\\" + std::string(key) +
                                                               "\\").c_str()) == 0;
    // Windows' count of shared files, which every Windows has, and Wine only once an installer
    // counted one: the help book's value goes, the key stays.
    const std::string shared = "+ HKLM\\" + std::string(SharedDllsKey) + "\\";
    createdEmpty = createdEmpty || lstrcmpiA(line.c_str(), shared.c_str()) == 0;
    if (!createdEmpty) left.push_back(line);
  }
  EXPECT_EQ(left, std::vector<std::string>()) << "installed into " << proposed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--time-road") return TimeRoad(argv[2], argv[3], argv[4]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
