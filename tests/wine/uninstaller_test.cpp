// UnInstal.Exe against an installation laid out by hand as the installer leaves it: the
// product's files in a directory, the help book below Windows, a shortcut to the main program,
// the uninstall entry and the install record that names them; and against installations that
// setup.exe made. Checked from outside: what is gone, what stays.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/acceptance_helpers.h"
#include "driver/driver.h"
#include "driver/planted_dlls.h"
#include "driver/sample_helpers.h"
#include "driver/system_helpers.h"
#include "driver/user_helpers.h"
#include "media/product_record_pure.h"
#include "media/trailer_pure.h"
#include "run/texts.h"
#include "system/files_pure.h"
#include "system/install_record_pure.h"
#include "system/sha256_pure.h"
#include "system/uninstall_pure.h"

namespace {

constexpr int FinishTimeoutMs = 30000;

// The way the installation was laid out, and what the uninstaller must then leave.
struct Layout {
  const char* Label;
  bool HelpBelowWindows;    // false: the help book beside the program (no help directory)
  bool LinkInProgramDir;    // the installer's place for the shortcut without a programs folder
  const char* UserFile;     // a file of the user's in the product directory, or nullptr
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.Label; }

const Layout Layouts[] = {
    {"help_below_windows_link_in_programs", true, false, nullptr},
    {"help_beside_program_link_in_program_dir", false, true, nullptr},
    {"user_file_keeps_the_directory", true, false, "My notes.txt"},
};

constexpr int Removed = 0;
constexpr int NothingToRemove = 1;
constexpr int Failed = 4;

// The record's line for the file at path as setup.exe writes it, with its size and CRC-32.
std::string WrittenLine(RecordKind kind, const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(ReadBytes(path, &bytes)) << path;
  return RecordLine(kind, path, bytes.size(),
                    Crc32Update(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// A record's text with the line that counts its items at its end, as setup.exe ends one; a
// count line that text ends with already is counted anew.
std::string Counted(std::string text) {
  const size_t last = text.rfind("\r\nN ");
  if (last != std::string::npos) text.resize(last + 2);
  uint64_t items = 0;
  for (char c : text) items += c == '\n';
  return text + RecordLine(RecordKind::Count, "", items - 1);
}

// The record's sum in the uninstall entry, as setup.exe leaves it after writing the record at
// path (which only an administrator can do).
bool Seal(const std::string& path) {
  std::string text;
  if (!ReadBytes(path, &text)) return false;
  char sum[Sha256HexDigits + 1];
  Sha256Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size(), sum);
  return RegSetString(HKEY_LOCAL_MACHINE, UninstallEntry, RecordSha256Value, sum);
}

// An installation laid out by hand, and the uninstaller run on it.
class HandInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PathIsFile(SampleDir() + "\\UnInstal.Exe")) << "build the sample product first";
    Dir = FreshDir("uninstaller");
    HelpDir = WindowsDirectory() + "\\Help";
    CreateDirectoryA(HelpDir.c_str(), nullptr);
    Programs = ProgramsFolder();
    ASSERT_FALSE(Programs.empty());
    OurLink = Programs + "\\My Pelworth Atlas.LNK";  // a group name the user chose
    OtherLink = Programs + "\\Other Program.LNK";
  }

  void TearDown() override {
    RemoveTree(Dir);
    for (const std::string& path : {OurLink, OtherLink, HelpDir + "\\Marrowgt.hlp"})
      DeleteFileA(path.c_str());
    RegDeleteTree(HKEY_LOCAL_MACHINE, UninstallEntry);
    RegDeleteValueOf(HKEY_LOCAL_MACHINE, SharedDllsKey, HelpDir + "\\Marrowgt.hlp");
    RegDeleteTree(HKEY_LOCAL_MACHINE, SampleSumsKey());
    RegDeleteTree(HKEY_LOCAL_MACHINE, "Software\\Halverdane\\Brightwater");  // the sums' key and its own
  }

  void Install(const Layout& layout) {
    std::string record = std::string(InstallRecordHeader) + "\r\n" +
                         RecordLine(RecordKind::Folder, Dir);
    for (const std::string& name : SampleProductFiles()) {
      const bool shared = IsHelpBook(name) && layout.HelpBelowWindows;
      const std::string target = (shared ? HelpDir : Dir) + "\\" + name;
      ASSERT_TRUE(CopyOneFile(SampleDir() + "\\" + name, target)) << target;
      record += WrittenLine(shared ? RecordKind::HelpBook : RecordKind::File, target);
      if (shared) {  // this installation its only user
        ASSERT_TRUE(RegSetDword(HKEY_LOCAL_MACHINE, SharedDllsKey, target, 1));
      }
    }
    const std::string main = Dir + "\\" + SampleProductFiles().front();
    OurLinkPlace = layout.LinkInProgramDir ? Dir + "\\Marrowgate.LNK" : OurLink;
    ASSERT_TRUE(MakeShortcut(OurLinkPlace, main, Dir));
    ASSERT_TRUE(MakeShortcut(OtherLink, "C:\\windows\\notepad.exe", "C:\\windows"));
    if (layout.UserFile) {
      ASSERT_TRUE(WriteBytes(Dir + "\\" + layout.UserFile, "mine"));
    }
    // Some of the entry's values, of both kinds, the uninstaller's path quoted as the
    // installer writes it.
    ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, UninstallEntry, "DisplayName", "Marrowgate"));
    ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, UninstallEntry, "UnInstallString",
                             "\"" + Dir + "\\UnInstal.Exe\""));
    ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, UninstallEntry, "Publisher",
                             "Halverdane Software Ltd."));
    ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, UninstallEntry, "DisplayIcon", main));
    ASSERT_TRUE(RegSetDword(HKEY_LOCAL_MACHINE, UninstallEntry, "NoModify", 1));
    record += RecordLine(RecordKind::Shortcut, OurLinkPlace) +
              RecordLine(RecordKind::Entry, "Marrowgate") +
              RecordLine(RecordKind::CreatedFolder, Dir);
    ASSERT_TRUE(WriteBytes(Dir + "\\" + InstallRecordName, Counted(record)));
    ASSERT_TRUE(Seal(Dir + "\\" + InstallRecordName));
  }

  // Every file of the installation and of the user still there, and the entry (unless the
  // test took it away).
  void ExpectNothingRemoved(const std::string& dir, bool entry = true) {
    for (const std::string& name : SampleProductFiles())
      EXPECT_TRUE(PathIsFile((IsHelpBook(name) ? HelpDir : dir) + "\\" + name)) << name;
    EXPECT_TRUE(PathIsFile(dir + "\\" + InstallRecordName));
    EXPECT_TRUE(PathIsFile(OurLink));
    EXPECT_EQ(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry), entry);
  }

  void RunUninstaller(const std::string& args, Process* started) {
    *started = Launch(Dir + "\\UnInstal.Exe", args, "C:\\");
    ASSERT_NE(started->Handle, nullptr);
  }

  bool WaitFinished(const Process& started, const std::string& notItsOwn = "") {
    return WaitUninstallerCopyGone(started.Pid, FinishTimeoutMs, notItsOwn);
  }

  // Runs the uninstaller with /SILENT to its end, its temporary copy's too; gives its exit code.
  DWORD RunSilently() {
    Process started;
    RunUninstaller("/SILENT", &started);
    DWORD code = 99;
    EXPECT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
    EXPECT_TRUE(WaitFinished(started));
    EndProcess(started);
    return code;
  }

  void ExpectAllRemoved(const Layout& layout) {
    for (const std::string& name : SampleProductFiles()) {
      EXPECT_FALSE(PathIsFile(Dir + "\\" + name)) << name;
      EXPECT_FALSE(PathIsFile(HelpDir + "\\" + name)) << name;
    }
    EXPECT_FALSE(PathIsFile(OurLinkPlace));
    EXPECT_TRUE(PathIsFile(OtherLink)) << "a shortcut to another program was removed";
    EXPECT_FALSE(PathIsFile(Dir + "\\" + InstallRecordName));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
    DWORD type = 0;
    EXPECT_FALSE(RegValueType(HKEY_LOCAL_MACHINE, SharedDllsKey, HelpDir + "\\Marrowgt.hlp", &type))
        << "the help book's count of users";
    if (layout.UserFile) {
      EXPECT_TRUE(PathIsFile(Dir + "\\" + layout.UserFile)) << "the user's file was removed";
    } else {
      EXPECT_FALSE(PathIsDir(Dir));
    }
  }

  std::string Dir, HelpDir, Programs, OurLink, OtherLink, OurLinkPlace;
};

class UninstallerTest : public HandInstallation, public ::testing::WithParamInterface<Layout> {};

