// UnInstal.Exe against an installation laid out by hand as the installer leaves it: the
// product's files in a directory, the help book below Windows, a shortcut to the main program
// and the uninstall entry. Checked from outside: what is gone, what stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/sample_helpers.h"
#include "driver/user_helpers.h"

namespace {

constexpr int FinishTimeoutMs = 30000;

// The way the installation was laid out, and what the uninstaller must then leave.
struct Layout {
  const char* Label;
  bool HelpBelowWindows;    // false: the help book beside the program (no help directory)
  bool LinkInProgramDir;    // the installer's place for the shortcut without a programs folder
  const char* UserFile;     // a file of the user's in the product directory, or nullptr
  bool EntryIsElsewhere;    // the uninstall entry names another installation's uninstaller
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.Label; }

const Layout Layouts[] = {
    {"help_below_windows_link_in_programs", true, false, nullptr, false},
    {"help_beside_program_link_in_program_dir", false, true, nullptr, false},
    {"user_file_keeps_the_directory", true, false, "My notes.txt", false},
    {"entry_of_another_installation_stays", true, false, nullptr, true},
};

class UninstallerTest : public ::testing::TestWithParam<Layout> {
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
  }

  void Install(const Layout& layout) {
    for (const std::string& name : SampleProductFiles()) {
      const std::string target = (IsHelpBook(name) && layout.HelpBelowWindows ? HelpDir : Dir) +
                                 "\\" + name;
      ASSERT_TRUE(CopyOneFile(SampleDir() + "\\" + name, target)) << target;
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
                             layout.EntryIsElsewhere ? "\"C:\\Elsewhere\\UnInstal.Exe\""
                                                     : "\"" + Dir + "\\UnInstal.Exe\""));
    ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, UninstallEntry, "Publisher",
                             "Halverdane Software Ltd."));
    ASSERT_TRUE(RegSetDword(HKEY_LOCAL_MACHINE, UninstallEntry, "NoModify", 1));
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
    EXPECT_EQ(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry), layout.EntryIsElsewhere);
    if (layout.UserFile) {
      EXPECT_TRUE(PathIsFile(Dir + "\\" + layout.UserFile)) << "the user's file was removed";
    } else {
      EXPECT_FALSE(PathIsDir(Dir));
    }
  }

  std::string Dir, HelpDir, Programs, OurLink, OtherLink, OurLinkPlace;
};

TEST_P(UninstallerTest, SilentRunLeavesNothingOfTheProduct) {
  const Layout& layout = GetParam();
  ASSERT_NO_FATAL_FAILURE(Install(layout));
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("/SILENT", &started));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs, &code));
  // A kept directory (the user's file) or another installation's entry is no failure.
  EXPECT_EQ(code, 0u) << DescribeExitCode(code);
  ASSERT_TRUE(WaitFinished(started)) << "the temporary copy of the uninstaller was left behind";
  EndProcess(started);
  ExpectAllRemoved(layout);
}

INSTANTIATE_TEST_SUITE_P(Layouts, UninstallerTest, ::testing::ValuesIn(Layouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                           return std::string(info.param.Label);
                         });

using UninstallerDialogTest = UninstallerTest;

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

}  // namespace
