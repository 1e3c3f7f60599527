// The setup sequence through setup.exe's real windows: the chain of stages, the missing-template
// rows, the closing steps, and the clean-up after an abort, which removes what this run wrote
// and nothing else.
#include <gtest/gtest.h>
#include <shlobj.h>

#include "driver/road.h"
#include "driver/sample_helpers.h"
#include "driver/system_helpers.h"

namespace {

const char ShellFolders[] =
    "Software\\microsoft\\windows\\currentversion\\explorer\\Shell Folders";

// The Destination dialog's edit turns what is typed into capitals.
std::string Upper(std::string s) {
  CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}

struct Installer {
  Process Setup;
  ~Installer() { EndProcess(Setup); }
};

// Asks for the text of the box with the product's caption of process pid, and answers it.
std::string AnswerProductBox(DWORD pid, int button, int timeoutMs = 60000) {
  std::string text;
  if (!Answer(ProductCaption, button, &text, timeoutMs, pid)) return "<no message box>";
  return text;
}

// Cancel in the question dialog with this caption, Yes to the exit question: the installer
// says that it was terminated and ends, with the code of a cancel before anything was written
// (the callers' destinations are there before the run).
bool LeaveAt(const std::string& caption, Process& setup) {
  HWND dialog = WaitWindow(caption, 15000, setup.Pid);
  if (!dialog) return false;
  ClickItem(dialog, IDCANCEL);
  if (!Answer("Exit Marrowgate", IDYES, nullptr, 10000, setup.Pid)) return false;
  EXPECT_EQ(AnswerProductBox(setup.Pid, IDOK), Terminated);
  DWORD code = 0;
  if (!WaitExit(setup, 10000, &code)) return false;
  EXPECT_EQ(code, 2u) << DescribeExitCode(code);
  return true;
}

class Sequence : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    Dir = FreshDir("sequence\\" + name);
    Dest = Dir + "\\dest";
    RegDeleteTree(HKEY_LOCAL_MACHINE, UninstallEntry);
    // The registry's programs folder, with the shortcut tests' own folder in its place.
    Programs = Dir + "\\programs";
    CreateDirectoryA(Programs.c_str(), nullptr);
    RegSetString(HKEY_CURRENT_USER, ShellFolders, "programs", Programs);
  }
  void TearDown() override {
    // Back to the system's own programs folder (not to what was there before: a run that was
    // killed half-way would otherwise leave a test folder behind for good).
    char folder[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_DEFAULT, folder)))
      RegSetString(HKEY_CURRENT_USER, ShellFolders, "programs", folder);
    RegDeleteTree(HKEY_LOCAL_MACHINE, UninstallEntry);
  }

  Disks MakeDisks(const std::string& setupExe, int diskCount, bool allOnDisk1) {
    Disks disks;
    std::string log;
    EXPECT_TRUE(MakeProductDisks(Dir, Product, setupExe, diskCount, allOnDisk1, &disks, &log))
        << log;
    return disks;
  }

  std::string Dir, Dest, Programs;
  TestProduct Product = SmallProduct();
};

TEST_F(Sequence, InstallsTheProductAndAsksTheFinalQuestion) {
  Disks disks = MakeDisks(SetupExePath(), 3, true);
  Installer run{Launch(disks.Setup)};
  ASSERT_TRUE(PassDestination(run.Setup.Pid, Dest));
  ASSERT_TRUE(PassLicence(run.Setup.Pid));
  ASSERT_TRUE(PassGroup(run.Setup.Pid));
  EXPECT_EQ(AnswerProductBox(run.Setup.Pid, IDNO), FinalQuestion);
  DWORD code = 1;
  ASSERT_TRUE(WaitExit(run.Setup, 10000, &code));
  EXPECT_EQ(code, 0u);

  for (size_t i = 0; i < Product.Names.size(); ++i) {
    std::string bytes;
    SCOPED_TRACE(Product.Names[i]);
    ASSERT_TRUE(ReadBytes(Dest + "\\" + Product.Names[i], &bytes));
    EXPECT_TRUE(bytes == Product.Bytes[i]);
  }
  EXPECT_FALSE(PathIsFile(Dest + "\\Pelworth._HV"));
  LinkInfo link;
  ASSERT_TRUE(ReadShortcut(Programs + "\\Marrowgate.LNK", &link));
  EXPECT_EQ(link.Target, Upper(Dest) + "\\Pelworth.Exe");
  EXPECT_EQ(link.WorkingDirectory, Upper(Dest));
  EXPECT_EQ(link.ShowCommand, SW_SHOWNORMAL);
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, UninstallEntry, "DisplayName"), "Marrowgate");
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, UninstallEntry, "UnInstallString"),
            "\"" + Upper(Dest) + "\\UnInstal.Exe\"");
}

