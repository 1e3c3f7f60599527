// A reinstall over a working installation that does not finish leaves that installation as it
// was: byte for byte, with its time stamps, its help book below Windows, its uninstaller that
// still removes it. The reinstall is given up while the archive is decoded, fails on a file
// that another program holds, or is killed outright; what a killed run kept aside is put back
// by the next run into the folder, or by the uninstaller.
#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/stage_helpers.h"
#include "driver/user_helpers.h"

namespace {

constexpr int RunMs = 300000;
constexpr char KeptFolder[] = "UnInstal.Kpt";

struct FileState {
  std::string Bytes;
  FILETIME Written;
};

// Every file in folder (not below it), and the help book: their bytes and last-write times.
std::map<std::string, FileState> Snapshot(const std::string& folder, const std::string& book) {
  std::map<std::string, FileState> files;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  std::vector<std::string> paths = {book};
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        paths.push_back(folder + "\\" + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  for (const std::string& path : paths) {
    FileState state = {};
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!ReadBytes(path, &state.Bytes) ||
        !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
      continue;
    state.Written = data.ftLastWriteTime;
    files[path] = state;
  }
  return files;
}

void ExpectSame(const std::map<std::string, FileState>& before,
                const std::map<std::string, FileState>& after) {
  for (const auto& file : before) {
    const auto now = after.find(file.first);
    if (now == after.end()) {
      ADD_FAILURE() << file.first << " is gone";
      continue;
    }
    EXPECT_TRUE(now->second.Bytes == file.second.Bytes) << file.first << " has other bytes";
    EXPECT_EQ(CompareFileTime(&now->second.Written, &file.second.Written), 0)
        << file.first << " was written again";
  }
  for (const auto& file : after)
    EXPECT_NE(before.count(file.first), 0u) << file.first << " is new";
}

enum class Ending { CancelDuringTheDecode, FailOnAHeldFile, KillThenRunSetupAgain, KillThenUninstall };

struct EndingCase {
  const char* Label;
  Ending How;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.Label; }

const EndingCase EndingCases[] = {
    {"CancelledWhileTheArchiveIsDecoded", Ending::CancelDuringTheDecode},
    {"FailedByAProductDllThatAnotherProgramHolds", Ending::FailOnAHeldFile},
    {"KilledAndTheNextSetupIntoTheFolderPutsBack", Ending::KillThenRunSetupAgain},
    {"KilledAndTheUninstallerPutsBack", Ending::KillThenUninstall},
};

class Rollback : public Acceptance, public ::testing::WithParamInterface<EndingCase> {
 protected:
  void SetUp() override {
    Acceptance::SetUp();
    Book = WindowsDirectory() + "\\Help\\Marrowgt.hlp";
    const PackedProduct& sample = Sample();
    ASSERT_FALSE(sample.DisksDir.empty());
    // Every disk in the drive, as on one large medium: no prompts.
    for (int disk = 1; disk <= 3; ++disk)
      ASSERT_TRUE(InsertDisk(sample.DisksDir + "\\disk" + std::to_string(disk), Drive));
  }

  // Runs setup.exe silently into Dest to its end, with more switches; gives its exit code.
  DWORD InstallSilently(const std::string& more = "") {
    Setup = Launch(Drive + "\\setup.exe", "/VERYSILENT /DIR=\"" + Dest + "\" " + more, Drive,
                   false);
    EXPECT_NE(Setup.Handle, nullptr);
    DWORD code = 99;
    EXPECT_TRUE(WaitExit(Setup, RunMs, &code));
    EndProcess(Setup);
    return code;
  }

  // Starts setup.exe into Dest and clicks Cancel while the archive is decoded: gives the exit
  // question, which holds the run in the middle of the decode.
  HWND CancelDuringDecode() {
    LaunchSetup();
    PassDestinationAndLicence(false);
    HWND dialog = WaitWindowWithText("Please Stand By...", UnpackLabel, 120000, Setup.Pid);
    EXPECT_NE(dialog, nullptr) << "no decode";
    if (dialog == nullptr) return nullptr;
    PostCancelClick(dialog);
    HWND question = Await("Exit Marrowgate", 20000);
    EXPECT_NE(question, nullptr) << "Cancel did not ask to exit";
    EXPECT_TRUE(IsWindow(dialog)) << "the decode was over before the question came";
    return question;
  }

  std::string Book;
};

TEST_P(Rollback, LeavesTheEarlierInstallationExactAndRemovable) {
  ASSERT_EQ(InstallSilently(), 0u);
  const auto installed = Snapshot(Dest, Book);
  ASSERT_GT(installed.size(), 8u);
  Sleep(2100);  // a file written again now has another time stamp, even on FAT

  switch (GetParam().How) {
    case Ending::CancelDuringTheDecode: {
      HWND question = CancelDuringDecode();
      ASSERT_NE(question, nullptr);
      ASSERT_TRUE(PressUntilGone(question, VK_RETURN));
      ExpectTerminated(5);
      break;
    }
    case Ending::FailOnAHeldFile: {
      // Held as a program that uses the DLL holds it: read, shared for reading only. The help
      // book and FILE_ID.DIZ come before it and have been replaced by then.
      const std::string dll = Dest + "\\Pelcore.dll";
      HANDLE held = CreateFileA(dll.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
      const std::string log = Dir + "\\setup.log";
      EXPECT_EQ(InstallSilently("/LOG=\"" + log + "\""), 4u);
      CloseHandle(held);
      // The failure is in the log once, with Windows' error code.
      std::string text;
      ASSERT_TRUE(ReadBytes(log, &text));
      const std::string failure = "Setup cannot create " + Upper(Dest) + "\\Pelcore.dll";
      const size_t at = text.find(failure);
      ASSERT_NE(at, std::string::npos) << text;
      EXPECT_EQ(text.find(failure, at + 1), std::string::npos) << "logged twice:\n" << text;
      EXPECT_NE(text.find("Windows error 32", at), std::string::npos) << text;
      break;
    }
    case Ending::KillThenRunSetupAgain:
    case Ending::KillThenUninstall: {
      ASSERT_NE(CancelDuringDecode(), nullptr);
      ASSERT_TRUE(TerminateProcess(Setup.Handle, 9));
      ASSERT_TRUE(WaitExit(Setup, 10000));
      EndProcess(Setup);
      ASSERT_TRUE(PathIsDir(Dest + "\\" + KeptFolder)) << "nothing was kept aside";
      if (GetParam().How == Ending::KillThenUninstall) {
        EXPECT_EQ(UninstallFrom(Dest), 0);
        EXPECT_FALSE(PathIsDir(Dest)) << "the installation was not removed whole";
        EXPECT_FALSE(PathIsFile(Book));
        return;
      }
      // The next run puts back once the destination is accepted; the user then leaves it.
      LaunchSetup();
      HWND licence = PassDestination();
      ASSERT_NE(licence, nullptr);
      PressKey(licence, VK_ESCAPE);
      HWND question = Await("Exit Marrowgate", 10000);
      ASSERT_NE(question, nullptr);
      ASSERT_TRUE(PressUntilGone(question, VK_RETURN));
      ExpectTerminated(2);
      break;
    }
  }
  ExpectSame(installed, Snapshot(Dest, Book));
  EXPECT_FALSE(PathIsDir(Dest + "\\" + KeptFolder)) << "what was kept aside is still there";
  EXPECT_EQ(UninstallFrom(Dest), 0);
  EXPECT_FALSE(PathIsDir(Dest)) << "the earlier uninstaller did not remove its installation";
  EXPECT_FALSE(PathIsFile(Book));
}

INSTANTIATE_TEST_SUITE_P(Reinstalls, Rollback, ::testing::ValuesIn(EndingCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// A reinstall that finishes lets the kept files go: nothing is left aside.
TEST_F(Acceptance, ACompletedReinstallKeepsNothingAside) {
  const PackedProduct& sample = Sample();
  ASSERT_FALSE(sample.DisksDir.empty());
  for (int disk = 1; disk <= 3; ++disk)
    ASSERT_TRUE(InsertDisk(sample.DisksDir + "\\disk" + std::to_string(disk), Drive));
  for (int run = 0; run < 2; ++run) {
    Setup = Launch(Drive + "\\setup.exe", "/VERYSILENT /DIR=\"" + Dest + "\"", Drive, false);
    DWORD code = 99;
    ASSERT_TRUE(WaitExit(Setup, RunMs, &code));
    EndProcess(Setup);
    EXPECT_EQ(code, 0u) << "run " << run;
    EXPECT_FALSE(PathIsDir(Dest + "\\" + KeptFolder)) << "run " << run;
  }
  ExpectProductInDestination(sample);
}

}  // namespace
