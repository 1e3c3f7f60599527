// Bad input met by the real installer: a damaged file list in setup.exe, a damaged volume (with
// and without the volume sums), a missing first volume, a destination disk that fills up after
// the destination was accepted. Each gives a message captioned "Marrowgate" that names the file
// and the problem in plain words, then the termination message (a damaged setup program is
// refused at its start, before anything shows, and ends at once), and leaves nothing of the run
// behind. The exit code tells a damaged setup program (1) from a failure before the run wrote
// anything (3) and one after (4), and a cancel after writing (5); the run's own destination
// folder counts as written. A disk too small from the start is refused at the Destination
// dialog, with the figures.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/stage_helpers.h"
#include "driver/system_helpers.h"
#include "driver/user_helpers.h"
#include "media/trailer_pure.h"
#include "run/profile.h"

namespace {

enum class Spoil {
  TrailerCount,         // the entry count byte set to 0
  TrailerUnpackedSize,  // UnpackedSize made negative
  TrailerNameLength,    // the first entry's name length set to 255
  TrailerNameLetter,    // "Readme.txt" made "Seadme.txt": a name the list's rules accept, which
                        // only the sum over the list tells
                        // (these four the installer finds at its start, before any dialog)
  CutSecondVolume,      // Pelworth.002 cut to half its length
  FlipSecondVolume,     // one byte of Pelworth.002 changed
  CutWithoutSums,       // Pelworth.002 cut, setup.exe as packed before the volume sums
  NoFirstVolume,        // Pelworth.001 missing from the drive
  FullWhileCopying,     // the destination disk cannot hold the staging file
  FullWhileUnpacking,   // it holds the staging file, not the decoded archive
};

// A damaged file list stops the run at its start, before the Destination dialog.
bool RefusedAtStart(Spoil spoil) { return spoil <= Spoil::TrailerNameLetter; }

struct BadInputCase {
  const char* Label;
  Spoil Spoil;
  const char* Names;    // what the message names: a path below {drive} or {dest}, or words
  const char* Problem;  // the problem in the message's words
  bool DestinationThere;  // the destination folder is there before the run
  DWORD ExitCode;
  WORD Key;               // what the user answers the message with: Enter, or Escape for Cancel
};
void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.Label; }