TEST_P(UninstallerTest, SilentRunLeavesNothingOfTheProduct) {
  const Layout& layout = GetParam();
  ASSERT_NO_FATAL_FAILURE(Install(layout));
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("/SILENT", &started));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  // A kept directory (the user's file) is no failure.
  EXPECT_EQ(code, 0u) << DescribeExitCode(code);
  ASSERT_TRUE(WaitFinished(started)) << "the temporary copy of the uninstaller was left behind";
  EndProcess(started);
  ExpectAllRemoved(layout);
}

INSTANTIATE_TEST_SUITE_P(Layouts, UninstallerTest, ::testing::ValuesIn(Layouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                           return std::string(info.param.Label);
                         });

using UninstallerDialogTest = HandInstallation;

TEST_F(UninstallerDialogTest, NoToTheQuestionRemovesNothing) {
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("", &started));
  std::string question;
  ASSERT_TRUE(Answer("Marrowgate", IDNO, &question, 10000, started.Pid));
  EXPECT_NE(question.find(Dir), std::string::npos) << question;
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_EQ(code, 2u) << "cancelled by the user: " << DescribeExitCode(code);
  EndProcess(started);
  for (const std::string& name : SampleProductFiles()) {
    const bool help = IsHelpBook(name);
    EXPECT_TRUE(PathIsFile((help ? HelpDir : Dir) + "\\" + name)) << name;
  }
  EXPECT_TRUE(PathIsFile(OurLink));
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
}

TEST_F(UninstallerDialogTest, YesRemovesEverythingAndSaysWhatCouldNotGo) {
  const Layout& layout = Layouts[2];  // with a file of the user's, which keeps the directory
  ASSERT_NO_FATAL_FAILURE(Install(layout));
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("", &started));
  ASSERT_TRUE(Answer("Marrowgate", IDYES, nullptr, 10000, started.Pid));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_EQ(code, 0u) << DescribeExitCode(code);
  std::string report;
  ASSERT_TRUE(Answer("Marrowgate", IDOK, &report, FinishTimeoutMs));
  EXPECT_NE(report.find("these stay"), std::string::npos) << report;
  EXPECT_NE(report.find(Dir), std::string::npos) << report;
  ASSERT_TRUE(WaitFinished(started));
  EndProcess(started);
  ExpectAllRemoved(layout);
}

// Where MoveFileEx(MOVEFILE_DELAY_UNTIL_REBOOT) notes what the next start of Windows deletes.
constexpr char SessionManagerKey[] = "System\\CurrentControlSet\\Control\\Session Manager";
constexpr char PendingDeletes[] = "PendingFileRenameOperations";

// What the next start of Windows is to delete or rename, the paths one after the other; empty
// when nothing.
std::string PendingDeletions() {
  const SavedValue value = SaveValue(HKEY_LOCAL_MACHINE, SessionManagerKey, PendingDeletes);
  std::string paths;
  for (BYTE c : value.Data) paths += c != 0 ? static_cast<char>(c) : ' ';
  while (!paths.empty() && paths.back() == ' ') paths.pop_back();
  return paths;
}

// The full path of process pid's program; empty when it cannot be read.
std::string ProgramOf(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return std::string();
  char path[MAX_PATH];
  DWORD size = MAX_PATH;
  const BOOL read = QueryFullProcessImageNameA(process, 0, path, &size);
  CloseHandle(process);
  return read ? std::string(path, size) : std::string();
}

// What names a file in the temporary folder, or a folder there, that begins with prefix.
std::vector<std::string> InTempFolder(const std::string& prefix) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((TempFolder() + prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName); while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// The temporary copy runs from a new folder of its own below the temporary folder. A folder of
// the name it would take first, made by someone else before it (with DLLs in it for the copy
// to load), is passed over and left as it is. The copy's folder goes with it, nothing is left
// for the next start of Windows to delete, and nothing of an older naming (MgUninst*) is in the
// temporary folder.
TEST_F(UninstallerDialogTest, TheCopyRunsFromAFolderOfItsOwnThatGoesWithIt) {
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  PlantedDlls planted;
  const SavedValue pending = SaveValue(HKEY_LOCAL_MACHINE, SessionManagerKey, PendingDeletes);
  RegDeleteValueOf(HKEY_LOCAL_MACHINE, SessionManagerKey, PendingDeletes);
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("", &started));
  ASSERT_NE(WaitWindow("Marrowgate", 10000, started.Pid), nullptr) << "no question";
  const std::string temp = TempFolder();
  const std::string taken = UninstallerCopyFolder(temp, started.Pid, 0);
  ASSERT_TRUE(CreateDirectoryA(taken.c_str(), nullptr)) << taken;
  ASSERT_TRUE(planted.PlantInto(taken));
  ASSERT_TRUE(Answer("Marrowgate", IDYES, nullptr, 10000, started.Pid));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_EQ(code, 0u) << DescribeExitCode(code);
  // The report comes from the copy.
  HWND report = WaitWindow("Marrowgate", FinishTimeoutMs);
  ASSERT_NE(report, nullptr) << "no report";
  DWORD copyPid = 0;
  GetWindowThreadProcessId(report, &copyPid);
  const std::string own = UninstallerCopyFolder(temp, started.Pid, 1);
  EXPECT_EQ(Upper(ProgramOf(copyPid)), Upper(own + "\\UnInstal.Exe"));
  AnswerMessageBox(report, IDOK);
  EXPECT_TRUE(WaitFinished(started, taken));
  EndProcess(started);
  ExpectAllRemoved(Layouts[0]);
  EXPECT_FALSE(PathIsDir(own));
  for (int i = 0; i < PlantedDllCount; ++i)
    EXPECT_TRUE(PathIsFile(taken + "\\" + PlantedDllNames[i])) << PlantedDllNames[i];
  EXPECT_EQ(planted.Loads(), "");
  EXPECT_EQ(PendingDeletions(), "");
  EXPECT_EQ(InTempFolder("MgUninst"), std::vector<std::string>());
  RemoveTree(taken);
  RestoreValue(pending);
}

// A switch it does not know: exit code 1 and nothing removed; with /SILENT without a window,
// else with a message that names the switch.
TEST_F(UninstallerDialogTest, AnUnknownSwitchEndsWithOneAndRemovesNothing) {
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("/SILENT /REPAIR", &started));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_EQ(code, 1u) << DescribeExitCode(code);
  EndProcess(started);
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("/REPAIR", &started));
  std::string message;
  ASSERT_TRUE(Answer("Marrowgate", IDOK, &message, 10000, started.Pid));
  EXPECT_NE(message.find("/REPAIR"), std::string::npos) << message;
  code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_EQ(code, 1u) << DescribeExitCode(code);
  EndProcess(started);
  EXPECT_TRUE(PathIsFile(Dir + "\\" + SampleProductFiles().front()));
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
}

// Where the uninstaller is run from, or what it is told, when it must remove nothing at all:
// neither there nor in the installation, nor the help book, the shortcut or the entry.
enum class Refused {
  CopyElsewhere,        // UnInstal.Exe copied into a folder of the user's
  CopyWithTheRecord,    // the same, with the install record copied beside it
  CopyNamedByTheEntry,  // the same, with the entry edited to name the copy
  FinishSwitch,         // the installed uninstaller told /finish with the user's folder
  RenamedWithoutEntry,  // the installation's folder renamed, and the entry gone
  RenamedEntryElsewhere,  // renamed, and the entry names an uninstaller in a third folder
  RenamedRecordWithoutEntry,  // renamed, and its record names no uninstall entry
  EntryOfAnother,       // the entry names another installation's uninstaller
  EarlierVersion,       // a record of version 1, as an earlier setup.exe wrote it, no sum kept
  EntryWithoutTheSum,   // the record as written, but the entry keeps no sum of it
  OtherProducts,        // another product's uninstaller beside the record, both sums kept
};

// A row of a table of cases: its label, which names the test, and what it varies.
template <typename What>
struct Row {
  const char* Label;
  What How;
};
template <typename What>
void PrintTo(const Row<What>& row, std::ostream* out) { *out << row.Label; }
template <typename What>
std::string RowName(const ::testing::TestParamInfo<Row<What>>& info) { return info.param.Label; }

using RefusalCase = Row<Refused>;

const RefusalCase RefusalCases[] = {
    {"copy_in_another_folder", Refused::CopyElsewhere},
    {"copy_with_the_record", Refused::CopyWithTheRecord},
    {"copy_named_by_the_entry", Refused::CopyNamedByTheEntry},
    {"finish_switch_on_another_folder", Refused::FinishSwitch},
    {"renamed_folder_without_the_entry", Refused::RenamedWithoutEntry},
    {"renamed_folder_entry_names_a_third_folder", Refused::RenamedEntryElsewhere},
    {"renamed_folder_record_names_no_entry", Refused::RenamedRecordWithoutEntry},
    {"entry_of_another_installation", Refused::EntryOfAnother},
    {"record_of_an_earlier_version", Refused::EarlierVersion},
    {"entry_without_the_sum", Refused::EntryWithoutTheSum},
    {"uninstaller_of_another_product", Refused::OtherProducts},
};

