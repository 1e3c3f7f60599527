// setup.exe as a deployment tool runs it: with switches. /VERYSILENT installs with no window at
// all and writes a log that names every file and registry value written; /SILENT shows the
// backdrop and the work dialogs and asks nothing unless someone clicks Cancel; a missing or
// damaged disk ends a silent run with its exit code instead of a question; a command line that
// is not understood ends the run with exit code 1 and says why, in a box or, when boxes are
// suppressed, in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/sample_helpers.h"
#include "driver/stage_helpers.h"
#include "driver/user_helpers.h"

namespace {

constexpr int RunMs = 300000;  // an installation under Wine takes seconds; a hang shows

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// text with every field ("{log}") in it replaced by with.
std::string Fill(std::string text, const char* field, const std::string& with) {
  for (size_t at = text.find(field); at != std::string::npos; at = text.find(field))
    text.replace(at, std::string(field).size(), with);
  return text;
}

// A case's name in the test's name: its label.
template <class Case>
std::string LabelOf(const ::testing::TestParamInfo<Case>& info) {
  return info.param.Label;
}

class Switches : public Acceptance {
 protected:
  // Every volume of the sample in the drive, as on one large medium: no disk is asked for.
  void PutAllDisksInTheDrive() {
    const PackedProduct& sample = Sample();
    ASSERT_FALSE(sample.DisksDir.empty());
    for (int disk = 1; disk <= 3; ++disk)
      ASSERT_TRUE(InsertDisk(sample.DisksDir + "\\disk" + std::to_string(disk), Drive));
  }
  // Starts setup.exe from the drive and watches it from its first moment: a silent run does
  // not wait for input.
  void Run(const std::string& args) {
    Setup = Launch(Drive + "\\setup.exe", args, Drive, false);
    ASSERT_NE(Setup.Handle, nullptr) << "Windows error " << GetLastError() << " for " << args;
  }
  // The log, in lower case: the installer writes the destination as the dialog's edit would.
  std::string Log() const {
    std::string bytes;
    EXPECT_TRUE(ReadBytes(LogPath(), &bytes)) << LogPath() << " was not written";
    return Lower(bytes);
  }
  std::string LogPath() const { return Dir + "\\setup.log"; }
  // Every product file byte for byte in its place, the help book below the Windows directory.
  void ExpectProductInstalled(const std::string& dest) {
    const PackedProduct& sample = Sample();
    for (const std::string& name : sample.Names) {
      SCOPED_TRACE(name);
      std::string want, got;
      ASSERT_TRUE(ReadBytes(sample.ProductDir + "\\" + name, &want));
      ASSERT_TRUE(ReadBytes(PlacedPath(dest, name), &got)) << PlacedPath(dest, name);
      EXPECT_TRUE(InstalledAsPacked(name, got, want)) << name << " differs";
    }
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, UninstallEntry, "DisplayName"), "Marrowgate");
  }
  // Watches setup.exe until it ends by itself within timeoutMs, which a run that waits for a
  // person does not, and checks its exit code; *windows gets the captions its windows showed.
  void WatchToTheEnd(DWORD exitCode, std::vector<std::string>* windows, int timeoutMs = RunMs) {
    DWORD code = 99;
    bool ended = false;
    *windows = CaptionsUntilExit(Setup, timeoutMs, &code, &ended);
    ASSERT_TRUE(ended) << "setup.exe did not end: it waits for someone";
    EXPECT_EQ(code, exitCode) << DescribeExitCode(code);
  }
  static std::string PlacedPath(const std::string& dest, const std::string& name) {
    return IsHelpBook(name) ? WindowsDirectory() + "\\Help\\" + name : dest + "\\" + name;
  }
};

