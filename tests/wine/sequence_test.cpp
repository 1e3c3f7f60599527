// The setup sequence through setup.exe's real windows: the chain of stages, the missing-template
// rows, the closing steps, and the clean-up after an abort, which removes what this run wrote
// and nothing else.
#include <gtest/gtest.h>
#include <shlobj.h>

#include "driver/road.h"
#include "driver/sample_helpers.h"
#include "driver/system_helpers.h"

namespace {

const char kShellFolders[] =
    "Software\\microsoft\\windows\\currentversion\\explorer\\Shell Folders";

// The Destination dialog's edit turns what is typed into capitals.
std::string Upper(std::string s) {
  CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}

struct Installer {
  Process setup;
  ~Installer() { EndProcess(setup); }
};

// Asks for the text of the box with the product's caption of process pid, and answers it.
std::string AnswerProductBox(DWORD pid, int button, int timeoutMs = 60000) {
  std::string text;
  if (!Answer(kProduct, button, &text, timeoutMs, pid)) return "<no message box>";
  return text;
}

// Cancel in the question dialog with this caption, Yes to the exit question: the installer
// says that it was terminated and ends.
bool LeaveAt(const std::string& caption, Process& setup) {
  HWND dialog = WaitWindow(caption, 15000, setup.pid);
  if (!dialog) return false;
  ClickItem(dialog, IDCANCEL);
  if (!Answer("Exit Marrowgate", IDYES, nullptr, 10000, setup.pid)) return false;
  EXPECT_EQ(AnswerProductBox(setup.pid, IDOK), kTerminated);
  return WaitExit(setup, 10000);
}

class Sequence : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = FreshDir("sequence\\" + name);
    dest_ = dir_ + "\\dest";
    RegDeleteTree(HKEY_LOCAL_MACHINE, kUninstallEntry);
    // The registry's programs folder, with the shortcut tests' own folder in its place.
    programs_ = dir_ + "\\programs";
    CreateDirectoryA(programs_.c_str(), nullptr);
    RegSetString(HKEY_CURRENT_USER, kShellFolders, "programs", programs_);
  }
  void TearDown() override {
    // Back to the system's own programs folder (not to what was there before: a run that was
    // killed half-way would otherwise leave a test folder behind for good).
    char folder[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_DEFAULT, folder)))
      RegSetString(HKEY_CURRENT_USER, kShellFolders, "programs", folder);
    RegDeleteTree(HKEY_LOCAL_MACHINE, kUninstallEntry);
  }

  Disks MakeDisks(const std::string& setupExe, int diskCount, bool allOnDisk1) {
    Disks disks;
    std::string log;
    EXPECT_TRUE(MakeProductDisks(dir_, product_, setupExe, diskCount, allOnDisk1, &disks, &log))
        << log;
    return disks;
  }

  std::string dir_, dest_, programs_;
  TestProduct product_ = SmallProduct();
};

TEST_F(Sequence, InstallsTheProductAndAsksTheFinalQuestion) {
  Disks disks = MakeDisks(SetupExePath(), 3, true);
  Installer run{Launch(disks.setup)};
  ASSERT_TRUE(PassDestination(run.setup.pid, dest_));
  ASSERT_TRUE(PassLicence(run.setup.pid));
  ASSERT_TRUE(PassGroup(run.setup.pid));
  EXPECT_EQ(AnswerProductBox(run.setup.pid, IDNO), kFinalQuestion);
  DWORD code = 1;
  ASSERT_TRUE(WaitExit(run.setup, 10000, &code));
  EXPECT_EQ(code, 0u);

  for (size_t i = 0; i < product_.names.size(); ++i) {
    std::string bytes;
    SCOPED_TRACE(product_.names[i]);
    ASSERT_TRUE(ReadBytes(dest_ + "\\" + product_.names[i], &bytes));
    EXPECT_TRUE(bytes == product_.bytes[i]);
  }
  EXPECT_FALSE(PathIsFile(dest_ + "\\Pelworth._HV"));
  LinkInfo link;
  ASSERT_TRUE(ReadShortcut(programs_ + "\\Marrowgate.LNK", &link));
  EXPECT_EQ(link.target, Upper(dest_) + "\\Pelworth.Exe");
  EXPECT_EQ(link.workingDirectory, Upper(dest_));
  EXPECT_EQ(link.showCommand, SW_SHOWNORMAL);
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kUninstallEntry, "DisplayName"), "Marrowgate");
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kUninstallEntry, "UnInstallString"),
            Upper(dest_) + "\\UnInstal.Exe");
}