// Puts a product record with texts after the program at path (AppendTexts, below).
bool AppendTexts(const std::string& path, const std::map<ProductValue, std::string>& texts,
                 bool damaged);

// Deletes the entry's value that keeps the record's sum.
bool DeleteSum() {
  HKEY entry = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallEntry, 0, KEY_SET_VALUE, &entry) != ERROR_SUCCESS)
    return false;
  const LONG deleted = RegDeleteValueA(entry, RecordSha256Value);
  RegCloseKey(entry);
  return deleted == ERROR_SUCCESS;
}

class UninstallerRefusalTest : public HandInstallation,
                               public ::testing::WithParamInterface<RefusalCase> {
 protected:
  void TearDown() override {
    RemoveTree(Dir + "2");
    RemoveTree(Dir + "_user");
    HandInstallation::TearDown();
  }
};

TEST_P(UninstallerRefusalTest, RemovesNothingAndEndsWithOne) {
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  const SavedValue pending = SaveValue(HKEY_LOCAL_MACHINE, SessionManagerKey, PendingDeletes);
  RegDeleteValueOf(HKEY_LOCAL_MACHINE, SessionManagerKey, PendingDeletes);
  // The user's folder, with files named like the product's.
  const std::string other = Dir + "_user";
  RemoveTree(other);
  RemoveTree(Dir + "2");
  ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
  for (const char* name : {"README.TXT", "Regions.dtp"})
    ASSERT_TRUE(WriteBytes(other + "\\" + name, "the user's own"));
  std::string program = other + "\\UnInstal.Exe";
  std::string args = "/SILENT";
  std::string installation = Dir;
  switch (GetParam().How) {
    case Refused::CopyWithTheRecord:
      ASSERT_TRUE(CopyOneFile(Dir + "\\" + InstallRecordName, other + "\\" + InstallRecordName));
      [[fallthrough]];
    case Refused::CopyElsewhere:
      ASSERT_TRUE(CopyOneFile(Dir + "\\UnInstal.Exe", program));
      break;
    case Refused::CopyNamedByTheEntry:
      ASSERT_TRUE(CopyOneFile(Dir + "\\UnInstal.Exe", program));
      ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, UninstallEntry, "UnInstallString",
                               "\"" + program + "\""));
      break;
    case Refused::FinishSwitch:
      program = Dir + "\\UnInstal.Exe";
      args = "/finish \"" + other + "\" 0 0 0 0 /SILENT";
      break;
    case Refused::RenamedWithoutEntry:
    case Refused::RenamedEntryElsewhere:
    case Refused::RenamedRecordWithoutEntry:
      installation = Dir + "2";
      if (GetParam().How == Refused::RenamedRecordWithoutEntry) {
        std::string record;
        ASSERT_TRUE(ReadBytes(Dir + "\\" + InstallRecordName, &record));
        const std::string entry = RecordLine(RecordKind::Entry, "Marrowgate");
        ASSERT_NE(record.find(entry), std::string::npos);
        ASSERT_TRUE(WriteBytes(Dir + "\\" + InstallRecordName,
                               Counted(record.erase(record.find(entry), entry.size()))));
        ASSERT_TRUE(Seal(Dir + "\\" + InstallRecordName));
      }
      ASSERT_TRUE(MoveFileA(Dir.c_str(), installation.c_str()));
      program = installation + "\\UnInstal.Exe";
      if (GetParam().How == Refused::RenamedWithoutEntry) {
        RegDeleteTree(HKEY_LOCAL_MACHINE, UninstallEntry);
        ASSERT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
      } else if (GetParam().How == Refused::RenamedEntryElsewhere) {
        ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, UninstallEntry, "UnInstallString",
                                 "\"C:\\Elsewhere\\UnInstal.Exe\""));
      }
      break;
    case Refused::EntryOfAnother:
      program = Dir + "\\UnInstal.Exe";
      ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, UninstallEntry, "UnInstallString",
                               "\"C:\\Elsewhere\\UnInstal.Exe\""));
      break;
    case Refused::EarlierVersion: {
      // Its lines without the sums and the count, under the header of version 1.
      std::string record, earlier = "HVRECORD 1\r\n";
      ASSERT_TRUE(ReadBytes(Dir + "\\" + InstallRecordName, &record));
      for (size_t at = record.find('\n') + 1; at < record.size();) {
        const size_t end = record.find('\n', at) + 1;
        std::string line = record.substr(at, end - at);
        if (line[0] == 'F' || line[0] == 'H') line.erase(line.find(' ', 2), 9);
        if (line[0] != 'N') earlier += line;
        at = end;
      }
      ASSERT_TRUE(WriteBytes(Dir + "\\" + InstallRecordName, earlier));
    }
      [[fallthrough]];
    case Refused::EntryWithoutTheSum:
      program = Dir + "\\UnInstal.Exe";
      ASSERT_TRUE(DeleteSum());
      break;
    case Refused::OtherProducts: {
      // The installed uninstaller as another product's (its record names Brightwater, which has
      // no entry), and the record's sum kept for its folder too, as setup.exe keeps it: the
      // record is sound and trusted, but names Marrowgate's entry, not Brightwater's.
      program = Dir + "\\UnInstal.Exe";
      ASSERT_TRUE(AppendTexts(program, {{PvName, "Brightwater"}}, false));
      std::string text;
      ASSERT_TRUE(ReadBytes(Dir + "\\" + InstallRecordName, &text));
      char sum[Sha256HexDigits + 1];
      Sha256Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size(), sum);
      ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, RecordSumsKey("Halverdane", "Brightwater"),
                               Dir, sum));
      RegDeleteTree(HKEY_LOCAL_MACHINE,
                    "Software\\microsoft\\windows\\currentversion\\uninstall\\Brightwater");
      break;
    }
  }
  Process started = Launch(program, args, "C:\\");
  ASSERT_NE(started.Handle, nullptr);
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_EQ(code, static_cast<DWORD>(NothingToRemove)) << DescribeExitCode(code);
  EXPECT_TRUE(WaitFinished(started));
  EndProcess(started);
  for (const char* name : {"README.TXT", "Regions.dtp"}) {
    std::string bytes;
    EXPECT_TRUE(ReadBytes(other + "\\" + name, &bytes) && bytes == "the user's own") << name;
  }
  EXPECT_TRUE(PathIsDir(other));
  ExpectNothingRemoved(installation, GetParam().How != Refused::RenamedWithoutEntry);
  // Nor at the next start of Windows.
  EXPECT_EQ(PendingDeletions(), "");
  RestoreValue(pending);
}

INSTANTIATE_TEST_SUITE_P(Refusals, UninstallerRefusalTest, ::testing::ValuesIn(RefusalCases),
                         RowName<Refused>);

// The data files that the user may change (the .LIB and the .DTP): one that differs from what
// was installed stays, also at the same size, and the last message names it; an unchanged one
// goes, and so does every other product file, changed or not.
TEST_F(UninstallerDialogTest, AChangedDataFileStaysAndTheLastMessageSaysSo) {
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  const std::string library = Dir + "\\Pelworth.LIB";
  std::string bytes;
  ASSERT_TRUE(ReadBytes(library, &bytes));
  ASSERT_FALSE(bytes.empty());
  bytes[bytes.size() / 2] ^= 0x55;  // the user's edit, which keeps the size
  ASSERT_TRUE(WriteBytes(library, bytes));
  ASSERT_TRUE(WriteBytes(Dir + "\\README.TXT", "changed, but no data of the user's"));
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("", &started));
  ASSERT_TRUE(Answer("Marrowgate", IDYES, nullptr, 10000, started.Pid));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_EQ(code, static_cast<DWORD>(Removed)) << DescribeExitCode(code);
  std::string report;
  ASSERT_TRUE(Answer("Marrowgate", IDOK, &report, FinishTimeoutMs));
  EXPECT_NE(report.find(library + " (changed since it was installed"), std::string::npos)
      << report;
  ASSERT_TRUE(WaitFinished(started));
  EndProcess(started);
  std::string kept;
  EXPECT_TRUE(ReadBytes(library, &kept) && kept == bytes) << "the user's library was removed";
  for (const char* gone : {"Regions.dtp", "README.TXT", "Pelworth.Exe", "UnInstal.Exe"})
    EXPECT_FALSE(PathIsFile(Dir + "\\" + gone)) << gone;
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
}

