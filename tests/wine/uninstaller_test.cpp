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
  const char* label;
  bool helpBelowWindows;    // false: the help book beside the program (no help directory)
  bool linkInProgramDir;    // the installer's place for the shortcut without a programs folder
  const char* userFile;     // a file of the user's in the product directory, or nullptr
  bool entryIsElsewhere;    // the uninstall entry names another installation's uninstaller
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.label; }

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
    dir_ = FreshDir("uninstaller");
    helpDir_ = WindowsDirectory() + "\\Help";
    CreateDirectoryA(helpDir_.c_str(), nullptr);
    programs_ = ProgramsFolder();
    ASSERT_FALSE(programs_.empty());
    ourLink_ = programs_ + "\\My Pelworth Atlas.LNK";  // a group name the user chose
    otherLink_ = programs_ + "\\Other Program.LNK";
  }

  void TearDown() override {
    RemoveTree(dir_);
    for (const std::string& path : {ourLink_, otherLink_, helpDir_ + "\\Marrowgt.hlp"})
      DeleteFileA(path.c_str());
    RegDeleteTree(HKEY_LOCAL_MACHINE, kUninstallEntry);
  }

  void Install(const Layout& layout) {
    for (const std::string& name : SampleProductFiles()) {
      const std::string target = (IsHelpBook(name) && layout.helpBelowWindows ? helpDir_ : dir_) +
                                 "\\" + name;
      ASSERT_TRUE(CopyOneFile(SampleDir() + "\\" + name, target)) << target;
    }
    const std::string main = dir_ + "\\" + SampleProductFiles().front();
    ourLinkPlace_ = layout.linkInProgramDir ? dir_ + "\\Marrowgate.LNK" : ourLink_;
    ASSERT_TRUE(MakeShortcut(ourLinkPlace_, main, dir_));
    ASSERT_TRUE(MakeShortcut(otherLink_, "C:\\windows\\notepad.exe", "C:\\windows"));
    if (layout.userFile) {
      ASSERT_TRUE(WriteBytes(dir_ + "\\" + layout.userFile, "mine"));
    }
    ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kUninstallEntry, "DisplayName", "Marrowgate"));
    ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kUninstallEntry, "UnInstallString",
                             layout.entryIsElsewhere ? "C:\\Elsewhere\\UnInstal.Exe"
                                                     : dir_ + "\\UnInstal.Exe"));
  }

  void RunUninstaller(const std::string& args, Process* started) {
    *started = Launch(dir_ + "\\UnInstal.Exe", args, "C:\\");
    ASSERT_NE(started->handle, nullptr);
  }

  bool WaitFinished(const Process& started) {
    return WaitUninstallerCopyGone(started.pid, FinishTimeoutMs);
  }

  void ExpectAllRemoved(const Layout& layout) {
    for (const std::string& name : SampleProductFiles()) {
      EXPECT_FALSE(PathIsFile(dir_ + "\\" + name)) << name;
      EXPECT_FALSE(PathIsFile(helpDir_ + "\\" + name)) << name;
    }
    EXPECT_FALSE(PathIsFile(ourLinkPlace_));
    EXPECT_TRUE(PathIsFile(otherLink_)) << "a shortcut to another program was removed";
    EXPECT_EQ(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry), layout.entryIsElsewhere);
    if (layout.userFile) {
      EXPECT_TRUE(PathIsFile(dir_ + "\\" + layout.userFile)) << "the user's file was removed";
    } else {
      EXPECT_FALSE(PathIsDir(dir_));
    }
  }

  std::string dir_, helpDir_, programs_, ourLink_, otherLink_, ourLinkPlace_;
};

TEST_P(UninstallerTest, QuietRunLeavesNothingOfTheProduct) {
  const Layout& layout = GetParam();
  ASSERT_NO_FATAL_FAILURE(Install(layout));
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("/quiet", &started));
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs));
  ASSERT_TRUE(WaitFinished(started)) << "the temporary copy of the uninstaller was left behind";
  EndProcess(started);
  ExpectAllRemoved(layout);
}

INSTANTIATE_TEST_SUITE_P(Layouts, UninstallerTest, ::testing::ValuesIn(Layouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                           return std::string(info.param.label);
                         });

using UninstallerDialogTest = UninstallerTest;

TEST_F(UninstallerDialogTest, NoToTheQuestionRemovesNothing) {
  ASSERT_NO_FATAL_FAILURE(Install(Layouts[0]));
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("", &started));
  std::string question;
  ASSERT_TRUE(Answer("Marrowgate", IDNO, &question, 10000, started.pid));
  EXPECT_NE(question.find(dir_), std::string::npos) << question;
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs));
  EndProcess(started);
  for (const std::string& name : SampleProductFiles()) {
    const bool help = IsHelpBook(name);
    EXPECT_TRUE(PathIsFile((help ? helpDir_ : dir_) + "\\" + name)) << name;
  }
  EXPECT_TRUE(PathIsFile(ourLink_));
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry));
}

TEST_F(UninstallerDialogTest, YesRemovesEverythingAndSaysWhatCouldNotGo) {
  const Layout& layout = Layouts[2];  // with a file of the user's, which keeps the directory
  ASSERT_NO_FATAL_FAILURE(Install(layout));
  Process started;
  ASSERT_NO_FATAL_FAILURE(RunUninstaller("", &started));
  ASSERT_TRUE(Answer("Marrowgate", IDYES, nullptr, 10000, started.pid));
  ASSERT_TRUE(WaitExit(started, FinishTimeoutMs));
  std::string report;
  ASSERT_TRUE(Answer("Marrowgate", IDOK, &report, FinishTimeoutMs));
  EXPECT_NE(report.find("could not be removed"), std::string::npos) << report;
  EXPECT_NE(report.find(dir_), std::string::npos) << report;
  ASSERT_TRUE(WaitFinished(started));
  EndProcess(started);
  ExpectAllRemoved(layout);
}

}  // namespace