TEST_F(Sequence, AnEntryThatCannotBeWrittenIsReportedAndTheFilesStay) {
  if (!MakeKeyReadOnly(HKEY_LOCAL_MACHINE, kUninstallEntry))
    GTEST_SKIP() << "this registry does not enforce key security";
  Disks disks = MakeDisks(SetupExePath(), 3, true);
  Installer run{Launch(disks.setup)};
  ASSERT_TRUE(PassDestination(run.setup.pid, dest_));
  ASSERT_TRUE(PassLicence(run.setup.pid));
  ASSERT_TRUE(PassGroup(run.setup.pid));
  EXPECT_NE(AnswerProductBox(run.setup.pid, IDOK).find("could not be registered for removal"),
            std::string::npos);
  EXPECT_EQ(AnswerProductBox(run.setup.pid, IDNO), kFinalQuestion);
  ASSERT_TRUE(WaitExit(run.setup, 10000));
  EXPECT_TRUE(PathIsFile(dest_ + "\\Pelworth.Exe"));
  EXPECT_TRUE(PathIsFile(dest_ + "\\UnInstal.Exe"));
  bool found = true;
  RegString(HKEY_LOCAL_MACHINE, kUninstallEntry, "UnInstallString", &found);
  EXPECT_FALSE(found);
}

TEST_F(Sequence, CancelInTheGroupDialogSkipsOnlyTheShortcut) {
  Disks disks = MakeDisks(SetupExePath(), 3, true);
  Installer run{Launch(disks.setup)};
  ASSERT_TRUE(PassDestination(run.setup.pid, dest_));
  ASSERT_TRUE(PassLicence(run.setup.pid));
  HWND group = WaitWindow("Program Group", 60000, run.setup.pid);
  ASSERT_NE(group, nullptr);
  ClickItem(group, IDCANCEL);
  EXPECT_EQ(AnswerProductBox(run.setup.pid, IDNO), kFinalQuestion);
  ASSERT_TRUE(WaitExit(run.setup, 10000));
  EXPECT_FALSE(PathIsFile(programs_ + "\\Marrowgate.LNK"));
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kUninstallEntry, "DisplayName"), "Marrowgate");
  EXPECT_TRUE(PathIsFile(dest_ + "\\Pelworth.Exe"));
}

// What the sequence does when a template is missing from the program's resources.
struct MissingTemplateCase {
  const char* templateName;
  const char* expected;  // "ends", "skipped" or "aborts"
};

void PrintTo(const MissingTemplateCase& c, std::ostream* os) { *os << c.templateName; }

class MissingTemplate : public Sequence,
                        public ::testing::WithParamInterface<MissingTemplateCase> {};