// Lines added to the record by someone who may write the installation's folder (below C:\ that
// is every user), each of a kind, naming what is not the installation's: the uninstaller, which
// may run elevated, removes nothing at all, and says why. Sealed (the entry's sum made to match,
// as a reinstall over a forged earlier record would), an item that lies where setup.exe puts
// nothing of its kind is refused all the same.
struct AddedLine {
  const char* Label;
  RecordKind Kind;
  const char* Path;          // below Outside ("%"), the installation's folder ("@") or as it is
  const char* SealedRefusal;  // the words of the refusal when sealed; nullptr: the item is where
                              // setup.exe puts its kind, and a sealed record is trusted
};
void PrintTo(const AddedLine& c, std::ostream* out) { *out << c.Label; }

const AddedLine AddedLines[] = {
    {"shortcut_of_another_program", RecordKind::Shortcut, "$\\Other Program.LNK", nullptr},
    {"shortcut_on_the_desktop", RecordKind::Shortcut, "%\\Desktop\\Public.LNK",
     "where Setup puts nothing"},
    {"shortcut_in_system32", RecordKind::Shortcut, "%\\system32\\Critical.lnk",
     "where Setup puts nothing"},
    {"help_book_elsewhere", RecordKind::HelpBook, "%\\Other\\Marrowgt.hlp",
     "where Setup puts nothing"},
    {"help_index_elsewhere", RecordKind::HelpIndex, "%\\Other\\Marrowgt.GID",
     "where Setup puts nothing"},
    {"file_in_a_users_folder", RecordKind::File, "@\\Letters\\README.TXT", nullptr},
    {"folder_above_the_installation", RecordKind::CreatedFolder, "^", nullptr},
};

class TamperedRecord : public HandInstallation, public ::testing::WithParamInterface<AddedLine> {
 protected:
  void SetUp() override {
    HandInstallation::SetUp();
    // The installation in a folder of its own below a folder of the user's, which is empty but
    // for it.
    Above = Dir;
    Dir = Above + "\\Atlas";
    ASSERT_TRUE(CreateDirectoryA(Dir.c_str(), nullptr));
    Outside = FreshDir("uninstaller_outside");
  }
  void TearDown() override {
    RemoveTree(Outside);
    HandInstallation::TearDown();
    RemoveTree(Above);
  }
  // The added item's path, and a file there of someone else's.
  std::string PlaceTarget(const AddedLine& added) {
    std::string path = added.Path;
    const char mark = path[0];
    path = path.substr(1);
    if (mark == '^') return Above;
    path = (mark == '%' ? Outside : mark == '@' ? Dir : Programs) + path;
    CreateDirectoryA(DirectoryPart(path).c_str(), nullptr);
    if (!PathIsFile(path)) {
      EXPECT_TRUE(WriteBytes(path, "someone else's"));
    }
    return path;
  }
  // Runs the uninstaller with the question and the refusal answered; gives the refusal's words.
  std::string RunRefused() {
    Process started;
    RunUninstaller("", &started);
    std::string message;
    EXPECT_TRUE(Answer("Marrowgate", IDOK, &message, 10000, started.Pid));
    DWORD code = 99;
    EXPECT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
    EXPECT_EQ(code, static_cast<DWORD>(NothingToRemove)) << DescribeExitCode(code);
    EXPECT_TRUE(WaitFinished(started));
    EndProcess(started);
    return message;
  }
  std::string Above, Outside;
};

TEST_P(TamperedRecord, RemovesNothingAtAll) {
  const AddedLine& added = GetParam();
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  const std::string target = PlaceTarget(added);
  const std::string record = Dir + "\\" + InstallRecordName;
  std::string text;
  ASSERT_TRUE(ReadBytes(record, &text));
  // Before the count line, and counted: the count alone tells nothing of an added line.
  text = Counted(text.substr(0, text.rfind("N ")) + RecordLine(added.Kind, target, 5, 0));
  ASSERT_TRUE(WriteBytes(record, text));
  std::string message = RunRefused();
  EXPECT_NE(message.find("it has been changed since"), std::string::npos) << message;
  ExpectNothingRemoved(Dir);
  EXPECT_TRUE(added.Kind == RecordKind::CreatedFolder ? PathIsDir(target) : PathIsFile(target));
  if (added.SealedRefusal == nullptr) return;
  ASSERT_TRUE(Seal(record));
  message = RunRefused();
  EXPECT_NE(message.find(added.SealedRefusal), std::string::npos) << message;
  EXPECT_NE(message.find(target), std::string::npos) << message;
  ExpectNothingRemoved(Dir);
  EXPECT_TRUE(PathIsFile(target));
}

INSTANTIATE_TEST_SUITE_P(AddedLines, TamperedRecord, ::testing::ValuesIn(AddedLines),
                         [](const ::testing::TestParamInfo<AddedLine>& info) {
                           return std::string(info.param.Label);
                         });

// A record cut short at a line's end, so that every line left is sound: refused whole, sealed
// or not (a sealed one is what setup.exe would have written had its write stopped there).
struct CutCase {
  const char* Label;
  size_t LinesLeft;  // after the header; 0: all but the count line
  bool Sealed;
};
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.Label; }

const CutCase CutCases[] = {
    {"half_its_items", 4, false},
    {"half_its_items_sealed", 4, true},
    {"without_its_count_sealed", 0, true},
};

class CutRecord : public HandInstallation, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutRecord, IsRefusedWhole) {
  const CutCase& cut = GetParam();
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  const std::string record = Dir + "\\" + InstallRecordName;
  std::string text;
  ASSERT_TRUE(ReadBytes(record, &text));
  size_t end = text.rfind("N ");
  if (cut.LinesLeft > 0) {
    end = text.find('\n') + 1;
    for (size_t i = 0; i < cut.LinesLeft; ++i) end = text.find('\n', end) + 1;
  }
  ASSERT_TRUE(WriteBytes(record, text.substr(0, end)));
  if (cut.Sealed) {
    ASSERT_TRUE(Seal(record));
  }
  const DWORD code = RunSilently();
  EXPECT_EQ(code, static_cast<DWORD>(NothingToRemove)) << DescribeExitCode(code);
  ExpectNothingRemoved(Dir);
  EXPECT_TRUE(PathIsFile(Dir + "\\UnInstal.Exe"));
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutRecord, ::testing::ValuesIn(CutCases),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                           return std::string(info.param.Label);
                         });

// The Unix name of path under Wine; empty on Windows.
std::string UnixName(const std::string& path) {
  typedef char*(CDECL * UnixNameProc)(LPCWSTR);
  const FARPROC found =
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
  if (found == nullptr) return std::string();
  std::wstring wide(path.begin(), path.end());
  char* name = reinterpret_cast<UnixNameProc>(reinterpret_cast<void*>(found))(wide.c_str());
  if (name == nullptr) return std::string();
  const std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Runs a Unix program under Wine (Wine starts one as it starts a Windows program, and hands it
// its arguments split at blanks, without a shell's quoting), then waits until done(path) holds:
// the handle Wine gives for a Unix program does not wait for its end.
bool RunUnixProgram(std::string command, const std::string& path, bool (*done)(const std::string&)) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int waited = 0; !done(path) && waited < FinishTimeoutMs; waited += 50) Sleep(50);
  return done(path);
}