const BadInputCase BadInputs[] = {
    {"DamagedEntryCount", Spoil::TrailerCount, "The setup program is damaged", "no entries",
     false, 1, VK_RETURN},
    {"DamagedUnpackedSize", Spoil::TrailerUnpackedSize, "The setup program is damaged",
     "it must be above 0", false, 1, VK_RETURN},
    {"DamagedNameLength", Spoil::TrailerNameLength, "The setup program is damaged",
     "its name length is 255", true, 1, VK_RETURN},
    {"FlippedLetterInAFileName", Spoil::TrailerNameLetter,
     "the list of files at the end of {drive}\\setup.exe", "do not match the checksum", false, 1,
     VK_RETURN},
    // The volume sums catch a damaged volume at its disk; Cancel there ends the run.
    {"TruncatedSecondVolume", Spoil::CutSecondVolume, "{drive}\\Pelworth.002",
     "Disk number 2 is damaged", true, 5, VK_ESCAPE},
    {"FlippedByteInSecondVolume", Spoil::FlipSecondVolume, "{drive}\\Pelworth.002",
     "Disk number 2 is damaged", false, 5, VK_ESCAPE},
    // Without them the decoder finds the archive short.
    {"TruncatedSecondVolumeWithoutSums", Spoil::CutWithoutSums, "{dest}\\Pelworth._HV",
     "damaged or incomplete", true, 4, VK_RETURN},
    {"MissingFirstVolume", Spoil::NoFirstVolume, "{drive}\\Pelworth.001", "the file is missing",
     false, 4, VK_RETURN},
    {"MissingFirstVolumeIntoAnExistingFolder", Spoil::NoFirstVolume, "{drive}\\Pelworth.001",
     "the file is missing", true, 3, VK_RETURN},
    {"FullDiskWhileCopying", Spoil::FullWhileCopying, "{dest}\\Pelworth._HV",
     "the disk is full", false, 4, VK_RETURN},
    {"FullDiskWhileUnpacking", Spoil::FullWhileUnpacking, "{dest}\\Pelworth.Exe",
     "the disk is full", false, 4, VK_RETURN},
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Takes the volume sums out of a packed setup.exe: the sum block then counts none.
bool StripVolumeSums(const std::string& setupExe) {
  return ChangePackedParts(setupExe, [](PackedParts* parts) {
    const bool there = !parts->Sums.empty();
    parts->Sums.clear();
    return there;
  });
}

// Changes one byte in the middle of a file.
bool FlipByte(const std::string& path) {
  std::string bytes;
  if (!ReadBytes(path, &bytes) || bytes.empty()) return false;
  bytes[bytes.size() / 2] ^= 0x01;
  return WriteBytes(path, bytes);
}

uint64_t DiskBytes(const std::string& dir) {
  ULARGE_INTEGER free = {}, total = {};
  return GetDiskFreeSpaceExA((dir + "\\").c_str(), &free, &total, nullptr) ? total.QuadPart : 0;
}

constexpr uint64_t Page = 4096;  // tmpfs counts its space in whole pages
uint64_t Pages(uint64_t bytes) { return (bytes + Page - 1) / Page; }

// A destination on a small disk of its own.
class SmallDisk : public Acceptance {
 protected:
  void TearDown() override {
    Acceptance::TearDown();  // ends setup.exe first: nothing holds the small disk then
    if (Disk.empty()) return;
    DeleteFileA((Disk + "\\filler").c_str());
    const uint64_t mounted = DiskBytes(Disk);
    // Lazily: Wine may still hold the folder open for a moment after setup.exe has ended, and a
    // plain unmount then fails and leaves the small disk mounted below the prefix.
    RunOnUnixPath("/bin/umount -l", Disk);
    for (int waited = 0; DiskBytes(Disk) == mounted && waited < 5000; waited += 50) Sleep(50);
  }

  // A real filesystem of kib KiB (tmpfs, mounted through Wine's way to Unix commands) at a
  // folder of the test, with the destination on it.
  void DestinationOnSmallDisk(uint64_t kib) {
    Disk = Dir + "\\small";
    CreateDirectoryA(Disk.c_str(), nullptr);
    RunOnUnixPath("/bin/mount -t tmpfs -o size=" + std::to_string(kib) + "k tmpfs", Disk);
    const uint64_t want = kib * 1024;
    for (int waited = 0; DiskBytes(Disk) != want && waited < 5000; waited += 50) Sleep(50);
    ASSERT_EQ(DiskBytes(Disk), want)
        << "no small filesystem mounted at " << Disk << " (mount needs root)";
    Dest = Disk + "\\Marrowgate";
  }

  // Fills the small disk with a file of the test's own until only free bytes are left.
  void FillSmallDisk(uint64_t free) {
    ULARGE_INTEGER available = {};
    ASSERT_TRUE(GetDiskFreeSpaceExA((Disk + "\\").c_str(), &available, nullptr, nullptr));
    ASSERT_GT(available.QuadPart, free);
    ASSERT_TRUE(WriteBytes(Disk + "\\filler",
                           std::string(static_cast<size_t>(available.QuadPart - free), 'f')));
  }

  std::string Disk;
};

class BadInput : public SmallDisk, public ::testing::WithParamInterface<BadInputCase> {
 protected:
  // Spoils the disks in the drive, or the destination, as the case says.
  void Apply(Spoil spoil, const PackedProduct& product) {
    const std::string setupExe = Drive + "\\setup.exe";
    std::string bytes;
    switch (spoil) {
      case Spoil::TrailerCount:
      case Spoil::TrailerUnpackedSize:
      case Spoil::TrailerNameLength:
      case Spoil::TrailerNameLetter: {
        ASSERT_TRUE(ReadBytes(setupExe, &bytes));
        const size_t size = bytes.size() - TrailerSumBytes;  // where the list ends
        const size_t count = static_cast<unsigned char>(bytes[size - 5]);
        const size_t first = size - 5 - 28 * count;  // the first entry's name length
        if (spoil == Spoil::TrailerCount) bytes[size - 5] = '\0';
        if (spoil == Spoil::TrailerUnpackedSize) bytes[size - 1] = '\x80';
        if (spoil == Spoil::TrailerNameLength) bytes[first] = '\xFF';
        if (spoil == Spoil::TrailerNameLetter) {
          ASSERT_EQ(bytes.compare(first + 28, 11, "\x0AReadme.txt"), 0);
          bytes[first + 29] = 'S';  // the second entry: "Seadme.txt"
        }
        ASSERT_TRUE(WriteBytes(setupExe, bytes));
        return;
      }
      case Spoil::CutWithoutSums:
        ASSERT_TRUE(StripVolumeSums(setupExe));
        [[fallthrough]];
      case Spoil::CutSecondVolume:
        ASSERT_TRUE(ReadBytes(Drive + "\\Pelworth.002", &bytes));
        ASSERT_TRUE(WriteBytes(Drive + "\\Pelworth.002", bytes.substr(0, bytes.size() / 2)));
        return;
      case Spoil::FlipSecondVolume:
        ASSERT_TRUE(FlipByte(Drive + "\\Pelworth.002"));
        return;
      case Spoil::NoFirstVolume:
        ASSERT_TRUE(DeleteFileA((Drive + "\\Pelworth.001").c_str()));
        return;
      case Spoil::FullWhileCopying:
      case Spoil::FullWhileUnpacking:
        // Room for the whole installation, so that the Destination dialog accepts it: the disk
        // is filled later (FillAfterTheDestination).
        DestinationOnSmallDisk(Pages(ArchiveBytes(Drive) +
                                     2 * static_cast<uint64_t>(UnpackedBytes(product))) *
                                   Page / 1024 + 64 * Page / 1024);
        return;
    }
  }

  // For a disk that fills up: once the destination is accepted, fills the disk up to one page,
  // or up to room for the staging file and one page more (the decoded archive is far larger).
  void FillAfterTheDestination(Spoil spoil) {
    if (spoil != Spoil::FullWhileCopying && spoil != Spoil::FullWhileUnpacking) return;
    const uint64_t archive = ArchiveBytes(Drive);
    ASSERT_GT(archive, Page) << "the archive fits a disk of one page";
    FillSmallDisk(spoil == Spoil::FullWhileCopying ? Page : (Pages(archive) + 1) * Page);
  }
};

TEST_P(BadInput, SaysWhatIsWrongAndLeavesNothing) {
  const BadInputCase& c = GetParam();
  const PackedProduct& product = Pack(SmallProduct());
  // Every disk in the drive from the start, as on one large medium.
  for (const char* disk : {"\\disk1", "\\disk2", "\\disk3"})
    ASSERT_TRUE(InsertDisk(product.DisksDir + disk, Drive));
  ASSERT_NO_FATAL_FAILURE(Apply(c.Spoil, product));
  if (c.DestinationThere) {
    ASSERT_TRUE(CreateDirectoryA(Dest.c_str(), nullptr));
  }
  LaunchSetup();
  if (!RefusedAtStart(c.Spoil)) {
    HWND licence = PassDestination();
    ASSERT_NE(licence, nullptr);
    ASSERT_NO_FATAL_FAILURE(FillAfterTheDestination(c.Spoil));
    ASSERT_TRUE(PressUntilGone(licence, VK_RETURN)) << "Enter in the licence dialog";
  }

  const std::string text = AnswerProductBox(c.Key);
  const std::string names =
      Replace(Replace(c.Names, "{drive}", Drive), "{dest}", Upper(Dest));
  EXPECT_NE(text.find(names), std::string::npos) << "the message does not name " << names
                                                 << ":\n" << text;
  EXPECT_NE(text.find(c.Problem), std::string::npos) << "the message does not say \""
                                                     << c.Problem << "\":\n" << text;
  if (RefusedAtStart(c.Spoil)) {
    // Nothing was started: no termination message follows.
    DWORD code = 0;
    EXPECT_TRUE(WaitExit(Setup, 30000, &code)) << "setup.exe did not end";
    EXPECT_EQ(code, c.ExitCode) << DescribeExitCode(code);
  } else {
    ExpectTerminated(c.ExitCode);
  }
  ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInput, ::testing::ValuesIn(BadInputs),
                         [](const auto& info) { return std::string(info.param.Label); });

// A destination on a disk too small for the installation is refused at the Destination dialog
// with both figures, before anything is created; the dialog stays open with the entry, and a
// destination with room then passes.
TEST_F(SmallDisk, TooSmallADriveIsRefusedWithTheFigures) {
  const PackedProduct& product = Pack(SmallProduct());
  for (const char* disk : {"\\disk1", "\\disk2", "\\disk3"})
    ASSERT_TRUE(InsertDisk(product.DisksDir + disk, Drive));
  ASSERT_NO_FATAL_FAILURE(DestinationOnSmallDisk(Page / 1024));
  LaunchSetup();
  HWND destination = Await("Destination Directory");
  ASSERT_NE(destination, nullptr);
  SetItemText(destination, 104, Dest);
  PressKey(destination, VK_RETURN);

  const std::string text = AnswerProductBox(VK_RETURN, 30000);
  const std::string head = "Marrowgate needs ";
  const std::string tail = " KB on drive C:, but only 4 KB is free.";
  ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
  ASSERT_GT(text.size(), head.size() + tail.size()) << text;
  ASSERT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  // At least the staging file and the decoded archive together.
  const uint64_t needKb = std::stoull(text.substr(head.size()));
  EXPECT_GE(needKb * 1024, ArchiveBytes(Drive) + static_cast<uint64_t>(UnpackedBytes(product)));
  EXPECT_TRUE(DialogOpen(destination)) << "the dialog did not stay open";
  EXPECT_EQ(ItemText(destination, 104), Upper(Dest));
  EXPECT_FALSE(PathIsDir(Dest)) << "the refused destination was created";

  Dest = Dir + "\\dest";
  SetItemText(destination, 104, Dest);
  ASSERT_TRUE(PressUntilGone(destination, VK_RETURN)) << "Enter in the Destination dialog";
  EXPECT_NE(Await("License Agreement"), nullptr) << "a destination with room was refused";
}

// The user who is told that disk 2 is damaged finds another copy of it, inserts it and chooses
// Retry: the installation goes on from disk 2 and ends whole.
TEST_F(Acceptance, DamagedDiskTwoIsRefusedAtItsDiskAndAnotherCopyInstalls) {
  const PackedProduct& product = Pack(SmallProduct());
  const std::string damaged = Dir + "\\damaged2";
  ASSERT_TRUE(CreateDirectoryA(damaged.c_str(), nullptr));
  ASSERT_TRUE(InsertDisk(product.DisksDir + "\\disk2", damaged));
  ASSERT_TRUE(FlipByte(damaged + "\\Pelworth.002"));
  StartSetup(product);
  PassDestinationAndLicence();

  HWND prompt = Await(ProductCaption);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(MessageBoxText(prompt), "Please Insert Disk number 2");
  ASSERT_TRUE(InsertDisk(damaged, Drive));
  ASSERT_TRUE(PressUntilGone(prompt, VK_RETURN));

  HWND refusal = Await(ProductCaption);
  ASSERT_NE(refusal, nullptr);
  const std::string text = MessageBoxText(refusal);
  EXPECT_NE(text.find("Disk number 2 is damaged: " + Drive + "\\Pelworth.002"), std::string::npos)
      << text;
  ASSERT_TRUE(InsertDisk(product.DisksDir + "\\disk2", Drive));
  ASSERT_TRUE(PressUntilGone(refusal, VK_RETURN)) << "Enter chooses Retry";

  HWND third = Await(ProductCaption);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(MessageBoxText(third), "Please Insert Disk number 3");
  ASSERT_TRUE(InsertDisk(product.DisksDir + "\\disk3", Drive));
  ASSERT_TRUE(PressUntilGone(third, VK_RETURN));
  HWND group = Await("Program Group", 300000);
  ASSERT_NE(group, nullptr) << "the installation did not reach the program group";
  ExpectProductInDestination(product);
}

// A set whose sums name disk 1 only (the block itself sound) and whose disk 2 is damaged: a
// silent run must not let disk 2 in unchecked and end as if it had installed. The setup
// program is refused as damaged, exit code 1, and nothing is left.
TEST_F(Acceptance, VerySilentRefusesSumsThatDoNotCoverEveryDisk) {
  const PackedProduct& product = Pack(SmallProduct());
  for (const char* disk : {"\\disk1", "\\disk2", "\\disk3"})
    ASSERT_TRUE(InsertDisk(product.DisksDir + disk, Drive));
  ASSERT_TRUE(KeepSumsOfFirstVolumes(Drive + "\\setup.exe", 1));
  std::string bytes;
  ASSERT_TRUE(ReadBytes(Drive + "\\Pelworth.002", &bytes));
  bytes.replace(0, 64, 64, '\0');
  ASSERT_TRUE(WriteBytes(Drive + "\\Pelworth.002", bytes));
  const std::string log = Dir + "\\setup.log";
  Setup = Launch(Drive + "\\setup.exe", "/VERYSILENT /DIR=\"" + Dest + "\" /LOG=\"" + log + "\"",
                 Drive, false);
  ASSERT_NE(Setup.Handle, nullptr);
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(Setup, 300000, &code)) << "setup.exe did not end";
  EXPECT_EQ(code, 1u) << DescribeExitCode(code);
  std::string written;
  ASSERT_TRUE(ReadBytes(log, &written));
  EXPECT_NE(written.find("cover 1 of the 3 disks"), std::string::npos) << written;
  ExpectNothingLeft();
}

// A setup program packed before the volume sums installs as it always did.
TEST_F(Acceptance, SetWithoutVolumeSumsStillInstalls) {
  const PackedProduct& product = Pack(SmallProduct());
  ASSERT_TRUE(StripVolumeSums(product.DisksDir + "\\disk1\\setup.exe"));
  StartSetup(product);
  PassDestinationAndLicence();
  ChangeDisksAtPrompts(product);
  HWND group = Await("Program Group", 300000);
  ASSERT_NE(group, nullptr) << "the installation did not reach the program group";
  ExpectProductInDestination(product);
}

}  // namespace
