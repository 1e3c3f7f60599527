// Bad input met by the real installer: a damaged file list in setup.exe, a damaged volume (with
// and without the volume sums), a missing first volume, a destination disk that fills up. Each
// gives a message captioned "Marrowgate" that names the file and the problem in plain words,
// then the termination message, and leaves nothing of the run behind. The exit code tells a
// damaged setup program (1) from a failure before the run wrote anything (3) and one after (4),
// and a cancel after writing (5); the run's own destination folder counts as written.
#include <gtest/gtest.h>

#include <ostream>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/stage_helpers.h"
#include "driver/user_helpers.h"
#include "media/trailer_pure.h"
#include "run/profile.h"

namespace {

enum class Spoil {
  TrailerCount,         // the entry count byte set to 0
  TrailerUnpackedSize,  // UnpackedSize made negative
  TrailerNameLength,    // the first entry's name length set to 255
  CutSecondVolume,      // Pelworth.002 cut to half its length
  FlipSecondVolume,     // one byte of Pelworth.002 changed
  CutWithoutSums,       // Pelworth.002 cut, setup.exe as packed before the volume sums
  NoFirstVolume,        // Pelworth.001 missing from the drive
  FullWhileCopying,     // the destination disk cannot hold the staging file
  FullWhileUnpacking,   // it holds the staging file, not the decoded archive
};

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

// Takes the volume sums out of a packed setup.exe, as if packed before them: the tagged block
// before the file list.
bool StripVolumeSums(const std::string& setupExe) {
  std::string bytes;
  if (!ReadBytes(setupExe, &bytes)) return false;
  const size_t trailer = TrailerFooterBytes +
                         TrailerRecordBytes * static_cast<unsigned char>(bytes[bytes.size() - 5]);
  const size_t block = VolumeSumsFixedBytes + VolumeRecordBytes * InstallerVolumes(DiskCount);
  if (bytes.compare(bytes.size() - trailer - 8, 8, std::string("HvSums\x1A\0", 8)) != 0)
    return false;
  bytes.erase(bytes.size() - trailer - block, block);
  return WriteBytes(setupExe, bytes);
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

class BadInput : public Acceptance, public ::testing::WithParamInterface<BadInputCase> {
 protected:
  void TearDown() override {
    Acceptance::TearDown();  // ends setup.exe first: nothing holds the small disk then
    if (SmallDisk.empty()) return;
    const uint64_t mounted = DiskBytes(SmallDisk);
    RunOnUnixPath("/bin/umount", SmallDisk);
    for (int waited = 0; DiskBytes(SmallDisk) == mounted && waited < 5000; waited += 50) Sleep(50);
  }

  // A real filesystem of kib KiB (tmpfs, mounted through Wine's way to Unix commands) at a
  // folder of the test, with the destination on it.
  void DestinationOnSmallDisk(int kib) {
    SmallDisk = Dir + "\\small";
    CreateDirectoryA(SmallDisk.c_str(), nullptr);
    RunOnUnixPath("/bin/mount -t tmpfs -o size=" + std::to_string(kib) + "k tmpfs", SmallDisk);
    const uint64_t want = static_cast<uint64_t>(kib) * 1024;
    for (int waited = 0; DiskBytes(SmallDisk) != want && waited < 5000; waited += 50) Sleep(50);
    ASSERT_EQ(DiskBytes(SmallDisk), want)
        << "no small filesystem mounted at " << SmallDisk << " (mount needs root)";
    Dest = SmallDisk + "\\Marrowgate";
  }

  // Spoils the disks in the drive, or the destination, as the case says.
  void Apply(Spoil spoil) {
    const std::string setupExe = Drive + "\\setup.exe";
    std::string bytes;
    switch (spoil) {
      case Spoil::TrailerCount:
      case Spoil::TrailerUnpackedSize:
      case Spoil::TrailerNameLength: {
        ASSERT_TRUE(ReadBytes(setupExe, &bytes));
        const size_t size = bytes.size();
        const size_t count = static_cast<unsigned char>(bytes[size - 5]);
        const size_t at = spoil == Spoil::TrailerCount          ? size - 5
                          : spoil == Spoil::TrailerUnpackedSize ? size - 1
                                                                : size - 5 - 28 * count;
        bytes[at] = spoil == Spoil::TrailerCount ? '\0' : '\x80';
        if (spoil == Spoil::TrailerNameLength) bytes[at] = '\xFF';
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
      case Spoil::FullWhileUnpacking: {
        uint64_t archive = 0;
        for (const char* volume : {"Pelworth.001", "Pelworth.002", "Pelworth.003"}) {
          ASSERT_TRUE(ReadBytes(Drive + "\\" + volume, &bytes));
          archive += bytes.size();
        }
        ASSERT_GT(archive, 4096u) << "the archive fits a disk of one page";
        // One page, or room for the staging file and one page more (the decoded archive is
        // far larger).
        const int pages = spoil == Spoil::FullWhileCopying ? 1 : (archive + 4095) / 4096 + 1;
        DestinationOnSmallDisk(pages * 4);
        return;
      }
    }
  }

  std::string SmallDisk;
};

TEST_P(BadInput, SaysWhatIsWrongAndLeavesNothing) {
  const BadInputCase& c = GetParam();
  const PackedProduct& product = Pack(SmallProduct());
  // Every disk in the drive from the start, as on one large medium.
  for (const char* disk : {"\\disk1", "\\disk2", "\\disk3"})
    ASSERT_TRUE(InsertDisk(product.DisksDir + disk, Drive));
  ASSERT_NO_FATAL_FAILURE(Apply(c.Spoil));
  if (c.DestinationThere) {
    ASSERT_TRUE(CreateDirectoryA(Dest.c_str(), nullptr));
  }
  LaunchSetup();
  PassDestinationAndLicence();

  const std::string text = AnswerProductBox(c.Key);
  const std::string names =
      Replace(Replace(c.Names, "{drive}", Drive), "{dest}", Upper(Dest));
  EXPECT_NE(text.find(names), std::string::npos) << "the message does not name " << names
                                                 << ":\n" << text;
  EXPECT_NE(text.find(c.Problem), std::string::npos) << "the message does not say \""
                                                     << c.Problem << "\":\n" << text;
  ExpectTerminated(c.ExitCode);
  ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInput, ::testing::ValuesIn(BadInputs),
                         [](const auto& info) { return std::string(info.param.Label); });

// Every file of product byte for byte in dest.
void ExpectProductInDestination(const PackedProduct& product, const std::string& dest) {
  for (const std::string& name : product.Names) {
    SCOPED_TRACE(name);
    std::string want, got;
    ASSERT_TRUE(ReadBytes(product.ProductDir + "\\" + name, &want));
    ASSERT_TRUE(ReadBytes(dest + "\\" + name, &got)) << name << " is missing";
    EXPECT_TRUE(got == want) << name << " differs";
  }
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
  ExpectProductInDestination(product, Dest);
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
  ExpectProductInDestination(product, Dest);
}

}  // namespace