bool IsReparsePoint(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsGone(const std::string& path) {
  return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// Removes the link that MakeJunction made, not what it leads to.
void RemoveJunction(const std::string& link) {
  const std::string unixLink = UnixName(link);
  if (!unixLink.empty() && unixLink.find(' ') == std::string::npos)
    RunUnixProgram("/bin/rm -f " + unixLink, link, IsGone);
  else
    RemoveDirectoryA(link.c_str());
}

// Makes link a junction to the folder target, as "mklink /J" does: a folder whose mount-point
// reparse point names target, which an ordinary user may make. Wine sets no reparse point but
// shows a Unix symbolic link as one: there the link is made by ln.
bool MakeJunction(const std::string& link, const std::string& target) {
  const std::string unixLink = UnixName(link), unixTarget = UnixName(target);
  if (!unixLink.empty() && !unixTarget.empty()) {
    if (unixTarget.find(' ') != std::string::npos || unixLink.find(' ') != std::string::npos)
      return false;
    return RunUnixProgram("/bin/ln -s " + unixTarget + " " + unixLink, link, IsReparsePoint);
  } else {
    constexpr DWORD MountPointTag = 0xA0000003;     // IO_REPARSE_TAG_MOUNT_POINT
    constexpr DWORD SetReparsePoint = 0x000900A4;  // FSCTL_SET_REPARSE_POINT
    const std::string substitute = "\\??\\" + target;
    std::vector<WCHAR> names(substitute.size() + target.size() + 2, 0);
    for (size_t i = 0; i < substitute.size(); ++i)
      names[i] = static_cast<unsigned char>(substitute[i]);
    for (size_t i = 0; i < target.size(); ++i)
      names[substitute.size() + 1 + i] = static_cast<unsigned char>(target[i]);
    const size_t namesBytes = names.size() * sizeof(WCHAR);
    // The tag, the data's length and a reserved word, then the two names' offsets and lengths
    // in bytes, then the names.
    std::vector<uint8_t> data(16 + namesBytes, 0);
    auto put16 = [&](size_t at, size_t value) {
      data[at] = static_cast<uint8_t>(value);
      data[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    put16(0, MountPointTag & 0xFFFF);
    put16(2, MountPointTag >> 16);
    put16(4, 8 + namesBytes);
    put16(10, substitute.size() * sizeof(WCHAR));
    put16(12, (substitute.size() + 1) * sizeof(WCHAR));
    put16(14, target.size() * sizeof(WCHAR));
    std::memcpy(&data[16], names.data(), namesBytes);
    if (!CreateDirectoryA(link.c_str(), nullptr)) return false;
    HANDLE folder = CreateFileA(link.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    DeviceIoControl(folder, SetReparsePoint, data.data(), static_cast<DWORD>(data.size()), nullptr,
                    0, &returned, nullptr);
    CloseHandle(folder);
  }
  return IsReparsePoint(link);
}

// A folder inside the installation that is a junction to another program's folder (or a
// record that names one): the files "inside" it are the other program's. Even with a sealed
// record, which names only files below the installation's folder, nothing at all is removed,
// and the uninstaller names the link.
class LinkInside : public HandInstallation {
 protected:
  void TearDown() override {
    if (!Link.empty()) RemoveJunction(Link);  // the link only, before anything walks into it
    RemoveTree(Other);
    HandInstallation::TearDown();
  }
  std::string Link, Other;
};

TEST_F(LinkInside, MakesTheUninstallerRemoveNothing) {
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  Other = FreshDir("uninstaller_other_program");
  for (const char* name : {"README.TXT", "Pelcore.dll"})
    ASSERT_TRUE(WriteBytes(Other + "\\" + name, "the other program's"));
  Link = Dir + "\\Shared";
  ASSERT_TRUE(MakeJunction(Link, Other))
      << "no junction could be made: " << UnixName(Link) << " to " << UnixName(Other) << ", "
      << GetFileAttributesA(Link.c_str());
  ASSERT_TRUE(PathIsFile(Link + "\\README.TXT"));
  const std::string record = Dir + "\\" + InstallRecordName;
  std::string text;
  ASSERT_TRUE(ReadBytes(record, &text));
  text = text.substr(0, text.rfind("N "));
  for (const char* name : {"README.TXT", "Pelcore.dll"})
    text += WrittenLine(RecordKind::File, Link + "\\" + name);
  ASSERT_TRUE(WriteBytes(record, Counted(text)));
  ASSERT_TRUE(Seal(record));
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("", &started));
  std::string message;
  ASSERT_TRUE(Answer("Marrowgate", IDOK, &message, 10000, started.Pid));
  EXPECT_NE(message.find(Link + " is a link to another place"), std::string::npos) << message;
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_EQ(code, static_cast<DWORD>(NothingToRemove)) << DescribeExitCode(code);
  EXPECT_TRUE(WaitFinished(started));
  EndProcess(started);
  for (const char* name : {"README.TXT", "Pelcore.dll"})
    EXPECT_TRUE(PathIsFile(Other + "\\" + name)) << name;
  ExpectNothingRemoved(Dir);
}

// What the user moved after the installation, and the uninstaller finds where it is now: the
// installation's folder renamed (the entry names the old folder, which no longer holds an
// uninstaller, and the record there names it too), the shortcut moved into a subfolder of the
// programs folder, or both. Everything of the installation goes, the entry and the shortcut
// too; the user's own file, a shortcut to another program and a shortcut of the user's own to
// the product under another name stay.
struct MovedCase {
  const char* Label;
  size_t Layout;      // in Layouts
  bool FolderMoved;   // the installation's folder renamed
  bool LinkMoved;     // the shortcut moved into Programs\Games
};
void PrintTo(const MovedCase& c, std::ostream* out) { *out << c.Label; }

const MovedCase MovedCases[] = {
    {"folder_renamed", 0, true, false},
    {"folder_renamed_with_the_link_inside", 1, true, false},
    {"folder_renamed_with_a_users_file", 2, true, false},
    {"shortcut_moved_into_a_subfolder", 0, false, true},
    {"folder_renamed_and_shortcut_moved", 0, true, true},
};

class UninstallerMovedTest : public HandInstallation,
                             public ::testing::WithParamInterface<MovedCase> {
 protected:
  void TearDown() override {
    RemoveTree(Games);
    HandInstallation::TearDown();  // Dir names the folder as it is now
  }
  std::string Games;
};

TEST_P(UninstallerMovedTest, TheInstallationIsRemovedWhereItIsNow) {
  const MovedCase& moved = GetParam();
  const Layout& layout = Layouts[moved.Layout];
  ASSERT_NO_FATAL_FAILURE(Install(layout));
  const std::string main = Dir + "\\" + SampleProductFiles().front();
  Games = Programs + "\\Games";
  RemoveTree(Games);
  ASSERT_TRUE(CreateDirectoryA(Games.c_str(), nullptr));
  const std::string notepad = Games + "\\Notepad.LNK";
  const std::string mine = Games + "\\My Atlas.LNK";
  // Named as the installation's shortcut, but to another program.
  const std::string sameName = Games + "\\Old" + OurLink.substr(OurLink.rfind('\\'));
  ASSERT_TRUE(CreateDirectoryA((Games + "\\Old").c_str(), nullptr));
  ASSERT_TRUE(MakeShortcut(notepad, "C:\\windows\\notepad.exe", "C:\\windows"));
  ASSERT_TRUE(MakeShortcut(sameName, "C:\\windows\\notepad.exe", "C:\\windows"));
  ASSERT_TRUE(MakeShortcut(mine, main, Dir));
  if (moved.LinkMoved) {
    const std::string link = Games + OurLink.substr(OurLink.rfind('\\'));
    ASSERT_TRUE(MoveFileA(OurLink.c_str(), link.c_str()));
    OurLinkPlace = link;
  }
  if (moved.FolderMoved) {
    const std::string renamed = Dir + "2";
    RemoveTree(renamed);
    ASSERT_TRUE(MoveFileA(Dir.c_str(), renamed.c_str()));
    if (layout.LinkInProgramDir) OurLinkPlace = renamed + "\\Marrowgate.LNK";
    Dir = renamed;
  }
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("/SILENT", &started));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_EQ(code, static_cast<DWORD>(Removed)) << DescribeExitCode(code);
  ASSERT_TRUE(WaitFinished(started));
  EndProcess(started);
  ExpectAllRemoved(layout);
  for (const std::string& other : {notepad, sameName})
    EXPECT_TRUE(PathIsFile(other)) << "a shortcut to another program was removed: " << other;
  EXPECT_TRUE(PathIsFile(mine)) << "the user's own shortcut was removed";
}

INSTANTIATE_TEST_SUITE_P(Moved, UninstallerMovedTest, ::testing::ValuesIn(MovedCases),
                         [](const ::testing::TestParamInfo<MovedCase>& info) {
                           return std::string(info.param.Label);
                         });

// A file of the installation that another program holds open: exit code 4 (not 3), the file
// named, the entry, the record and the uninstaller kept for a second run, which then ends 0.
struct HeldCase {
  const char* Label;
  const char* File;  // held open with read sharing only
  bool Silent;
};
void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.Label; }

const HeldCase HeldCases[] = {
    {"product_file", "Pelcore.dll", false},
    {"uninstallers_own_file", "UnInstal.Exe", true},
};

class UninstallerHeldFileTest : public HandInstallation,
                                public ::testing::WithParamInterface<HeldCase> {};

TEST_P(UninstallerHeldFileTest, FailsWithFourKeepsTheWayToRetryAndASecondRunEndsIt) {
  const HeldCase& held = GetParam();
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  const std::string heldPath = Dir + "\\" + held.File;
  HANDLE holder = CreateFileA(heldPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller(held.Silent ? "/SILENT" : "", &started));
  std::string report;
  if (!held.Silent) {
    ASSERT_TRUE(Answer("Marrowgate", IDYES, nullptr, 10000, started.Pid));
  }
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_EQ(code, static_cast<DWORD>(Failed)) << DescribeExitCode(code);
  if (!held.Silent) {
    ASSERT_TRUE(Answer("Marrowgate", IDOK, &report, FinishTimeoutMs));
    EXPECT_NE(report.find(heldPath), std::string::npos) << report;
    EXPECT_EQ(report.find("did not install"), std::string::npos) << report;
  }
  ASSERT_TRUE(WaitFinished(started));
  EndProcess(started);
  CloseHandle(holder);
  EXPECT_TRUE(PathIsFile(heldPath));
  EXPECT_TRUE(PathIsFile(Dir + "\\UnInstal.Exe"));
  EXPECT_TRUE(PathIsFile(Dir + "\\" + InstallRecordName));
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));

  ASSERT_NO_FATAL_FAILURE(RunUninstaller("/SILENT", &started));
  code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_EQ(code, static_cast<DWORD>(Removed)) << "the second run: " << DescribeExitCode(code);
  ASSERT_TRUE(WaitFinished(started));
  EndProcess(started);
  ExpectAllRemoved(Layouts[0]);
}