TEST_P(MissingTemplate, FollowsTheStageTable) {
  const MissingTemplateCase& c = GetParam();
  std::string program = dir_ + "\\setup.exe";
  ASSERT_TRUE(CopySetupWithoutTemplate(program, c.templateName));
  Disks disks = MakeDisks(program, 3, true);
  CreateDirectoryA(dest_.c_str(), nullptr);
  Installer run{Launch(disks.setup)};
  DWORD pid = run.setup.pid;
  std::string expected = c.expected;

  if (expected == "ends") {
    EXPECT_TRUE(WaitExit(run.setup, 15000)) << "the installer should end at once";
    EXPECT_EQ(WaitWindow(kProduct, 500, pid), nullptr);
    return;
  }
  ASSERT_TRUE(PassDestination(pid, dest_));
  if (expected == "skipped") {
    // Straight on to the work stages and the Group dialog, without the licence.
    ASSERT_TRUE(PassGroup(pid));
    EXPECT_EQ(AnswerProductBox(pid, IDNO), kFinalQuestion);
  } else {
    ASSERT_TRUE(PassLicence(pid));
    EXPECT_EQ(AnswerProductBox(pid, IDOK), kTerminated);
    // The staging file and the container are gone, whatever stage the run reached.
    EXPECT_FALSE(PathIsFile(dest_ + "\\Pelworth._HV"));
    EXPECT_FALSE(PathIsFile(dest_ + "\\Pelworth.Exe"));
  }
  EXPECT_TRUE(WaitExit(run.setup, 10000));
}

const MissingTemplateCase kMissing[] = {
    {"MAIN", "ends"},       {"LICENSE", "skipped"}, {"IPROGRESS", "aborts"},
    {"PROGRESS", "aborts"}, {"GROUP", "aborts"},
};

INSTANTIATE_TEST_SUITE_P(Templates, MissingTemplate, ::testing::ValuesIn(kMissing),
                         [](const auto& info) { return std::string(info.param.templateName); });

TEST_F(Sequence, AbortAtTheLicenceSparesFilesThisRunDidNotWrite) {
  Disks disks = MakeDisks(SetupExePath(), 3, true);
  CreateDirectoryA(dest_.c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(dest_ + "\\Pelworth.Exe", "an earlier installation"));
  ASSERT_TRUE(WriteBytes(dest_ + "\\Pelworth._HV", "an earlier archive"));
  Installer run{Launch(disks.setup)};
  ASSERT_TRUE(PassDestination(run.setup.pid, dest_));
  ASSERT_TRUE(LeaveAt("License Agreement", run.setup));
  std::string bytes;
  ASSERT_TRUE(ReadBytes(dest_ + "\\Pelworth.Exe", &bytes));
  EXPECT_EQ(bytes, "an earlier installation");
  ASSERT_TRUE(ReadBytes(dest_ + "\\Pelworth._HV", &bytes));
  EXPECT_EQ(bytes, "an earlier archive");
}

TEST_F(Sequence, CancelInTheDestinationDialogSparesTheInstallersOwnDirectory) {
  Disks disks = MakeDisks(SetupExePath(), 3, true);
  // After a cancel here the destination is the installer's own directory.
  ASSERT_TRUE(WriteBytes(disks.disk1 + "\\Pelworth.Exe", "not ours"));
  Installer run{Launch(disks.setup)};
  ASSERT_TRUE(LeaveAt("Destination Directory", run.setup));
  EXPECT_TRUE(PathIsFile(disks.disk1 + "\\Pelworth.Exe"));
  EXPECT_TRUE(PathIsFile(disks.volumes[0]));
}

TEST_F(Sequence, CancelAtADiskPromptDeletesTheStagingFileOnly) {
  Disks disks = MakeDisks(SetupExePath(), 3, false);
  CreateDirectoryA(dest_.c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(dest_ + "\\Pelworth.Exe", "an earlier installation"));
  Installer run{Launch(disks.setup)};
  ASSERT_TRUE(PassDestination(run.setup.pid, dest_));
  ASSERT_TRUE(PassLicence(run.setup.pid));
  EXPECT_EQ(AnswerProductBox(run.setup.pid, IDCANCEL), "Please Insert Disk number 2");
  EXPECT_EQ(AnswerProductBox(run.setup.pid, IDOK), kTerminated);
  ASSERT_TRUE(WaitExit(run.setup, 10000));
  EXPECT_FALSE(PathIsFile(dest_ + "\\Pelworth._HV"));
  std::string bytes;
  ASSERT_TRUE(ReadBytes(dest_ + "\\Pelworth.Exe", &bytes));
  EXPECT_EQ(bytes, "an earlier installation");
}

}  // namespace