TEST_F(Sequence, AnEntryThatCannotBeWrittenIsReportedAndTheFilesStay) {
  if (!MakeKeyReadOnly(HKEY_LOCAL_MACHINE, UninstallEntry))
    GTEST_SKIP() << "this registry does not enforce key security";
  Disks disks = MakeDisks(SetupExePath(), 3, true);
  Installer run{Launch(disks.Setup)};
  ASSERT_TRUE(PassDestination(run.Setup.Pid, Dest));
  ASSERT_TRUE(PassLicence(run.Setup.Pid));
  ASSERT_TRUE(PassGroup(run.Setup.Pid));
  EXPECT_NE(AnswerProductBox(run.Setup.Pid, IDOK).find("could not be registered for removal"),
            std::string::npos);
  EXPECT_EQ(AnswerProductBox(run.Setup.Pid, IDNO), FinalQuestion);
  DWORD code = 0;
  ASSERT_TRUE(WaitExit(run.Setup, 10000, &code));
  EXPECT_EQ(code, 4u) << "no entry: a failure while installing, " << DescribeExitCode(code);
  EXPECT_TRUE(PathIsFile(Dest + "\\Pelworth.Exe"));
  EXPECT_TRUE(PathIsFile(Dest + "\\UnInstal.Exe"));
  bool found = true;
  RegString(HKEY_LOCAL_MACHINE, UninstallEntry, "UnInstallString", &found);
  EXPECT_FALSE(found);
}

// A record that cannot be written (a folder of its name is in the way) is reported as the
// record's failure, with the system's reason, not as the registry's.
TEST_F(Sequence, ARecordThatCannotBeWrittenIsReportedAsSuch) {
  ASSERT_TRUE(CreateDirectoryA(Dest.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((Dest + "\\UnInstal.Rec").c_str(), nullptr));
  Disks disks = MakeDisks(SetupExePath(), 3, true);
  Installer run{Launch(disks.Setup)};
  ASSERT_TRUE(PassDestination(run.Setup.Pid, Dest));
  ASSERT_TRUE(PassLicence(run.Setup.Pid));
  ASSERT_TRUE(PassGroup(run.Setup.Pid));
  const std::string told = AnswerProductBox(run.Setup.Pid, IDOK);
  EXPECT_NE(told.find("its install record " + Upper(Dest) + "\\UnInstal.Rec could not be written:\r\n"
                      "access to it is denied."),
            std::string::npos) << told;
  EXPECT_EQ(told.find("registry"), std::string::npos) << told;
  EXPECT_EQ(AnswerProductBox(run.Setup.Pid, IDNO), FinalQuestion);
  DWORD code = 0;
  ASSERT_TRUE(WaitExit(run.Setup, 10000, &code));
  EXPECT_EQ(code, 4u) << DescribeExitCode(code);
  EXPECT_TRUE(PathIsFile(Dest + "\\Pelworth.Exe"));
}

TEST_F(Sequence, CancelInTheGroupDialogSkipsOnlyTheShortcut) {
  Disks disks = MakeDisks(SetupExePath(), 3, true);
  Installer run{Launch(disks.Setup)};
  ASSERT_TRUE(PassDestination(run.Setup.Pid, Dest));
  ASSERT_TRUE(PassLicence(run.Setup.Pid));
  HWND group = WaitWindow("Program Group", 60000, run.Setup.Pid);
  ASSERT_NE(group, nullptr);
  ClickItem(group, IDCANCEL);
  EXPECT_EQ(AnswerProductBox(run.Setup.Pid, IDNO), FinalQuestion);
  DWORD code = 1;
  ASSERT_TRUE(WaitExit(run.Setup, 10000, &code));
  EXPECT_EQ(code, 0u) << DescribeExitCode(code);
  EXPECT_FALSE(PathIsFile(Programs + "\\Marrowgate.LNK"));
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, UninstallEntry, "DisplayName"), "Marrowgate");
  EXPECT_TRUE(PathIsFile(Dest + "\\Pelworth.Exe"));
}

// What the sequence does when a template is missing from the program's resources.
struct MissingTemplateCase {
  const char* TemplateName;
  const char* Expected;  // "ends", "skipped" or "aborts"
  DWORD ExitCode;        // 1 for a damaged program, 4 once the files were written
};

void PrintTo(const MissingTemplateCase& c, std::ostream* os) { *os << c.TemplateName; }

class MissingTemplate : public Sequence,
                        public ::testing::WithParamInterface<MissingTemplateCase> {};