INSTANTIATE_TEST_SUITE_P(HeldFiles, UninstallerHeldFileTest, ::testing::ValuesIn(HeldCases),
                         [](const ::testing::TestParamInfo<HeldCase>& info) {
                           return std::string(info.param.Label);
                         });

// An installation into the root of drive C: the hand-over's command line keeps its switches
// (a backslash before a closing quote), so that /SILENT shows nothing and everything goes.
TEST_F(UninstallerDialogTest, AnInstallationInADriveRootIsRemovedSilently) {
  const std::string root = "C:\\";
  std::vector<std::string> placed;
  std::string record = std::string(InstallRecordHeader) + "\r\n" +
                       RecordLine(RecordKind::Folder, root);
  for (const std::string& name : SampleProductFiles()) {
    const std::string target = (IsHelpBook(name) ? HelpDir + "\\" : root) + name;
    if (!IsHelpBook(name)) {
      ASSERT_FALSE(PathIsFile(target)) << target << " is there already";
      placed.push_back(target);
    }
    ASSERT_TRUE(CopyOneFile(SampleDir() + "\\" + name, target)) << target;
    record += WrittenLine(IsHelpBook(name) ? RecordKind::HelpBook : RecordKind::File, target);
  }
  placed.push_back(root + InstallRecordName);
  ASSERT_TRUE(WriteBytes(root + InstallRecordName,
                         Counted(record + RecordLine(RecordKind::Entry, "Marrowgate"))));
  ASSERT_TRUE(Seal(root + InstallRecordName));
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, UninstallEntry, "QuietUninstallString",
                           "\"C:\\UnInstal.Exe\" /SILENT"));
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, UninstallEntry, "UnInstallString",
                           "\"C:\\UnInstal.Exe\""));
  std::string window;
  const int code = UninstallQuietly(FinishTimeoutMs, &window);
  EXPECT_EQ(code, Removed);
  EXPECT_EQ(window, "") << "a window showed";
  for (const std::string& path : placed) {
    EXPECT_FALSE(PathIsFile(path)) << path;
    DeleteFileA(path.c_str());
  }
  EXPECT_TRUE(PathIsDir(root + "windows"));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
}

// The uninstaller's words in a product file's language: a record of texts after its image, as
// mksetup pack adds it, in German here, the placeholders in other orders than the built-in
// words have them. A damaged record leaves the built-in words.
const std::map<ProductValue, std::string> GermanTexts = {
    {PvUninstallQuestion, "Sollen %1 und alle Dateien in\r\n%2\r\nentfernt werden?"},
    {PvUninstallRemovedButKept, "%1 wurde entfernt, bis auf:\r\n%2"},
    {PvUninstallIncomplete, "%1 wurde nicht ganz entfernt:\r\n%2"},
    {PvUninstallHeldItem, "%1 (ein anderes Programm h\xE4lt die Datei offen)"},
    {PvUninstallFolderKeptItem, "der Ordner %1 (er enth\xE4lt Dateien, die nicht von %2 stammen)"},
    {PvUninstallRefused, "Nichts wurde entfernt.\r\n\r\n%1"},
    {PvUninstallNoRecord, "In %2 ist keine Installation von %1 verzeichnet."},
    {PvUninstallUnknownSwitch, "Unbekannter Schalter: %1"},
};

// The uninstaller at path with a record of texts after its image; with damaged, one byte of
// the record's body changed.
bool AppendTexts(const std::string& path, const std::map<ProductValue, std::string>& texts,
                 bool damaged) {
  ProductItem items[ProductValueEnd] = {};
  for (const auto& text : texts)
    items[text.first] = ProductItem{reinterpret_cast<const uint8_t*>(text.second.data()),
                                    static_cast<uint16_t>(text.second.size())};
  std::vector<uint8_t> record;
  std::string bytes;
  if (!WriteProductRecord(items, &record) || !ReadBytes(path, &bytes)) return false;
  if (damaged) record[ProductItemHeaderBytes] ^= 0x20;
  return WriteBytes(path, bytes + std::string(record.begin(), record.end()));
}

// Where the uninstaller says something, and what the test does to make it.
enum class Said {
  NoRecord,        // run in a folder that holds only the uninstaller
  UnknownSwitch,   // run with /REPAIR
  Question,        // the question, answered No
  FolderKept,      // answered Yes with a file of the user's in the installation's folder
  HeldOpen,        // answered Yes while another program holds the uninstaller open
  DamagedRecord,   // the record after its image damaged
};

using WordsCase = Row<Said>;

const WordsCase WordsCases[] = {
    {"no_record", Said::NoRecord},
    {"unknown_switch", Said::UnknownSwitch},
    {"question", Said::Question},
    {"folder_kept", Said::FolderKept},
    {"uninstaller_held_open", Said::HeldOpen},
    {"damaged_record", Said::DamagedRecord},
};

class UninstallerWordsTest : public HandInstallation,
                             public ::testing::WithParamInterface<WordsCase> {};

TEST_P(UninstallerWordsTest, ShowsTheWordsOfItsRecord) {
  const Said said = GetParam().How;
  const std::string program = Dir + "\\UnInstal.Exe";
  if (said == Said::NoRecord) {
    ASSERT_TRUE(CopyOneFile(SampleDir() + "\\UnInstal.Exe", program));
  } else {
    ASSERT_NO_FATAL_FAILURE(Install(Layouts[said == Said::FolderKept ? 2 : 0]));
  }
  ASSERT_TRUE(AppendTexts(program, GermanTexts, said == Said::DamagedRecord));
  HANDLE holder = INVALID_HANDLE_VALUE;
  if (said == Said::HeldOpen) {
    holder = CreateFileA(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  }
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller(said == Said::UnknownSwitch ? "/REPAIR" : "", &started));
  const bool asked = said == Said::Question || said == Said::FolderKept || said == Said::HeldOpen;
  std::string text;
  if (asked) {
    ASSERT_TRUE(Answer("Marrowgate", said == Said::Question ? IDNO : IDYES, &text, 10000,
                       started.Pid));
  }
  if (said != Said::Question) {
    ASSERT_TRUE(Answer("Marrowgate", IDOK, &text, FinishTimeoutMs));
  }
  std::string expected;
  switch (said) {
    case Said::NoRecord:
      expected = "Nichts wurde entfernt.\r\n\r\nIn " + Dir +
                 " ist keine Installation von Marrowgate verzeichnet.";
      break;
    case Said::UnknownSwitch: expected = "Unbekannter Schalter: /REPAIR"; break;
    case Said::Question:
      expected = "Sollen Marrowgate und alle Dateien in\r\n" + Dir + "\r\nentfernt werden?";
      break;
    case Said::FolderKept:
      expected = "Marrowgate wurde entfernt, bis auf:\r\nder Ordner " + Dir +
                 " (er enth\xE4lt Dateien, die nicht von Marrowgate stammen)";
      break;
    case Said::HeldOpen:
      expected = "Marrowgate wurde nicht ganz entfernt:\r\n" + program +
                 " (ein anderes Programm h\xE4lt die Datei offen)";
      break;
    case Said::DamagedRecord:
      expected = "This uninstaller is damaged: the product's values at its end cannot be read. "
                 "Nothing was removed.";
      break;
  }
  EXPECT_EQ(text, expected);
  DWORD code = 99;
  EXPECT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_TRUE(WaitFinished(started));
  EndProcess(started);
  if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
}

INSTANTIATE_TEST_SUITE_P(Words, UninstallerWordsTest, ::testing::ValuesIn(WordsCases),
                         RowName<Said>);