TEST_F(Switches, VerySilentInstallsWithNoWindowAndLogsEveryFileAndValue) {
  PutAllDisksInTheDrive();
  const std::string parent = Dir + "\\Apps Folder";  // a blank, which the quotes keep together
  ASSERT_TRUE(CreateDirectoryA(parent.c_str(), nullptr));
  const std::string dest = parent + "\\MG";
  // An older, longer log of the same name: the run's log replaces it whole.
  ASSERT_TRUE(WriteBytes(LogPath(), std::string(200000, '#') + "old tail\r\n"));
  ASSERT_NO_FATAL_FAILURE(Run("/VERYSILENT /DIR=\"" + dest + "\" /LOG=\"" + LogPath() + "\""));
  std::vector<std::string> windows;
  ASSERT_NO_FATAL_FAILURE(WatchToTheEnd(0, &windows));
  EXPECT_EQ(windows, std::vector<std::string>()) << "windows showed";
  ExpectProductInstalled(dest);
  EXPECT_TRUE(PathIsFile(Programs + "\\Marrowgate.LNK")) << "the shortcut";

  const std::string log = Log();
  const PackedProduct& sample = Sample();
  std::vector<std::string> written = {Upper(dest) + "\\Pelworth._HV",
                                      Programs + "\\Marrowgate.LNK"};
  for (const std::string& name : sample.Names) written.push_back(PlacedPath(Upper(dest), name));
  for (const std::string& path : written) {
    SCOPED_TRACE(path);
    std::string bytes;
    const bool kept = ReadBytes(path, &bytes);  // the staging file is gone by now
    const std::string line =
        Lower("File written: " + path + (kept ? " (" + std::to_string(bytes.size()) + " bytes)"
                                              : " ("));
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  const std::string entry = Lower(std::string("Registry value written: HKEY_LOCAL_MACHINE\\") +
                                  UninstallEntry + ", ");
  for (const std::string& value :
       {std::string("DisplayName = Marrowgate"),
        "UnInstallString = \"" + Upper(dest) + "\\UnInstal.Exe\"", std::string("NoModify = 1")})
    EXPECT_NE(log.find(entry + Lower(value)), std::string::npos) << value;
  EXPECT_EQ(log.find("old tail"), std::string::npos) << "the old log's tail survived";
  EXPECT_EQ(log.find('#'), std::string::npos) << "the old log's bytes survived";
  EXPECT_NE(log.find(Lower("Destination: " + Upper(dest) + " (created)\r\n")), std::string::npos)
      << "the destination, created by the run";
  for (int disk = 1; disk <= 3; ++disk) {
    const std::string volume = Drive + "\\Pelworth.00" + std::to_string(disk);
    std::string bytes;
    ASSERT_TRUE(ReadBytes(volume, &bytes)) << volume;
    const std::string line =
        Lower("Volume copied: " + volume + " (" + std::to_string(bytes.size()) + " bytes)");
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  for (const char* line : {"stage started: copying the installation disks",
                           "stage ended: unpacking the files, result 1",
                           "licence agreement accepted", "setup ended with exit code 0\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(Switches, SilentShowsTheBackdropAndTheWorkDialogsAndAsksNothing) {
  PutAllDisksInTheDrive();
  ASSERT_NO_FATAL_FAILURE(Run("/silent /DIR=\"" + Dest + "\""));
  std::vector<std::string> windows;
  ASSERT_NO_FATAL_FAILURE(WatchToTheEnd(0, &windows));
  EXPECT_TRUE(Contains(windows, "Installation")) << "the backdrop; seen: " << windows.size();
  EXPECT_TRUE(Contains(windows, "Please Stand By...")) << "a work dialog";
  for (const char* question :
       {"Destination Directory", "License Agreement", "Program Group", ProductCaption})
    EXPECT_FALSE(Contains(windows, question)) << question;
  ExpectProductInstalled(Dest);
  EXPECT_TRUE(PathIsFile(Programs + "\\Marrowgate.LNK"));
  EXPECT_EQ(WaitProductWindow(2000), nullptr) << "the product was started";
}

TEST_F(Switches, DirIsTheDestinationDialogsProposalWhenInteractive) {
  const PackedProduct& sample = Sample();
  ASSERT_FALSE(sample.DisksDir.empty());
  ASSERT_TRUE(InsertDisk(sample.DisksDir + "\\disk1", Drive));
  ASSERT_NO_FATAL_FAILURE(Run("/DIR=\"" + Dest + "\""));
  HWND destination = Await("Destination Directory");
  ASSERT_NE(destination, nullptr);
  EXPECT_EQ(ItemText(destination, 104), Upper(Dest));
}

// The shortcut as /GROUP and /NOICONS ask for it.
struct ShortcutCase {
  const char* Label;
  const char* Args;
  const char* Shortcut;  // its name in the programs folder; nullptr: none at all
};
void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.Label; }

const ShortcutCase ShortcutCases[] = {
    {"Group", "/GROUP=\"Games and Tools\"", "Games and Tools.LNK"},
    {"NoIcons", "/NOICONS", nullptr},
};

class SilentShortcut : public Switches, public ::testing::WithParamInterface<ShortcutCase> {};

INSTANTIATE_TEST_SUITE_P(Switches, SilentShortcut, ::testing::ValuesIn(ShortcutCases),
                         LabelOf<ShortcutCase>);

TEST_P(SilentShortcut, MakesTheShortcutAsAskedOrNone) {
  PutAllDisksInTheDrive();
  ASSERT_NO_FATAL_FAILURE(
      Run(std::string("/VERYSILENT /DIR=\"") + Dest + "\" " + GetParam().Args));
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(Setup, RunMs, &code));
  EXPECT_EQ(code, 0u) << DescribeExitCode(code);
  ExpectProductInstalled(Dest);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((Programs + "\\*.LNK").c_str(), &found);
  const bool any = search != INVALID_HANDLE_VALUE;
  if (any) FindClose(search);
  if (GetParam().Shortcut == nullptr) {
    EXPECT_FALSE(any) << found.cFileName;
  } else {
    EXPECT_TRUE(PathIsFile(Programs + "\\" + GetParam().Shortcut));
  }
}

// A silent run with disk 2 elsewhere, or damaged: no prompt and no Retry question, exit code 4,
// the log names the volume with Windows' error, and nothing of the run is left. With /SILENT
// /SUPPRESSMSGBOXES the backdrop shows, no box.
struct SilentDiskCase {
  const char* Label;
  const char* Mode;
  bool Damaged;          // disk 2 in the drive with one byte changed; else not there at all
  const char* LogLine;   // the volume's line: the message, then Windows' error code
};
void PrintTo(const SilentDiskCase& c, std::ostream* os) { *os << c.Label; }

const SilentDiskCase SilentDiskCases[] = {
    {"MissingVerySilent", "/VERYSILENT", false,
     "Setup cannot find {drive}\\Pelworth.002: the file is missing. (Windows error 2)"},
    {"MissingSilentWithoutBoxes", "/SILENT /SUPPRESSMSGBOXES", false,
     "Setup cannot find {drive}\\Pelworth.002: the file is missing. (Windows error 2)"},
    {"DamagedVerySilent", "/VERYSILENT", true,
     "Setup cannot read {drive}\\Pelworth.002: the disk is damaged. (Windows error 23)"},
};

class SilentBadDisk : public Switches, public ::testing::WithParamInterface<SilentDiskCase> {};

INSTANTIATE_TEST_SUITE_P(Switches, SilentBadDisk, ::testing::ValuesIn(SilentDiskCases),
                         LabelOf<SilentDiskCase>);

TEST_P(SilentBadDisk, EndsWithCodeFourAndNamesTheVolume) {
  const PackedProduct& sample = Sample();
  ASSERT_FALSE(sample.DisksDir.empty());
  ASSERT_TRUE(InsertDisk(sample.DisksDir + "\\disk1", Drive));
  if (GetParam().Damaged) {
    for (int disk = 2; disk <= 3; ++disk)
      ASSERT_TRUE(InsertDisk(sample.DisksDir + "\\disk" + std::to_string(disk), Drive));
    std::string bytes;
    ASSERT_TRUE(ReadBytes(Drive + "\\Pelworth.002", &bytes));
    bytes[bytes.size() / 2] ^= 0x5A;
    ASSERT_TRUE(WriteBytes(Drive + "\\Pelworth.002", bytes));
  }
  ASSERT_NO_FATAL_FAILURE(Run(std::string(GetParam().Mode) + " /DIR=\"" + Dest + "\" /LOG=\"" +
                              LogPath() + "\""));
  std::vector<std::string> windows;
  ASSERT_NO_FATAL_FAILURE(WatchToTheEnd(4, &windows));
  EXPECT_FALSE(Contains(windows, ProductCaption)) << "a message box showed";
  const std::string line = Lower(Fill(GetParam().LogLine, "{drive}", Drive));
  const std::string log = Log();
  EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  ExpectNothingLeft();
}

// Someone clicks Cancel in a /SILENT work dialog: the exit question comes (with /SUPPRESSMSGBOXES
// it counts as Yes without a box), the run ends cancelled with exit code 5, nothing left.
struct SilentCancelCase {
  const char* Label;
  const char* Mode;
  bool Boxes;  // the exit question and the termination message show
};
void PrintTo(const SilentCancelCase& c, std::ostream* os) { *os << c.Label; }

const SilentCancelCase SilentCancelCases[] = {
    {"Silent", "/SILENT", true},
    {"SilentWithoutBoxes", "/SILENT /SUPPRESSMSGBOXES", false},
};

class SilentCancel : public Switches, public ::testing::WithParamInterface<SilentCancelCase> {};

INSTANTIATE_TEST_SUITE_P(Switches, SilentCancel, ::testing::ValuesIn(SilentCancelCases),
                         LabelOf<SilentCancelCase>);

TEST_P(SilentCancel, AsksOnlyWhenBoxesShowAndEndsCancelled) {
  // A product of 24 MB that does not compress gives the copy time enough to be cancelled.
  const PackedProduct& product = Pack(NoisyProduct(24000000));
  ASSERT_FALSE(product.DisksDir.empty());
  for (int disk = 1; disk <= 3; ++disk)
    ASSERT_TRUE(InsertDisk(product.DisksDir + "\\disk" + std::to_string(disk), Drive));
  ASSERT_NO_FATAL_FAILURE(Run(std::string(GetParam().Mode) + " /DIR=\"" + Dest + "\""));
  HWND dialog = WaitWindowWithText("Please Stand By...", CopyLabel, 120000, Setup.Pid);
  ASSERT_NE(dialog, nullptr) << "no copy dialog";
  PostCancelClick(dialog);
  if (GetParam().Boxes) {
    HWND question = Await("Exit Marrowgate", 20000);
    ASSERT_NE(question, nullptr) << "Cancel did not ask to exit";
    ASSERT_TRUE(PressUntilGone(question, VK_RETURN));
    ExpectTerminated(5);
  } else {
    std::vector<std::string> windows;
    ASSERT_NO_FATAL_FAILURE(WatchToTheEnd(5, &windows));
    EXPECT_FALSE(Contains(windows, "Exit Marrowgate"));
    EXPECT_FALSE(Contains(windows, ProductCaption));
  }
  ExpectNothingLeft();
}

// Command lines that cannot be run: a box naming the fault (exit code 1), or with boxes
// suppressed the log line alone. Nothing is installed.
struct BadLineCase {
  const char* Label;
  const char* Args;  // {log} and {dest} stand for the test's paths
  const char* Box;   // how the box's text begins; nullptr: no box, the log says it
  const char* LogLine;  // what the log holds, in lower case; nullptr: no log asked for
};
void PrintTo(const BadLineCase& c, std::ostream* os) { *os << c.Label; }

const BadLineCase BadLines[] = {
    {"UnknownSwitch", "/FOO", "Unknown switch: /FOO\r\n\r\nSetup understands these switches:",
     nullptr},
    {"StrayArgument", "/SILENT extra", "Unknown argument: \"extra\"", nullptr},
    {"UnknownSwitchSilent", "/VERYSILENT /FOO /LOG=\"{log}\"", nullptr,
     "message \"marrowgate\": unknown switch: /foo"},
    {"RelativeDir", "/VERYSILENT /DIR=\"relative\\path\" /LOG=\"{log}\"", nullptr,
     "setup cannot install marrowgate into \"relative\\path\""},
    {"DriveRelativeDir", "/VERYSILENT /DIR=C:logs /LOG=\"{log}\"", nullptr,
     "setup cannot install marrowgate into \"c:logs\": c:logs is not a whole path"},
    {"DirWithoutDrive", "/VERYSILENT /DIR=\\MG /LOG=\"{log}\"", nullptr,
     "the folder \\mg names no drive"},
    {"BadGroup", "/GROUP=\"a|b\" /DIR=\"{dest}\"",
     "The group name \"a|b\" cannot name a shortcut", nullptr},
    {"DeviceGroup", "/GROUP=NUL /DIR=\"{dest}\"",
     "The group name \"NUL\" cannot name a shortcut: the name is that of a Windows device",
     nullptr},
    {"DirWithoutValue", "/SILENT /DIR", "/DIR needs a value", nullptr},
    {"DirWithAnEmptyValue", "/DIR=\"\"", "/DIR needs a value", nullptr},
    {"Help", "/?", "Setup understands these switches:\r\n\r\n/SILENT\t", nullptr},
    {"LogNotCreated", "/LOG=\"{dest}\\no\\such\\folder.log\"", "Setup cannot create the log",
     nullptr},
};

class BadCommandLine : public Switches, public ::testing::WithParamInterface<BadLineCase> {};

INSTANTIATE_TEST_SUITE_P(Switches, BadCommandLine, ::testing::ValuesIn(BadLines),
                         LabelOf<BadLineCase>);


TEST_P(BadCommandLine, EndsWithCodeOneAndSaysWhy) {
  const PackedProduct& sample = Sample();
  ASSERT_FALSE(sample.DisksDir.empty());
  ASSERT_TRUE(InsertDisk(sample.DisksDir + "\\disk1", Drive));
  // An empty folder that a drive-relative "C:logs" names once the Windows directory is current.
  const std::string windowsLogs = WindowsDirectory() + "\\logs";
  CreateDirectoryA(windowsLogs.c_str(), nullptr);
  ASSERT_TRUE(PathIsDir(windowsLogs));
  ASSERT_NO_FATAL_FAILURE(Run(Fill(Fill(GetParam().Args, "{log}", LogPath()), "{dest}", Dest)));
  if (GetParam().Box != nullptr) {
    const std::string text = AnswerProductBox(VK_RETURN, 60000);
    EXPECT_EQ(text.compare(0, std::string(GetParam().Box).size(), GetParam().Box), 0) << text;
  }
  std::vector<std::string> windows;
  ASSERT_NO_FATAL_FAILURE(WatchToTheEnd(1, &windows, 60000));
  EXPECT_EQ(windows, std::vector<std::string>()) << "windows after the box";
  if (GetParam().LogLine != nullptr) {
    const std::string log = Log();
    EXPECT_NE(log.find(GetParam().LogLine), std::string::npos) << log;
    EXPECT_NE(log.find("setup ended with exit code 1"), std::string::npos) << log;
  }
  EXPECT_FALSE(PathIsDir(Dest)) << "the destination was made";
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
  EXPECT_TRUE(PathIsDir(windowsLogs)) << "a folder the run did not create was removed";
  EXPECT_FALSE(PathIsDir("C:\\LOGS")) << "a folder of the refused destination is left";
}

}  // namespace