TEST_P(MissingTemplate, FollowsTheStageTable) {
  const MissingTemplateCase& c = GetParam();
  std::string program = Dir + "\\setup.exe";
  ASSERT_TRUE(CopySetupWithoutTemplate(program, c.TemplateName));
  Disks disks = MakeDisks(program, 3, true);
  CreateDirectoryA(Dest.c_str(), nullptr);
  Installer run{Launch(disks.Setup)};
  DWORD pid = run.Setup.Pid;
  std::string expected = c.Expected;

  DWORD code = 99;
  if (expected == "ends") {
    EXPECT_TRUE(WaitExit(run.Setup, 15000, &code)) << "the installer should end at once";
    EXPECT_EQ(code, c.ExitCode) << DescribeExitCode(code);
    EXPECT_EQ(WaitWindow(ProductCaption, 500, pid), nullptr);
    return;
  }
  ASSERT_TRUE(PassDestination(pid, Dest));
  if (expected == "skipped") {
    // Straight on to the work stages and the Group dialog, without the licence.
    ASSERT_TRUE(PassGroup(pid));
    EXPECT_EQ(AnswerProductBox(pid, IDNO), FinalQuestion);
  } else {
    ASSERT_TRUE(PassLicence(pid));
    EXPECT_EQ(AnswerProductBox(pid, IDOK), Terminated);
    // The staging file and the container are gone, whatever stage the run reached.
    EXPECT_FALSE(PathIsFile(Dest + "\\Pelworth._HV"));
    EXPECT_FALSE(PathIsFile(Dest + "\\Pelworth.Exe"));
  }
  EXPECT_TRUE(WaitExit(run.Setup, 10000, &code));
  EXPECT_EQ(code, c.ExitCode) << DescribeExitCode(code);
}

const MissingTemplateCase Missing[] = {
    {"MAIN", "ends", 1},       {"LICENSE", "skipped", 0}, {"IPROGRESS", "aborts", 1},
    {"PROGRESS", "aborts", 1}, {"GROUP", "aborts", 4},
};

INSTANTIATE_TEST_SUITE_P(Templates, MissingTemplate, ::testing::ValuesIn(Missing),
                         [](const auto& info) { return std::string(info.param.TemplateName); });

TEST_F(Sequence, AbortAtTheLicenceSparesFilesThisRunDidNotWrite) {
  Disks disks = MakeDisks(SetupExePath(), 3, true);
  CreateDirectoryA(Dest.c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(Dest + "\\Pelworth.Exe", "an earlier installation"));
  ASSERT_TRUE(WriteBytes(Dest + "\\Pelworth._HV", "an earlier archive"));
  Installer run{Launch(disks.Setup)};
  ASSERT_TRUE(PassDestination(run.Setup.Pid, Dest));
  ASSERT_TRUE(LeaveAt("License Agreement", run.Setup));
  std::string bytes;
  ASSERT_TRUE(ReadBytes(Dest + "\\Pelworth.Exe", &bytes));
  EXPECT_EQ(bytes, "an earlier installation");
  ASSERT_TRUE(ReadBytes(Dest + "\\Pelworth._HV", &bytes));
  EXPECT_EQ(bytes, "an earlier archive");
}

TEST_F(Sequence, CancelInTheDestinationDialogSparesTheInstallersOwnDirectory) {
  Disks disks = MakeDisks(SetupExePath(), 3, true);
  // After a cancel here the destination is the installer's own directory.
  ASSERT_TRUE(WriteBytes(disks.Disk1 + "\\Pelworth.Exe", "not ours"));
  Installer run{Launch(disks.Setup)};
  ASSERT_TRUE(LeaveAt("Destination Directory", run.Setup));
  EXPECT_TRUE(PathIsFile(disks.Disk1 + "\\Pelworth.Exe"));
  EXPECT_TRUE(PathIsFile(disks.Volumes[0]));
}

TEST_F(Sequence, CancelAtADiskPromptDeletesTheStagingFileOnly) {
  Disks disks = MakeDisks(SetupExePath(), 3, false);
  CreateDirectoryA(Dest.c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(Dest + "\\Pelworth.Exe", "an earlier installation"));
  Installer run{Launch(disks.Setup)};
  ASSERT_TRUE(PassDestination(run.Setup.Pid, Dest));
  ASSERT_TRUE(PassLicence(run.Setup.Pid));
  EXPECT_EQ(AnswerProductBox(run.Setup.Pid, IDCANCEL), "Please Insert Disk number 2");
  EXPECT_EQ(AnswerProductBox(run.Setup.Pid, IDOK), Terminated);
  DWORD code = 0;
  ASSERT_TRUE(WaitExit(run.Setup, 10000, &code));
  EXPECT_EQ(code, 5u) << "the staging file was written: " << DescribeExitCode(code);
  EXPECT_FALSE(PathIsFile(Dest + "\\Pelworth._HV"));
  std::string bytes;
  ASSERT_TRUE(ReadBytes(Dest + "\\Pelworth.Exe", &bytes));
  EXPECT_EQ(bytes, "an earlier installation");
}

}  // namespace