// The product's file list, which pack puts into the uninstaller's record, bounds what goes: a
// file that the install record names but the list does not is no file of the product's, and
// stays, and with it the folder.
TEST_F(HandInstallation, KeepsAFileThatTheProductsListDoesNotName) {
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  std::string stranger, list;
  for (const std::string& name : SampleProductFiles()) {
    const bool pick = stranger.empty() && name != SampleProductFiles().front() &&
                      !IsHelpBook(name) && name != "UnInstal.Exe";
    if (pick) stranger = name;
    else list += (list.empty() ? "" : "\r\n") + name;
  }
  ASSERT_FALSE(stranger.empty());
  ASSERT_TRUE(AppendTexts(Dir + "\\UnInstal.Exe", {{PvFileList, list}}, false));
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("/SILENT", &started));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  EXPECT_EQ(code, 0u) << DescribeExitCode(code);
  EXPECT_TRUE(WaitFinished(started));
  EndProcess(started);
  EXPECT_TRUE(PathIsFile(Dir + "\\" + stranger)) << stranger;
  EXPECT_FALSE(PathIsFile(Dir + "\\" + SampleProductFiles().front()));
  EXPECT_FALSE(PathIsFile(Dir + "\\UnInstal.Exe"));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
}

// Windows' count of the help book's users (SharedDLLs) as this installation and others left
// it: the uninstall takes one off, in the value's own type, and removes the book with the last;
// a count that is missing or that it cannot read keeps the book, and the value as it is.
struct CountCase {
  const char* Label;
  bool Present;       // the value is there
  DWORD Type;
  std::string Data;
  bool BookGoes;
  bool PresentAfter;  // the value is there afterwards, with DataAfter
  std::string DataAfter;
};
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.Label; }

// A count's bytes as a value holds them.
std::string Le32(uint32_t n) {
  uint8_t bytes[4];
  SharedCountBytes(n, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

const CountCase CountCases[] = {
    {"dword_of_three", true, REG_DWORD, Le32(3), false, true, Le32(2)},
    {"binary_of_one", true, REG_BINARY, Le32(1), true, false, ""},
    {"binary_of_two", true, REG_BINARY, Le32(2), false, true, Le32(1)},
    {"missing", false, REG_NONE, "", false, false, ""},
    {"text", true, REG_SZ, std::string("1\0", 2), false, true, std::string("1\0", 2)},
    {"dword_of_zero", true, REG_DWORD, Le32(0), false, true, Le32(0)},
    {"binary_of_eight_bytes", true, REG_BINARY, Le32(1) + Le32(0), false, true, Le32(1) + Le32(0)},
};

class HelpBookCount : public HandInstallation, public ::testing::WithParamInterface<CountCase> {};

TEST_P(HelpBookCount, GoesDownByOneAndTheBookWithTheLast) {
  const CountCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  const std::string book = HelpDir + "\\Marrowgt.hlp";
  // The record's H line names the book as setup.exe does; the registry's name of the value
  // differs in case, which the registry ignores.
  ASSERT_TRUE(RegDeleteValueOf(HKEY_LOCAL_MACHINE, SharedDllsKey, book));
  if (c.Present) {
    ASSERT_TRUE(RegSetRaw(HKEY_LOCAL_MACHINE, SharedDllsKey, Upper(book), c.Type, c.Data.data(),
                          static_cast<DWORD>(c.Data.size())));
  }
  EXPECT_EQ(RunSilently(), static_cast<DWORD>(Removed));
  EXPECT_EQ(PathIsFile(book), !c.BookGoes);
  EXPECT_FALSE(PathIsFile(Dir + "\\Pelworth.Exe"));
  const SavedValue after = SaveValue(HKEY_LOCAL_MACHINE, SharedDllsKey, book);
  ASSERT_EQ(after.Existed, c.PresentAfter);
  if (c.PresentAfter) {
    EXPECT_EQ(after.Type, c.Type);
    EXPECT_EQ(std::string(after.Data.begin(), after.Data.end()), c.DataAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, HelpBookCount, ::testing::ValuesIn(CountCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                           return std::string(info.param.Label);
                         });

// A run that fails keeps the record for the next: it takes nothing off the count of a help book
// that others still use, so that the next run does not take this installation off twice.
TEST_F(HandInstallation, AFailedRunLeavesTheCountForTheNext) {
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  const std::string book = HelpDir + "\\Marrowgt.hlp";
  ASSERT_TRUE(RegSetDword(HKEY_LOCAL_MACHINE, SharedDllsKey, book, 2));
  const std::string held = Dir + "\\Pelcore.dll";
  HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RunSilently(), static_cast<DWORD>(Failed));
  CloseHandle(holder);
  EXPECT_EQ(SharedCount(book), 2u);
  EXPECT_TRUE(PathIsFile(Dir + "\\" + InstallRecordName));
  EXPECT_EQ(RunSilently(), static_cast<DWORD>(Removed));
  EXPECT_EQ(SharedCount(book), 1u);
  EXPECT_TRUE(PathIsFile(book));
  EXPECT_FALSE(PathIsFile(Dir + "\\" + InstallRecordName));
}

// The uninstaller carries its own built-in words and not the setup program's table of them.
// A text with a placeholder is in a table only; words without one may be said elsewhere too.
TEST(UninstallerProgram, CarriesItsOwnWordsOnly) {
  std::string bytes;
  ASSERT_TRUE(ReadBytes(SampleDir() + "\\UnInstal.Exe", &bytes));
  const char* const setupWords[] = {
#define HV_TEXT(name, limit, place, words) words,
#include "run/setup_texts.def"
#undef HV_TEXT
  };
  for (const char* words : setupWords) {
    // With its ending zero: the uninstaller's own words may begin as one of setup's do.
    if (PlaceholderCount(words) > 0) {
      EXPECT_EQ(bytes.find(std::string(words, std::strlen(words) + 1)), std::string::npos) << words;
    }
  }
  const char* const ownWords[] = {
#define HV_TEXT(name, limit, place, words) words,
#include "run/uninstaller_texts.def"
#undef HV_TEXT
  };
  for (const char* words : ownWords) EXPECT_NE(bytes.find(words), std::string::npos) << words;
}

// Installations that setup.exe made, then removed by their uninstallers.
class InstalledUninstall : public Acceptance {
 protected:
  void SetUp() override {
    Acceptance::SetUp();
    HelpBook = WindowsDirectory() + "\\Help\\Marrowgt.hlp";
    Index = WindowsDirectory() + "\\Help\\Marrowgt.GID";
    const PackedProduct& sample = Sample();
    ASSERT_FALSE(sample.DisksDir.empty());
    for (int disk = 1; disk <= 3; ++disk)
      ASSERT_TRUE(InsertDisk(sample.DisksDir + "\\disk" + std::to_string(disk), Drive));
  }
  void TearDown() override {
    DeleteFileA(Index.c_str());
    Acceptance::TearDown();
  }
  // Installs silently into dest; gives the log.
  std::string InstallInto(const std::string& dest) {
    const std::string log = Dir + "\\setup.log";
    Setup = Launch(Drive + "\\setup.exe", "/VERYSILENT /DIR=\"" + dest + "\" /LOG=\"" + log + "\"",
                   Drive, false);
    EXPECT_NE(Setup.Handle, nullptr);
    DWORD code = 99;
    EXPECT_TRUE(WaitExit(Setup, 300000, &code));
    EXPECT_EQ(code, 0u) << DescribeExitCode(code);
    EndProcess(Setup);
    std::string text;
    EXPECT_TRUE(ReadBytes(log, &text));
    return text;
  }
  std::string HelpBook, Index;
};

// The user's files in a destination that was not empty: the installer keeps the .LIB and the
// .DTP and says that it replaced README.TXT; the uninstall leaves all that it did not write.
TEST_F(InstalledUninstall, TheUsersKeptFilesSurvive) {
  ASSERT_TRUE(CreateDirectoryA(Dest.c_str(), nullptr));
  const std::vector<std::string> kept = {"Regions.dtp", "Pelworth.LIB", "letter.doc"};
  for (const std::string& name : kept) ASSERT_TRUE(WriteBytes(Dest + "\\" + name, "mine"));
  ASSERT_TRUE(WriteBytes(Dest + "\\README.TXT", "mine"));
  const std::string log = InstallInto(Dest);
  EXPECT_NE(log.find("Replaced the file that was there: " + Upper(Dest) + "\\README.TXT"),
            std::string::npos) << log;
  EXPECT_EQ(UninstallFrom(Dest), Removed);
  for (const std::string& name : kept) {
    std::string bytes;
    EXPECT_TRUE(ReadBytes(Dest + "\\" + name, &bytes) && bytes == "mine") << name;
  }
  EXPECT_FALSE(PathIsFile(Dest + "\\Pelworth.Exe"));
  EXPECT_FALSE(PathIsFile(Dest + "\\UnInstal.Exe"));
  EXPECT_FALSE(PathIsFile(HelpBook));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
}

// A second installation into the same folder keeps the .LIB and the .DTP that the first wrote.
// setup.exe keeps the first's record behind its own; with a sound record of the first, they
// are still the installation's and the uninstall removes them. A record that is not sound,
// names another folder or no entry of this product is not trusted, and a file that is no
// record is not kept (the log says so): what the second run did not write then stays. A file
// of the user's always stays.
enum class EarlierRecord { AsWritten, Damaged, OfAnotherFolder, WithoutEntry, NoRecord };

using ReinstallCase = Row<EarlierRecord>;

const ReinstallCase ReinstallCases[] = {
    {"sound_record", EarlierRecord::AsWritten},
    {"damaged_record", EarlierRecord::Damaged},
    {"record_of_another_folder", EarlierRecord::OfAnotherFolder},
    {"record_without_the_entry", EarlierRecord::WithoutEntry},
    {"no_record", EarlierRecord::NoRecord},
};

// The text with every from replaced by to.
std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class Reinstall : public InstalledUninstall,
                  public ::testing::WithParamInterface<ReinstallCase> {};

TEST_P(Reinstall, TheFirstInstallationsKeptFilesGoOnlyWithASoundRecord) {
  const std::vector<std::string> kept = {"Regions.dtp", "Pelworth.LIB"};
  InstallInto(Dest);
  ASSERT_TRUE(WriteBytes(Dest + "\\letter.doc", "mine"));
  const std::string record = Dest + "\\" + InstallRecordName;
  std::string earlier;
  ASSERT_TRUE(ReadBytes(record, &earlier));
  const std::string folder = Upper(Dest);
  ASSERT_NE(earlier.find(RecordLine(RecordKind::Folder, folder)), std::string::npos) << earlier;
  switch (GetParam().How) {
    case EarlierRecord::AsWritten: break;
    case EarlierRecord::Damaged: earlier += "F 1 relative\\path\r\n"; break;
    case EarlierRecord::OfAnotherFolder:
      earlier = ReplacedAll(earlier, folder, folder + "X");
      break;
    case EarlierRecord::WithoutEntry:
      earlier = Counted(ReplacedAll(earlier, RecordLine(RecordKind::Entry, "Marrowgate"), ""));
      break;
    case EarlierRecord::NoRecord: earlier = "not a record\r\n"; break;
  }
  ASSERT_TRUE(WriteBytes(record, earlier));
  EXPECT_EQ(SharedCount(HelpBook), 1u);
  const std::string log = InstallInto(Dest);
  const bool isRecord = GetParam().How != EarlierRecord::NoRecord;
  const std::string notKept = "Not carried over (no install record, or too long to keep): " +
                              folder + "\\" + InstallRecordName;
  EXPECT_EQ(log.find(notKept) == std::string::npos, isRecord) << log;
  std::string text;
  ASSERT_TRUE(ReadBytes(record, &text));
  EXPECT_EQ(text.compare(0, 10, InstallRecordHeader), 0) << text;
  EXPECT_EQ(text.size() > earlier.size() &&
                text.compare(text.size() - earlier.size(), earlier.size(), earlier) == 0,
            isRecord)
      << text;
  // The help book is counted once for the folder when the earlier record is the one that
  // setup.exe wrote (the registry keeps its sum) and names the book; a record that is not, or
  // none, leaves it counted twice, and the book stays (it is not known to be this folder's alone).
  const bool trusted = GetParam().How == EarlierRecord::AsWritten;
  EXPECT_EQ(SharedCount(HelpBook), trusted ? 1u : 2u);
  EXPECT_EQ(UninstallFrom(Dest), Removed);
  for (const std::string& name : kept) EXPECT_EQ(PathIsFile(Dest + "\\" + name), !trusted) << name;
  std::string mine;
  EXPECT_TRUE(ReadBytes(Dest + "\\letter.doc", &mine) && mine == "mine");
  EXPECT_FALSE(PathIsFile(Dest + "\\Pelworth.Exe"));
  EXPECT_FALSE(PathIsFile(record));
  EXPECT_EQ(PathIsFile(HelpBook), !trusted);
  EXPECT_EQ(SharedCount(HelpBook), trusted ? 0u : 1u);
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, SampleSumsKey()));
}

INSTANTIATE_TEST_SUITE_P(EarlierRecords, Reinstall, ::testing::ValuesIn(ReinstallCases),
                         RowName<EarlierRecord>);

// An upgrade (a second installation into the same folder) keeps the .LIB that the user edited
// after the first; the uninstall afterwards keeps it too, though the first's record names it:
// it is no longer what was installed. The .DTP that the user left as it was goes.
TEST_F(InstalledUninstall, AnEditedLibrarySurvivesTheUninstallAfterAnUpgrade) {
  InstallInto(Dest);
  const std::string library = Dest + "\\Pelworth.LIB";
  std::string edited;
  ASSERT_TRUE(ReadBytes(library, &edited));
  edited += "the user's own entries";
  ASSERT_TRUE(WriteBytes(library, edited));
  InstallInto(Dest);
  std::string now;
  EXPECT_TRUE(ReadBytes(library, &now) && now == edited) << "the upgrade replaced it";
  EXPECT_EQ(UninstallFrom(Dest), Removed);
  EXPECT_TRUE(ReadBytes(library, &now) && now == edited) << "the uninstall removed it";
  for (const char* gone : {"Regions.dtp", "Pelworth.Exe", "UnInstal.Exe", InstallRecordName})
    EXPECT_FALSE(PathIsFile(Dest + "\\" + gone)) << gone;
  EXPECT_FALSE(PathIsFile(HelpBook));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
}

// Two installations share the help book below Windows: Windows' count of its users goes to 2,
// and the book stays until the last one goes. Each keeps its record's sum below the sample's
// own key (its maker's and its name's), which goes with the last, and nothing is left below
// the maker's key.
TEST_F(InstalledUninstall, ASharedHelpBookStaysUntilItsLastUserGoes) {
  RegDeleteTree(HKEY_LOCAL_MACHINE, CompanyKey);
  const std::string a = Dir + "\\A", b = Dir + "\\B";
  InstallInto(a);
  DWORD type = 0;
  EXPECT_EQ(SharedCount(HelpBook, &type), 1u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  InstallInto(b);
  EXPECT_EQ(SharedCount(HelpBook), 2u);
  for (const std::string& folder : {a, b})
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, SampleSumsKey(), folder).size(),
              static_cast<size_t>(Sha256HexDigits))
        << folder;
  EXPECT_EQ(UninstallFrom(b), Removed);
  EXPECT_TRUE(PathIsFile(HelpBook)) << "installation A still uses it";
  EXPECT_EQ(SharedCount(HelpBook), 1u);
  EXPECT_TRUE(PathIsFile(a + "\\Pelworth.Exe"));
  EXPECT_FALSE(PathIsDir(b));
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, SampleSumsKey(), b), "");
  EXPECT_EQ(UninstallFrom(a), Removed);
  EXPECT_FALSE(PathIsFile(HelpBook));
  DWORD left = 0;
  EXPECT_FALSE(RegValueType(HKEY_LOCAL_MACHINE, SharedDllsKey, HelpBook, &left));
  EXPECT_FALSE(PathIsDir(a));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, CompanyKey)) << "HKLM\\" << CompanyKey;
}

