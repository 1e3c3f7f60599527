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
#include "driver/sample_helpers.h"
#include "driver/user_helpers.h"
#include "media/product_record_pure.h"
#include "run/texts.h"
#include "system/install_record_pure.h"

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

// The help book's key of users (HelpUsersKey).
std::string HelpUsers(const std::string& book) { return std::string(HelpUsersKey) + "\\" + book; }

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
    RegDeleteTree(HKEY_LOCAL_MACHINE, HelpUsersKey);
  }

  void Install(const Layout& layout) {
    std::string record = std::string(InstallRecordHeader) + "\r\n" +
                         RecordLine(RecordKind::Folder, Dir);
    for (const std::string& name : SampleProductFiles()) {
      const bool shared = IsHelpBook(name) && layout.HelpBelowWindows;
      const std::string target = (shared ? HelpDir : Dir) + "\\" + name;
      ASSERT_TRUE(CopyOneFile(SampleDir() + "\\" + name, target)) << target;
      record += RecordLine(shared ? RecordKind::HelpBook : RecordKind::File, target, 1);
      if (shared) {
        ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, HelpUsers(name), HelpUsersValue, Dir + "|"));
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
    ASSERT_TRUE(WriteBytes(Dir + "\\" + InstallRecordName, record));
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

  bool WaitFinished(const Process& started) {
    return WaitUninstallerCopyGone(started.Pid, FinishTimeoutMs);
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
  EXPECT_NE(report.find("could not be removed"), std::string::npos) << report;
  EXPECT_NE(report.find(Dir), std::string::npos) << report;
  ASSERT_TRUE(WaitFinished(started));
  EndProcess(started);
  ExpectAllRemoved(layout);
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
};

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
                               record.erase(record.find(entry), entry.size())));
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
}

INSTANTIATE_TEST_SUITE_P(Refusals, UninstallerRefusalTest, ::testing::ValuesIn(RefusalCases),
                         RowName<Refused>);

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
    record += RecordLine(IsHelpBook(name) ? RecordKind::HelpBook : RecordKind::File, target, 1);
  }
  placed.push_back(root + InstallRecordName);
  ASSERT_TRUE(WriteBytes(root + InstallRecordName, record + RecordLine(RecordKind::Entry,
                                                                       "Marrowgate")));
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
    RegDeleteTree(HKEY_LOCAL_MACHINE, HelpUsersKey);
    HelpBook = WindowsDirectory() + "\\Help\\Marrowgt.hlp";
    Index = WindowsDirectory() + "\\Help\\Marrowgt.GID";
    const PackedProduct& sample = Sample();
    ASSERT_FALSE(sample.DisksDir.empty());
    for (int disk = 1; disk <= 3; ++disk)
      ASSERT_TRUE(InsertDisk(sample.DisksDir + "\\disk" + std::to_string(disk), Drive));
  }
  void TearDown() override {
    DeleteFileA(Index.c_str());
    RegDeleteTree(HKEY_LOCAL_MACHINE, HelpUsersKey);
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
  // Runs dest's uninstaller silently to its end; gives its exit code.
  int UninstallFrom(const std::string& dest) {
    Process run = Launch(dest + "\\UnInstal.Exe", "/SILENT", "C:\\");
    DWORD code = 99;
    EXPECT_TRUE(WaitExit(run, FinishTimeoutMs, &code));
    EXPECT_TRUE(WaitUninstallerCopyGone(run.Pid, FinishTimeoutMs));
    EndProcess(run);
    return static_cast<int>(code);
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
      earlier = ReplacedAll(earlier, RecordLine(RecordKind::Entry, "Marrowgate"), "");
      break;
    case EarlierRecord::NoRecord: earlier = "not a record\r\n"; break;
  }
  ASSERT_TRUE(WriteBytes(record, earlier));
  const std::string log = InstallInto(Dest);
  const bool isRecord = GetParam().How != EarlierRecord::NoRecord;
  const std::string notKept = "Not carried over (no install record, or too long to keep): " +
                              folder + "\\" + InstallRecordName;
  EXPECT_EQ(log.find(notKept) == std::string::npos, isRecord) << log;
  std::string text;
  ASSERT_TRUE(ReadBytes(record, &text));
  EXPECT_EQ(text.compare(0, 10, "HVRECORD 1"), 0) << text;
  EXPECT_EQ(text.size() > earlier.size() &&
                text.compare(text.size() - earlier.size(), earlier.size(), earlier) == 0,
            isRecord)
      << text;
  EXPECT_EQ(UninstallFrom(Dest), Removed);
  const bool trusted = GetParam().How == EarlierRecord::AsWritten;
  for (const std::string& name : kept) EXPECT_EQ(PathIsFile(Dest + "\\" + name), !trusted) << name;
  std::string mine;
  EXPECT_TRUE(ReadBytes(Dest + "\\letter.doc", &mine) && mine == "mine");
  EXPECT_FALSE(PathIsFile(Dest + "\\Pelworth.Exe"));
  EXPECT_FALSE(PathIsFile(record));
  EXPECT_FALSE(PathIsFile(HelpBook));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
}

INSTANTIATE_TEST_SUITE_P(EarlierRecords, Reinstall, ::testing::ValuesIn(ReinstallCases),
                         RowName<EarlierRecord>);

// Two installations share the help book below Windows: it stays until the last one goes.
TEST_F(InstalledUninstall, ASharedHelpBookStaysUntilItsLastUserGoes) {
  const std::string a = Dir + "\\A", b = Dir + "\\B";
  InstallInto(a);
  InstallInto(b);
  EXPECT_EQ(UninstallFrom(b), Removed);
  EXPECT_TRUE(PathIsFile(HelpBook)) << "installation A still uses it";
  EXPECT_TRUE(PathIsFile(a + "\\Pelworth.Exe"));
  EXPECT_FALSE(PathIsDir(b));
  EXPECT_EQ(UninstallFrom(a), Removed);
  EXPECT_FALSE(PathIsFile(HelpBook));
  EXPECT_FALSE(PathIsDir(a));
}

// Another product's help book and index of the same name, there before the installation: the
// uninstall takes neither away.
TEST_F(InstalledUninstall, AHelpBookThatWasThereBeforeStays) {
  CreateDirectoryA((WindowsDirectory() + "\\Help").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(HelpBook, "another product's book"));
  ASSERT_TRUE(WriteBytes(Index, "another product's index"));
  InstallInto(Dest);
  EXPECT_EQ(UninstallFrom(Dest), Removed);
  EXPECT_TRUE(PathIsFile(HelpBook));
  EXPECT_TRUE(PathIsFile(Index));
  EXPECT_FALSE(PathIsDir(Dest));
}

}  // namespace