// Another product's help book and index of the same name, there before the installation, that
// nobody counted: the count starts at 1 for it, so that the installation makes it 2 and the
// uninstall takes neither away.
TEST_F(InstalledUninstall, AHelpBookThatWasThereBeforeStays) {
  CreateDirectoryA((WindowsDirectory() + "\\Help").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(HelpBook, "another product's book"));
  ASSERT_TRUE(WriteBytes(Index, "another product's index"));
  InstallInto(Dest);
  EXPECT_EQ(SharedCount(HelpBook), 2u);
  EXPECT_EQ(UninstallFrom(Dest), Removed);
  EXPECT_TRUE(PathIsFile(HelpBook));
  EXPECT_TRUE(PathIsFile(Index));
  EXPECT_EQ(SharedCount(HelpBook), 1u);
  EXPECT_FALSE(PathIsDir(Dest));
}

// A value of the help book's count that is no count (another installer's text): setup.exe
// leaves it as it is, and the uninstall keeps the book, which is not known to be its alone.
TEST_F(InstalledUninstall, ACountThatIsNoCountKeepsTheBook) {
  const std::string text = "in use";
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, SharedDllsKey, HelpBook, text));
  InstallInto(Dest);
  EXPECT_TRUE(PathIsFile(HelpBook));
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, SharedDllsKey, HelpBook), text);
  EXPECT_EQ(UninstallFrom(Dest), Removed);
  EXPECT_TRUE(PathIsFile(HelpBook));
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, SharedDllsKey, HelpBook), text);
  EXPECT_FALSE(PathIsDir(Dest));
}

}  // namespace
