// Runs the built mksetup on a small product in a temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "media/signature_pure.h"
#include "media/trailer_pure.h"
#include "mksetup_run.h"
#include "run/profile.h"

namespace fs = std::filesystem;

namespace {

using namespace mksetup_test;

// Writes first, then a hole up to at bytes (sparse: nothing is stored), then rest.
void PutWithHole(const fs::path& path, const std::vector<uint8_t>& first, uint64_t at,
                 const std::vector<uint8_t>& rest) {
  Put(path, first);
  fs::resize_file(path, at);
  std::ofstream(path, std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(rest.data()), static_cast<std::streamsize>(rest.size()));
}

// A fresh folder with a setup program, a main program and three product files.
class Mksetup : public testing::Test {
 protected:
  void SetUp() override {
    Work = FreshFolder("mksetup_test");
    Put(Work / "in/setup.exe", SetupProgram(DiskCount));
    Put(Work / "in/Pelworth.Exe", Content(40000, 2));
    Put(Work / "in/HELP.HLP", Content(25000, 3));
    Put(Work / "in/empty.txt", {});
    Put(Work / "in/UnInstal.Exe", Content(9000, 4));
  }
  void TearDown() override { fs::remove_all(Work); }

  std::vector<uint8_t> Container() const {
    std::vector<uint8_t> all;
    for (const char* name : {"Pelworth.Exe", "HELP.HLP", "empty.txt", "UnInstal.Exe"}) {
      std::vector<uint8_t> part = Bytes(Work / "in" / name);
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }

  static constexpr const char* Pack =
      "pack --setup in/setup.exe --main in/Pelworth.Exe --out out in/HELP.HLP in/empty.txt "
      "in/UnInstal.Exe";

  // The length of the setup program that Pack makes from one of original bytes: the program,
  // the sums of DiskCount volumes, a file list of 3 entries and the sum block, made a multiple
  // of 8.
  static size_t PackedBytes(size_t original) {
    const size_t bytes = original + VolumeSumsFixedBytes + VolumeRecordBytes * DiskCount + 5 +
                         3 * 28 + TrailerSumBytes;
    return (bytes + 7) / 8 * 8;
  }

  // Each image of the set in out, checked with fsck.fat and read back with mtools, holds
  // exactly its disk's files, byte for byte, under their own names.
  void ExpectImagesHoldTheDisks();

  fs::path Work;
};

TEST_F(Mksetup, PackListVerify) {
  RunResult pack = RunMksetup(Work, Pack);
  ASSERT_EQ(pack.Code, 0) << pack.Output;
  EXPECT_EQ(pack.Output.find("warning: none of the files"), std::string::npos) << pack.Output;

  // disk1: the setup program with the list appended, and volume 1.
  std::vector<uint8_t> setup = Bytes(Work / "out/disk1/setup.exe");
  std::vector<uint8_t> original = Bytes(Work / "in/setup.exe");
  const size_t sumsBytes = VolumeSumsFixedBytes + VolumeRecordBytes * DiskCount;
  // A length that is a multiple of 8, so that a signer pads nothing: zeros in front of the sums.
  const size_t padding =
      PackedBytes(original.size()) - (original.size() + sumsBytes + 5 + 3 * 28 + TrailerSumBytes);
  ASSERT_EQ(setup.size(), PackedBytes(original.size()));
  EXPECT_TRUE(std::equal(original.begin(), original.end(), setup.begin()));
  EXPECT_EQ(std::vector<uint8_t>(setup.begin() + original.size(),
                                 setup.begin() + original.size() + padding),
            std::vector<uint8_t>(padding, 0));
  PackedEnd end;
  std::string reason;
  ASSERT_EQ(ParsePackedEnd(setup.data(), setup.size(), &end, &reason), TrailerPart::None) << reason;
  const SetupTrailer& trailer = end.Trailer;
  ASSERT_EQ(trailer.Entries.size(), 3u);
  EXPECT_EQ(trailer.Entries[0].Name, "HELP.HLP");
  EXPECT_EQ(trailer.Entries[0].Offset, 40000);
  EXPECT_EQ(trailer.Entries[1].Name, "empty.txt");
  EXPECT_EQ(trailer.Entries[1].Size, 0);
  EXPECT_EQ(trailer.Entries[2].Offset, 65000);
  EXPECT_EQ(trailer.UnpackedSize, 74000);

  // The volumes: as many as the installer's disks, making the disks (disk 1 with its setup
  // program) near-equal, and together the archive that expands to the main program followed by
  // the files.
  std::vector<uint8_t> stream;
  std::vector<size_t> sizes;
  for (int k = 1; k <= DiskCount; ++k) {
    std::string name = VolumeFile.substr(0, VolumeFile.rfind('.')) + ".00" + std::to_string(k);
    std::vector<uint8_t> volume = Bytes(Work / ("out/disk" + std::to_string(k)) / name);
    sizes.push_back(volume.size());
    stream.insert(stream.end(), volume.begin(), volume.end());
  }
  EXPECT_FALSE(fs::exists(Work / "out/disk4"));
  EXPECT_GT(sizes.back(), 0u);
  EXPECT_LE(sizes[1] - sizes.back(), 1u);
  ASSERT_LT(setup.size(), sizes[1]);
  EXPECT_LE(setup.size() + sizes[0] - sizes.back(), 1u);
  // Each volume's length and CRC-32 before the list.
  const VolumeSums& sums = end.Sums;
  ASSERT_EQ(sums.Count, DiskCount);
  size_t at = 0;
  for (int k = 0; k < DiskCount; ++k) {
    EXPECT_EQ(static_cast<size_t>(sums.Volumes[k].Size), sizes[k]) << k;
    EXPECT_EQ(sums.Volumes[k].Crc, Crc32Update(0, stream.data() + at, sizes[k])) << k;
    at += sizes[k];
  }
  Put(Work / "joined", stream);
  RunResult expand = RunMksetup(Work, "expand joined container 74000");
  ASSERT_EQ(expand.Code, 0) << expand.Output;
  EXPECT_EQ(Bytes(Work / "container"), Container());

  RunResult list = RunMksetup(Work, "list out/disk1/setup.exe");
  ASSERT_EQ(list.Code, 0) << list.Output;
  for (const char* part : {"HELP.HLP", "40000", "25000", "empty.txt", "UnInstal.Exe", "65000", "74000"}) {
    EXPECT_NE(list.Output.find(part), std::string::npos) << part << "\n" << list.Output;
  }
  // Every volume's sum, the last one too.
  for (int k = 1; k <= DiskCount; ++k) {
    char volume[64];
    std::snprintf(volume, sizeof volume, "volume %d  %zu bytes, CRC-32 %08X", k, sizes[k - 1],
                  static_cast<unsigned>(sums.Volumes[k - 1].Crc));
    EXPECT_NE(list.Output.find(volume), std::string::npos) << volume << "\n" << list.Output;
  }

  RunResult verify = RunMksetup(Work, "verify out");
  EXPECT_EQ(verify.Code, 0) << verify.Output;
  EXPECT_NE(verify.Output.find("OK"), std::string::npos) << verify.Output;
}

TEST_F(Mksetup, CompressAndExpandRoundTripAndTruncationFails) {
  Put(Work / "data", Content(50000, 9));
  ASSERT_EQ(RunMksetup(Work, "compress data data.lz").Code, 0);
  RunResult expand = RunMksetup(Work, "expand data.lz data.out 50000");
  ASSERT_EQ(expand.Code, 0) << expand.Output;
  EXPECT_EQ(Bytes(Work / "data.out"), Bytes(Work / "data"));

  // A prefix is fine; a stream cut short is not.
  ASSERT_EQ(RunMksetup(Work, "expand data.lz prefix 100").Code, 0);
  EXPECT_EQ(Bytes(Work / "prefix").size(), 100u);
  std::vector<uint8_t> cut = Bytes(Work / "data.lz");
  cut.resize(cut.size() / 2);
  Put(Work / "cut.lz", cut);
  RunResult truncated = RunMksetup(Work, "expand cut.lz cut.out 50000");
  EXPECT_EQ(truncated.Code, 1);
  EXPECT_NE(truncated.Output.find("ends too early"), std::string::npos) << truncated.Output;
  EXPECT_FALSE(fs::exists(Work / "cut.out"));

  // One byte told to give the largest size: it runs out at once.
  Put(Work / "one.lz", {0x42});
  RunResult huge = RunMksetup(Work, "expand one.lz one.out 2147483647");
  EXPECT_EQ(huge.Code, 1);
  EXPECT_NE(huge.Output.find("ends too early"), std::string::npos) << huge.Output;
  EXPECT_FALSE(fs::exists(Work / "one.out"));
}

// A damage done to a packed disk set, and what verify must say.
struct DamageCase {
  const char* Label;
  std::function<void(const fs::path& out)> Damage;
  const char* Says;
};

void Resize(const fs::path& path, long delta) {
  std::vector<uint8_t> bytes = Bytes(path);
  bytes.resize(bytes.size() + delta, 0x5A);
  Put(path, bytes);
}

// The setup program of the set in out without volume sums: the sum block counts none.
void StripSums(const fs::path& out) {
  ChangePackedParts(out / "disk1/setup.exe", [](PackedParts* parts) { parts->Sums.clear(); });
}

// The sums of the set's setup program rewritten to name volume 1 only, with a sound block CRC
// and a sum block that counts them.
void KeepSumsOfFirstVolume(const fs::path& out) {
  ChangePackedParts(out / "disk1/setup.exe", [](PackedParts* parts) {
    VolumeSums sums;
    ASSERT_EQ(ParseVolumeSums(parts->Sums.data(), parts->Sums.size(), &sums), VolumeSumsResult::Ok);
    sums.Count = 1;
    parts->Sums.resize(VolumeSumsMaxBytes);
    parts->Sums.resize(WriteVolumeSums(sums, parts->Sums.data()));
  });
}

void FlipByte(const fs::path& path, size_t at) {
  std::vector<uint8_t> bytes = Bytes(path);
  bytes[at] ^= 0x01;
  Put(path, bytes);
}

TEST_F(Mksetup, VerifyFindsEachDamage) {
  const DamageCase cases[] = {
      // The sums name the disk whatever the change.
      {"one flipped byte in volume 2", [](const fs::path& out) { FlipByte(out / "disk2/Pelworth.002", 700); },
       "disk 2 is damaged: "},
      {"volume sums damaged",
       [](const fs::path& out) {
         std::vector<uint8_t> bytes = Bytes(out / "disk1/setup.exe");
         FlipByte(out / "disk1/setup.exe", bytes.size() - TrailerSumBytes - 5 - 3 * 28 - 20);
       },
       "volume sums before its file list are damaged"},
      {"one flipped byte in the last volume",
       [](const fs::path& out) { FlipByte(out / "disk3/Pelworth.003", 300); }, "disk 3 is damaged: "},
      // A sound block that leaves disks out: the installer refuses the setup program.
      {"sums of volume 1 only", [](const fs::path& out) { KeepSumsOfFirstVolume(out); },
       "cover 1 of the 3 disks"},
      {"sums of volume 1 only, volume 2 damaged",
       [](const fs::path& out) {
         KeepSumsOfFirstVolume(out);
         std::vector<uint8_t> bytes = Bytes(out / "disk2/Pelworth.002");
         std::fill_n(bytes.begin(), 64, 0);
         Put(out / "disk2/Pelworth.002", bytes);
       },
       "cover 1 of the 3 disks"},
      {"last volume missing", [](const fs::path& out) { fs::remove(out / "disk3/Pelworth.003"); },
       "disk3/Pelworth.003 is missing"},
      {"middle volume missing", [](const fs::path& out) { fs::remove_all(out / "disk2"); },
       "disk2/Pelworth.002 is missing"},
      {"last volume cut short", [](const fs::path& out) { Resize(out / "disk3/Pelworth.003", -8); },
       "disk 3 is damaged: "},
      {"bytes behind the archive", [](const fs::path& out) { Resize(out / "disk3/Pelworth.003", 4); },
       "disk 3 is damaged: "},
      {"volume 2 replaced by volume 3",
       [](const fs::path& out) { fs::copy_file(out / "disk3/Pelworth.003", out / "disk2/Pelworth.002",
                                               fs::copy_options::overwrite_existing); },
       "disk 2 is damaged: "},
      // Without the sums only the decode can tell: where the stream ends.
      {"no sums, last volume cut short",
       [](const fs::path& out) {
         StripSums(out);
         Resize(out / "disk3/Pelworth.003", -8);
       },
       "ends too early"},
      {"no sums, bytes behind the archive",
       [](const fs::path& out) {
         StripSums(out);
         Resize(out / "disk3/Pelworth.003", 4);
       },
       "never read"},
      // Other bytes decode to other symbols, so the stream no longer ends where it should. (A
      // changed match position keeps the length: only the sums catch that.)
      {"no sums, volume 2 replaced by volume 3",
       [](const fs::path& out) {
         StripSums(out);
         fs::copy_file(out / "disk3/Pelworth.003", out / "disk2/Pelworth.002",
                       fs::copy_options::overwrite_existing);
       },
       "error"},
      // A list whose sum holds: what only the decode can tell.
      {"unpacked size claimed huge",
       [](const fs::path& out) {
         ChangePackedParts(out / "disk1/setup.exe", [](PackedParts* parts) {
           std::fill(parts->List.end() - 4, parts->List.end(), 0xFF);
           parts->List.back() = 0x7F;
         });
       },
       "ends too early"},
      {"file list removed",
       [](const fs::path& out) { Resize(out / "disk1/setup.exe", -(TrailerSumBytes + 5 + 3 * 28)); },
       "no setup program with a valid file list"},
      {"count byte 0",
       [](const fs::path& out) {
         std::vector<uint8_t> bytes = Bytes(out / "disk1/setup.exe");
         bytes[bytes.size() - TrailerSumBytes - 5] = 0;
         Put(out / "disk1/setup.exe", bytes);
       },
       "no entries"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.Label);
    fs::remove_all(Work / "out");
    ASSERT_EQ(RunMksetup(Work, Pack).Code, 0);
    c.Damage(Work / "out");
    RunResult verify = RunMksetup(Work, "verify out");
    EXPECT_EQ(verify.Code, 1) << verify.Output;
    EXPECT_NE(verify.Output.find(c.Says), std::string::npos) << verify.Output;
    EXPECT_EQ(verify.Output.find("OK"), std::string::npos) << verify.Output;
  }
}

// One byte changed in each part that pack appended to the setup program: list and verify refuse
// it, as the installer does, and name the part. Without the sum over them, a file's name, offset
// or size changed within the list's rules passed both.
TEST_F(Mksetup, ListAndVerifyNameTheDamagedPart) {
  struct PartCase {
    const char* Label;
    size_t FromEnd;  // the byte changed, counted back from the end
    const char* Says;
  };
  const size_t list = TrailerSumBytes + 5 + 3 * 28;  // the file list's first byte
  const char* const listWrong = "its file list is damaged: its bytes do not match the checksum";
  const PartCase cases[] = {
      {"a letter of a file's name", list - 1, listWrong},
      {"an entry's offset", list - 20, listWrong},
      {"an entry's size", list - 24, listWrong},
      {"the unpacked size", TrailerSumBytes + 4, listWrong},
      {"a volume's sum", list + 20, "the volume sums before its file list are damaged"},
      {"the sums' tag", list + 1, "the volume sums before its file list are damaged"},
      {"the sum over them all", 14, "the sum block at its end is damaged"},
      {"the sum block's tag", 3, "the sum block at its end is damaged"},
  };
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.Label);
    fs::remove_all(Work / "out");
    ASSERT_EQ(RunMksetup(Work, Pack).Code, 0);
    const fs::path setup = Work / "out/disk1/setup.exe";
    FlipByte(setup, Bytes(setup).size() - c.FromEnd);
    for (const char* command : {"list out/disk1/setup.exe", "verify out"}) {
      SCOPED_TRACE(command);
      RunResult run = RunMksetup(Work, command);
      EXPECT_EQ(run.Code, 1) << run.Output;
      EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
      EXPECT_NE(run.Output.find("the installer refuses it"), std::string::npos) << run.Output;
      EXPECT_EQ(run.Output.find("OK"), std::string::npos) << run.Output;
    }
  }
}

// A program whose file list carries no sum block, as an earlier mksetup packed it, is refused:
// nothing of its end could be checked. pack does not pack it again.
TEST_F(Mksetup, ListWithoutSumBlockIsRefused) {
  ASSERT_EQ(RunMksetup(Work, Pack).Code, 0);
  const fs::path setup = Work / "out/disk1/setup.exe";
  std::vector<uint8_t> bytes = Bytes(setup);
  bytes.resize(bytes.size() - TrailerSumBytes);
  Put(setup, bytes);
  for (const char* command : {"list out/disk1/setup.exe", "verify out"}) {
    SCOPED_TRACE(command);
    RunResult run = RunMksetup(Work, command);
    EXPECT_EQ(run.Code, 1) << run.Output;
    EXPECT_NE(run.Output.find("without the sum block"), std::string::npos) << run.Output;
  }
  RunResult again = RunMksetup(Work, "pack --setup out/disk1/setup.exe --main in/Pelworth.Exe "
                                     "--out again in/HELP.HLP");
  EXPECT_EQ(again.Code, 1) << again.Output;
  EXPECT_NE(again.Output.find("already carries a file list"), std::string::npos) << again.Output;
  EXPECT_FALSE(fs::exists(Work / "again"));
}

TEST_F(Mksetup, SetPackedWithoutSumsStillVerifies) {
  ASSERT_EQ(RunMksetup(Work, Pack).Code, 0);
  StripSums(Work / "out");
  RunResult verify = RunMksetup(Work, "verify out");
  EXPECT_EQ(verify.Code, 0) << verify.Output;
  EXPECT_NE(verify.Output.find("carries no volume sums"), std::string::npos) << verify.Output;
  RunResult list = RunMksetup(Work, "list out/disk1/setup.exe");
  EXPECT_EQ(list.Code, 0) << list.Output;
  EXPECT_NE(list.Output.find("no volume sums"), std::string::npos) << list.Output;
}

// An input that pack must refuse, writing nothing.
struct RefusalCase {
  const char* Label;
  std::function<void(const fs::path& work)> Prepare;  // may be empty
  std::string Args;
  const char* Says;
};

const std::string Base = "pack --setup in/setup.exe --main in/Pelworth.Exe --out out ";

TEST_F(Mksetup, PackRefusesWhatTheInstallerCannotInstall) {
  auto file = [](const char* name, size_t size) {
    return [=](const fs::path& work) { Put(work / "x" / name, Content(size, 5)); };
  };
  const RefusalCase cases[] = {
      {"no file", nullptr, Base, "no FILE"},
      {"name of 20 characters", file("ABCDEFGHIJKLMNOP.EXE", 10), Base + "x/ABCDEFGHIJKLMNOP.EXE",
       "20 characters"},
      {"name with a trailing dot", file("README.", 10), Base + "x/README.", "ends with a dot"},
      {"name with a star", file("A*B", 10), Base + "'x/A*B'", "'*'"},
      {"device name", file("AUX.DLL", 10), Base + "x/AUX.DLL", "device"},
      {"device name with a space before the dot", file("CON .txt", 10), Base + "'x/CON .txt'",
       "device"},
      {"device name with a superscript", file("LPT\xC2\xB2.txt", 10), Base + "x/LPT\xC2\xB2.txt",
       "device"},
      {"same name but for the case of an accented letter",
       [](const fs::path& work) {
         Put(work / "x/\xC3\xA9.txt", Content(10, 5));
         Put(work / "x/\xC3\x89.txt", Content(10, 6));
       },
       Base + "x/\xC3\xA9.txt x/\xC3\x89.txt", "name the same file"},
      {"a character outside code page 1252", file("\xCE\xA9.txt", 10), Base + "x/\xCE\xA9.txt",
       "(U+03A9) that Windows code page 1252 cannot hold"},
      {"a name that is not UTF-8", file("\xFF.txt", 10), Base + "x/\xFF.txt", "not valid UTF-8"},
      {"20 characters in code page 1252", file("\xC3\x84rger-\xC3\x9C" "bersichte.txt", 10),
       Base + "x/\xC3\x84rger-\xC3\x9C" "bersichte.txt", "20 characters"},
      {"same name but for case", file("help.hlp", 10), Base + "in/HELP.HLP x/help.hlp",
       "name the same file"},
      {"named like the main program", file("PELWORTH.EXE", 10), Base + "in/HELP.HLP x/PELWORTH.EXE",
       "main program"},
      {"256 files",
       [](const fs::path& work) {
         for (int i = 0; i < 256; ++i) Put(work / "many" / ("F" + std::to_string(i)), {1});
       },
       Base + "many/*", "at most 255"},
      {"missing file", nullptr, Base + "in/HELP.HLP in/NOSUCH.DLL", "NOSUCH.DLL: no such file"},
      {"missing setup program", nullptr,
       "pack --setup in/nosetup.exe --main in/Pelworth.Exe --out out in/HELP.HLP", "no such file"},
      {"empty main program", file("EMPTY.EXE", 0),
       "pack --setup in/setup.exe --main x/EMPTY.EXE --out out in/HELP.HLP", "main program is empty"},
      {"setup program with a file list already",
       [](const fs::path& work) {
         std::vector<uint8_t> bytes = Bytes(work / "in/setup.exe");
         std::vector<uint8_t> trailer;
         std::string reason;
         ASSERT_EQ(WriteSetupTrailer(SetupTrailer{{{"A.DLL", 5, 5}}, 10}, &trailer, &reason),
                   TrailerResult::Ok);
         bytes.insert(bytes.end(), trailer.begin(), trailer.end());
         Put(work / "x/setup.exe", bytes);
       },
       "pack --setup x/setup.exe --main in/Pelworth.Exe --out out in/HELP.HLP",
       "already carries a file list"},
      {"archive over 2 GiB",
       [](const fs::path& work) {
         Put(work / "x/BIG.DAT", {});
         fs::resize_file(work / "x/BIG.DAT", 0x7FFFFFF0u);  // sparse: nothing is read
       },
       Base + "in/HELP.HLP x/BIG.DAT", "more than 2147483647 bytes"},
      {"five disks", nullptr, Base + "--disks 5 in/HELP.HLP", "1 to 4"},
      {"more disks than the setup program reads", nullptr, Base + "--disks 4 in/HELP.HLP",
       "reads 3 disks (its disk count is 3), not 4"},
      {"setup program without a disk count",
       [](const fs::path& work) { Put(work / "x/setup.exe", PeProgram(Content(3000, 1))); },
       "pack --setup x/setup.exe --main in/Pelworth.Exe --out out in/HELP.HLP",
       "no disk-count record"},
      {"setup program that is no Windows program",
       [](const fs::path& work) { Put(work / "x/setup.exe", Content(3000, 1)); },
       "pack --setup x/setup.exe --main in/Pelworth.Exe --out out in/HELP.HLP",
       "not a Windows program"},
      // The setup program's own name follows the rule of every other file.
      {"setup program named with a star",
       [](const fs::path& work) { Put(work / "x/se*t:up?.exe", Bytes(work / "in/setup.exe")); },
       "pack --setup 'x/se*t:up?.exe' --main in/Pelworth.Exe --out out in/HELP.HLP", "'*'"},
      {"setup program with a device name",
       [](const fs::path& work) { Put(work / "x/CON.exe", Bytes(work / "in/setup.exe")); },
       "pack --setup x/CON.exe --main in/Pelworth.Exe --out out in/HELP.HLP", "device"},

      {"a short name beside a long one", file("LONGFI~1.TXT", 10),
       Base + "in/HELP.HLP x/LONGFI~1.TXT 'in/Long File Name.txt'",
       "\"LONGFI~1.TXT\" has the form of a short name"},
      {"CLOCK$ as a name", file("clock$", 10), Base + "x/clock$", "device"},
      {"volume name with a folder", nullptr, Base + "--volume sub/V.001 in/HELP.HLP", "'/'"},
      {"unknown option", nullptr, Base + "--fast in/HELP.HLP", "unknown option --fast"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.Label);
    fs::remove_all(Work / "x");
    fs::remove_all(Work / "many");
    if (c.Prepare) c.Prepare(Work);
    RunResult pack = RunMksetup(Work, c.Args);
    EXPECT_NE(pack.Code, 0) << pack.Output;
    EXPECT_NE(pack.Output.find(c.Says), std::string::npos) << pack.Output;
    EXPECT_FALSE(fs::exists(Work / "out")) << pack.Output;
  }
}

TEST_F(Mksetup, NamesAreStoredInCodePage1252) {
  // 19 characters, 21 bytes of UTF-8.
  Put(Work / "in/\xC3\x84rger-\xC3\x9C" "bersicht.txt", Content(500, 7));
  RunResult pack = RunMksetup(Work, Base + "'in/\xC3\x84rger-\xC3\x9C" "bersicht.txt' in/UnInstal.Exe");
  ASSERT_EQ(pack.Code, 0) << pack.Output;
  std::vector<uint8_t> setup = Bytes(Work / "out/disk1/setup.exe");
  PackedEnd end;
  std::string reason;
  ASSERT_EQ(ParsePackedEnd(setup.data(), setup.size(), &end, &reason), TrailerPart::None) << reason;
  EXPECT_EQ(end.Trailer.Entries[0].Name, "\xC4rger-\xDC" "bersicht.txt");
  RunResult list = RunMksetup(Work, "list out/disk1/setup.exe");
  EXPECT_NE(list.Output.find("\xC3\x84rger-\xC3\x9C" "bersicht.txt"), std::string::npos) << list.Output;
}

// Files that report no size (a /proc file, a pipe) are read to their end.
TEST_F(Mksetup, PackReadsFilesThatReportNoSizeToTheirEnd) {
  std::ifstream proc("/proc/version");
  const std::string version((std::istreambuf_iterator<char>(proc)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(version.empty());
  ASSERT_EQ(std::system(("mkfifo '" + (Work / "in/PIPE.DAT").string() + "'").c_str()), 0);
  std::vector<uint8_t> piped = Content(70000, 8);
  Put(Work / "piped", piped);
  RunResult pack = RunMksetup(Work, Base + "/proc/version in/PIPE.DAT in/UnInstal.Exe",
                              "(timeout 20 sh -c 'cat piped > in/PIPE.DAT' >/dev/null 2>&1 &);");
  ASSERT_EQ(pack.Code, 0) << pack.Output;
  std::vector<uint8_t> setup = Bytes(Work / "out/disk1/setup.exe");
  PackedEnd end;
  std::string reason;
  ASSERT_EQ(ParsePackedEnd(setup.data(), setup.size(), &end, &reason), TrailerPart::None) << reason;
  EXPECT_EQ(end.Trailer.Entries[0].Size, static_cast<int32_t>(version.size()));
  EXPECT_EQ(end.Trailer.Entries[1].Size, 70000);
  EXPECT_EQ(RunMksetup(Work, "verify out").Code, 0);
}

// A pack that fails while writing leaves nothing it made, its folders included, and says why.
TEST_F(Mksetup, FailedPackRemovesWhatItMadeAndNamesTheCause) {
  // Folders that fit, a file path inside them one too long for the system.
  std::string out = "new";
  while (out.size() + 250 < 4080) out += "/" + std::string(249, 'd');
  out += "/" + std::string(4085 - out.size() - 1, 'e');
  ASSERT_EQ(out.size(), 4085u);
  RunResult pack = RunMksetup(Work, "pack --setup in/setup.exe --main in/Pelworth.Exe --out " +
                                         out + " in/HELP.HLP in/UnInstal.Exe");
  EXPECT_EQ(pack.Code, 1);
  EXPECT_NE(pack.Output.find("File name too long"), std::string::npos) << pack.Output.substr(4000);
  EXPECT_EQ(pack.Output.find("full disk"), std::string::npos);
  EXPECT_NE(pack.Output.find("nothing of the disk set was kept"), std::string::npos);
  EXPECT_FALSE(fs::exists(Work / "new"));
}

// Each disk's image, read back with mtools, holds exactly the disk's files, byte for byte, under
// their own names; fsck.fat finds nothing wrong with it (both FATs alike, no two entries of one
// name).
struct ImageCase {
  const char* Label;
  const char* Setup;   // the setup program's name
  const char* Volume;  // volume 1's name
};

TEST_F(Mksetup, ImagesHoldTheDisksFiles) {
  const ImageCase cases[] = {
      {"plain names", "setup.exe", "Pelworth.001"},
      // A long name's short name never takes one that another file has exactly, whichever
      // comes first.
      {"a long name and the short name it would get", "Setup program.exe", "SETUPP~1.EXE"},
      {"a short name taken before the long name comes", "SETUPP~2.EXE", "Setup program.exe"},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.Label);
    fs::remove_all(Work / "out");
    fs::remove_all(Work / "back");
    Put(Work / "in" / c.Setup, SetupProgram(DiskCount));
    RunResult pack = RunMksetup(Work, "pack --setup 'in/" + std::string(c.Setup) +
                                          "' --volume '" + c.Volume +
                                          "' --main in/Pelworth.Exe --out out in/HELP.HLP "
                                          "in/empty.txt in/UnInstal.Exe --images");
    ASSERT_EQ(pack.Code, 0) << pack.Output;
    ExpectImagesHoldTheDisks();
  }
}

void Mksetup::ExpectImagesHoldTheDisks() {
  for (int k = 1; k <= DiskCount; ++k) {
    const std::string disk = "disk" + std::to_string(k);
    SCOPED_TRACE(disk);
    EXPECT_EQ(fs::file_size(Work / "out" / (disk + ".img")), 1474560u);
    const std::string check = "fsck.fat -n 'out/" + disk + ".img' > '" + disk + ".fsck' 2>&1";
    const int checked = std::system(("cd '" + Work.string() + "' && " + check).c_str());
    std::ifstream fsck(Work / (disk + ".fsck"));
    const std::string said((std::istreambuf_iterator<char>(fsck)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(checked) && WEXITSTATUS(checked) == 0) << said;
    const fs::path back = Work / "back" / disk;
    fs::create_directories(back);
    const std::string copy = "mcopy -n -i 'out/" + disk + ".img' '::*' '" + back.string() + "/'";
    ASSERT_EQ(std::system(("cd '" + Work.string() + "' && " + copy).c_str()), 0);
    std::set<std::string> names, namesBack;
    for (const auto& f : fs::directory_iterator(Work / "out" / disk)) names.insert(f.path().filename());
    for (const auto& f : fs::directory_iterator(back)) namesBack.insert(f.path().filename());
    EXPECT_EQ(namesBack, names);
    for (const std::string& name : names) {
      EXPECT_TRUE(Bytes(back / name) == Bytes(Work / "out" / disk / name)) << name;
    }
    const std::string list = "mdir -i 'out/" + disk + ".img' :: > '" + disk + ".dir'";
    ASSERT_EQ(std::system(("cd '" + Work.string() + "' && " + list).c_str()), 0);
    std::ifstream dir(Work / (disk + ".dir"));
    const std::string listing((std::istreambuf_iterator<char>(dir)), std::istreambuf_iterator<char>());
    EXPECT_NE(listing.find("Volume in drive : is DISK" + std::to_string(k)), std::string::npos) << listing;
  }
}

TEST_F(Mksetup, ImagesRefuseADiskThatDoesNotFit) {
  std::vector<uint8_t> noise(1500000);
  uint32_t x = 1;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
  Put(Work / "in/NOISE.DAT", noise);
  Put(Work / "in/setup.exe", SetupProgram(1));
  RunResult pack = RunMksetup(Work, Base + "--images in/NOISE.DAT in/UnInstal.Exe");
  EXPECT_EQ(pack.Code, 1);
  EXPECT_NE(pack.Output.find("disk1 holds 1"), std::string::npos) << pack.Output;
  EXPECT_NE(pack.Output.find("a 1.44 MB floppy holds 2847 clusters"), std::string::npos) << pack.Output;
  EXPECT_FALSE(fs::exists(Work / "out"));
}

// A link that is already inside DIR, one that leads nowhere included, is never written
// through: pack refuses it with the reason, and what it leads to stays as it was (or absent).
TEST_F(Mksetup, PackWritesThroughNoLinkInsideItsFolder) {
  struct LinkCase {
    const char* Label;
    const char* Link;    // below Work/out
    const char* Target;  // below Work
    std::string More;    // further options
    const char* Says;
  };
  const LinkCase cases[] = {
      {"the setup program, leading nowhere", "disk1/setup.exe", "victim/setup.exe", "",
       "out/disk1/setup.exe already exists"},
      {"volume 2, leading nowhere", "disk2/Pelworth.002", "victim/volume", "",
       "out/disk2/Pelworth.002 already exists"},
      {"a floppy image, leading nowhere", "disk1.img", "victim/disk1.img", "--images ",
       "out/disk1.img already exists"},
      {"a disk's folder, leading to another folder", "disk1", "victim", "",
       "out/disk1 is a symbolic link; pack writes into no link"},
      {"a disk's folder, leading nowhere", "disk3", "victim/nowhere", "",
       "out/disk3 is a symbolic link; pack writes into no link"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.Label);
    fs::remove_all(Work / "out");
    fs::remove_all(Work / "victim");
    fs::create_directories(Work / "victim");
    fs::create_directories((Work / "out" / c.Link).parent_path());
    fs::create_symlink(Work / c.Target, Work / "out" / c.Link);
    const RunResult pack = RunMksetup(Work, std::string(Base) + c.More + "in/HELP.HLP in/UnInstal.Exe");
    EXPECT_EQ(pack.Code, 1) << pack.Output;
    EXPECT_NE(pack.Output.find(c.Says), std::string::npos) << pack.Output;
    EXPECT_TRUE(fs::is_empty(Work / "victim")) << pack.Output;
    EXPECT_TRUE(fs::is_symlink(Work / "out" / c.Link));
  }
}

// expand writes its output under a temporary name first: a new file, never a link planted
// under that name.
TEST_F(Mksetup, ExpandWritesThroughNoPlantedTemporary) {
  ASSERT_EQ(RunMksetup(Work, "compress in/HELP.HLP stream").Code, 0);
  fs::create_symlink(Work / "victim", Work / "help.out.mksetup0");
  const RunResult expand = RunMksetup(Work, "expand stream help.out 25000");
  EXPECT_EQ(expand.Code, 0) << expand.Output;
  EXPECT_FALSE(fs::exists(Work / "victim"));
  EXPECT_EQ(Bytes(Work / "help.out"), Bytes(Work / "in/HELP.HLP"));
  EXPECT_TRUE(fs::is_symlink(Work / "help.out.mksetup0"));
}

// init writes no file through a link either: one that leads nowhere is refused as there.
TEST_F(Mksetup, InitWritesThroughNoLink) {
  fs::create_directories(Work / "my");
  fs::create_symlink(Work / "victim.ini", Work / "my/product.ini");
  const RunResult init = RunMksetup(Work, "init my");
  EXPECT_EQ(init.Code, 1) << init.Output;
  EXPECT_NE(init.Output.find("my/product.ini already exists"), std::string::npos) << init.Output;
  EXPECT_FALSE(fs::exists(Work / "victim.ini"));
}

// list reads a setup program only where it is a regular file: a pipe is refused at once, not
// waited on.
TEST_F(Mksetup, ListRefusesAPipe) {
  ASSERT_EQ(::mkfifo((Work / "pipe.exe").c_str(), 0600), 0);
  const RunResult list = RunMksetup(Work, "list pipe.exe");
  EXPECT_EQ(list.Code, 1) << list.Output;
  EXPECT_NE(list.Output.find("pipe.exe: no regular file (a pipe, a device or a socket)"), std::string::npos)
      << list.Output;
}

TEST_F(Mksetup, PackNeverOverwritesAnExistingSet) {
  ASSERT_EQ(RunMksetup(Work, Pack).Code, 0);
  std::vector<uint8_t> before = Bytes(Work / "out/disk1/Pelworth.001");
  RunResult again = RunMksetup(Work, Base + "in/HELP.HLP");
  EXPECT_EQ(again.Code, 1);
  EXPECT_NE(again.Output.find("already exists"), std::string::npos) << again.Output;
  EXPECT_EQ(Bytes(Work / "out/disk1/Pelworth.001"), before);
}

TEST_F(Mksetup, PackWarnsWithoutUninstaller) {
  RunResult pack = RunMksetup(Work, Base + "in/HELP.HLP");
  ASSERT_EQ(pack.Code, 0) << pack.Output;
  EXPECT_NE(pack.Output.find("warning: none of the files is UnInstal.Exe"), std::string::npos)
      << pack.Output;
  // A small archive is no fault: the copy meter counts to the size the volume sums give.
  EXPECT_EQ(pack.Output.find("copy meter"), std::string::npos) << pack.Output;
}

// A setup program built for a disk count, a set packed for it (and perhaps changed), and what
// verify says of it: it reads the volumes the installer reads, no more and no fewer.
struct DiskCountCase {
  const char* Label;
  int32_t DiskCount;                                 // of the setup program
  const char* PackArgs;                              // after Base
  std::function<void(const fs::path& out)> Change;   // may be empty
  int Volumes;                                       // made by pack
  int VerifyCode;
  const char* Says;
};

TEST_F(Mksetup, DiskSetFollowsTheSetupProgramsDiskCount) {
  const DiskCountCase cases[] = {
      {"built for 1 disk", 1, "", nullptr, 1, 0, "in 1 volumes"},
      {"built for 2 disks", 2, "", nullptr, 2, 0, "in 2 volumes"},
      {"built for 0 disks reads 1", 0, "", nullptr, 1, 0, "in 1 volumes"},
      {"built for 5 disks reads 4", 5, "", nullptr, 4, 0, "in 4 volumes"},
      {"a stray fourth volume is not read", 3, "",
       [](const fs::path& out) { Put(out / "disk4/Pelworth.004", Content(100, 6)); }, 3, 0,
       "disk4/Pelworth.004 is not read"},
      {"four volumes for a 3-disk program", 3, "--disks 4 --any-disk-count ", nullptr, 4, 1,
       "ends too early"},
  };
  for (const DiskCountCase& c : cases) {
    SCOPED_TRACE(c.Label);
    fs::remove_all(Work / "out");
    Put(Work / "in/setup.exe", SetupProgram(c.DiskCount));
    RunResult pack = RunMksetup(Work, Base + c.PackArgs + "in/HELP.HLP in/UnInstal.Exe");
    ASSERT_EQ(pack.Code, 0) << pack.Output;
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(fs::exists(Work / ("out/disk" + std::to_string(k))), k <= c.Volumes) << k;
    }
    if (c.Change) c.Change(Work / "out");
    RunResult verify = RunMksetup(Work, "verify out");
    EXPECT_EQ(verify.Code, c.VerifyCode) << verify.Output;
    EXPECT_NE(verify.Output.find(c.Says), std::string::npos) << verify.Output;
  }
}

// A setup program changed after packing, and what verify says of it. verify reads of the setup
// program its headers and the image they name, and its end: a file with gigabytes where no
// program keeps them is checked within the address-space limit of RunMksetup.
struct ProgramCase {
  const char* Label;
  // Writes the setup program at path from the one pack made.
  std::function<void(const fs::path& path, std::vector<uint8_t> packed)> Make;
  int Code;
  const char* Says;
};

constexpr uint64_t GiB = uint64_t{1} << 30;

std::vector<uint8_t> Part(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<long>(from),
                              bytes.begin() + static_cast<long>(to));
}

TEST_F(Mksetup, VerifyReadsOfTheSetupProgramOnlyWhatItsHeadersName) {
  const ProgramCase cases[] = {
      {"5 GiB of zeros before a packed setup program",
       [](const fs::path& path, std::vector<uint8_t> packed) {
         PutWithHole(path, {}, 5 * GiB, packed);
       },
       1, "not a Windows program"},
      {"a section of 3 GiB",
       [](const fs::path& path, std::vector<uint8_t> packed) {
         Store32(&packed, SectionSizeAt, 0xC0000000u);
         PutWithHole(path, Part(packed, 0, StandInImage), 0x200 + 0xC0000000u,
                     Part(packed, StandInImage, packed.size()));
       },
       1, "no setup program is that large"},
      {"a section placed past the file's end",
       [](const fs::path& path, std::vector<uint8_t> packed) {
         Store32(&packed, SectionPlaceAt, 0x100000u);
         Put(path, packed);
       },
       1, "past its end"},
      {"no PE header where the DOS header points",
       [](const fs::path& path, std::vector<uint8_t> packed) {
         packed[PeAt] = 'X';
         Put(path, packed);
       },
       1, "not a Windows program"},
      // What lies between the program and its file list is not the program's: never read.
      {"5 GiB between the program and its file list",
       [](const fs::path& path, std::vector<uint8_t> packed) {
         PutWithHole(path, Part(packed, 0, StandInImage), StandInImage + 5 * GiB,
                     Part(packed, StandInImage, packed.size()));
       },
       0, "OK"},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.Label);
    fs::remove_all(Work / "out");
    ASSERT_EQ(RunMksetup(Work, Pack).Code, 0);
    c.Make(Work / "out/disk1/setup.exe", Bytes(Work / "out/disk1/setup.exe"));
    RunResult verify = RunMksetup(Work, "verify out");
    EXPECT_EQ(verify.Code, c.Code) << verify.Output;
    EXPECT_NE(verify.Output.find(c.Says), std::string::npos) << verify.Output;
  }
  fs::remove_all(Work / "out");
}

TEST_F(Mksetup, ListSaysWhenThereIsNoFileList) {
  RunResult list = RunMksetup(Work, "list in/setup.exe");
  EXPECT_EQ(list.Code, 1);
  EXPECT_NE(list.Output.find("carries no valid file list"), std::string::npos) << list.Output;
}

// Signing with osslsigncode, with a certificate that the test program makes for itself
// (tests/make-test-certificate.sh). Each run of mksetup keeps its temporary files in Work/tmp,
// which must be empty again afterwards.
class SignedMksetup : public Mksetup {
 protected:
  static void SetUpTestSuite() {
    Certificate = new fs::path(fs::temp_directory_path() /
                               ("mksetup_test_certificate_" + std::to_string(::getpid())));
    const std::string make = "'" HV_SOURCE_DIR "/tests/make-test-certificate.sh' '" +
                             Certificate->string() + "' '" + Password + "' >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
  }
  static void TearDownTestSuite() {
    fs::remove_all(*Certificate);
    delete Certificate;
    Certificate = nullptr;
  }
  void SetUp() override {
    Mksetup::SetUp();
    fs::create_directories(Work / "tmp");
  }
  // The options that sign with the test's certificate.
  static std::string Sign() {
    return " --sign '" + (*Certificate / "test.pfx").string() + "' --sign-password '" + Password +
           "'";
  }
  // Runs mksetup with its temporary files in Work/tmp and checks that none is left there.
  RunResult Run(const std::string& args, const std::string& before = "") {
    RunResult result =
        RunMksetup(Work, args, "export TMPDIR='" + (Work / "tmp").string() + "' && " + before);
    EXPECT_TRUE(fs::is_empty(Work / "tmp")) << "temporary files left by: " << args;
    return result;
  }
  // Whether osslsigncode finds the signature of path sound, the test's certificate its root.
  static bool SignatureHolds(const fs::path& path) {
    const std::string check = "osslsigncode verify -CAfile '" +
                              (*Certificate / "test.crt").string() + "' -in '" + path.string() +
                              "' >/dev/null 2>&1";
    return std::system(check.c_str()) == 0;
  }

  static fs::path* Certificate;
  static constexpr const char* Password = "pass word";
};

fs::path* SignedMksetup::Certificate = nullptr;

TEST_F(SignedMksetup, SignedSetupProgramKeepsItsListInFrontOfTheSignature) {
  RunResult pack = Run(std::string(Pack) + Sign());
  ASSERT_EQ(pack.Code, 0) << pack.Output;
  const fs::path setup = Work / "out/disk1/setup.exe";
  EXPECT_TRUE(SignatureHolds(setup));

  // The signer added no padding: its table starts where the packed program ends.
  const std::vector<uint8_t> bytes = Bytes(setup);
  uint64_t end = 0;
  ASSERT_EQ(FindDataEnd(bytes.data(), std::min(bytes.size(), ProgramHeaderBytes), bytes.size(),
                        &end),
            DataEndResult::Signed);
  EXPECT_EQ(end, PackedBytes(Bytes(Work / "in/setup.exe").size()));
  PackedEnd packed;
  std::string reason;
  ASSERT_EQ(ParsePackedEnd(bytes.data(), end, &packed, &reason), TrailerPart::None) << reason;
  EXPECT_EQ(packed.Trailer.Entries.size(), 3u);

  RunResult verify = Run("verify out");
  EXPECT_EQ(verify.Code, 0) << verify.Output;
  EXPECT_NE(verify.Output.find("setup.exe is signed"), std::string::npos) << verify.Output;
  RunResult list = Run("list out/disk1/setup.exe");
  EXPECT_EQ(list.Code, 0) << list.Output;
  EXPECT_NE(list.Output.find("UnInstal.Exe"), std::string::npos) << list.Output;

  // Bytes added behind the signature: neither the installer nor verify takes the program.
  std::vector<uint8_t> added = bytes;
  added.resize(added.size() + 8, 0);
  Put(setup, added);
  verify = Run("verify out");
  EXPECT_EQ(verify.Code, 1) << verify.Output;
  EXPECT_NE(verify.Output.find("bytes follow its signature"), std::string::npos) << verify.Output;
}

// The password from a file (its first line) or from the environment, where no one else reads
// it: each signs as the option does.
TEST_F(SignedMksetup, PasswordFromAFileOrTheEnvironmentSigns) {
  Put(Work / "password.txt", std::vector<uint8_t>(Password, Password + std::strlen(Password)));
  std::vector<uint8_t> line = Bytes(Work / "password.txt");
  line.insert(line.end(), {'\r', '\n'});
  Put(Work / "password-line.txt", line);
  const std::string pfx = " --sign '" + (*Certificate / "test.pfx").string() + "'";
  const struct {
    const char* Label;
    std::string Before, More;
  } cases[] = {
      {"a file", "", pfx + " --sign-password-file password.txt"},
      {"a file's line", "", pfx + " --sign-password-file password-line.txt"},
      {"the environment", "export MKSETUP_SIGN_PASSWORD='" + std::string(Password) + "' &&", pfx},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    fs::remove_all(Work / "out");
    const RunResult pack = Run(std::string(Pack) + c.More, c.Before);
    ASSERT_EQ(pack.Code, 0) << pack.Output;
    EXPECT_TRUE(SignatureHolds(Work / "out/disk1/setup.exe"));
  }
}

// With SOURCE_DATE_EPOCH, the signature carries that time: two packs of the same files, at any
// two times, give the same disk 1 byte for byte.
TEST_F(SignedMksetup, SignedPacksWithOneSourceDateAreTheSame) {
  const std::string epoch = "export SOURCE_DATE_EPOCH=1000000000 &&";  // 2001-09-09 01:46:40 UTC
  ASSERT_EQ(Run(std::string(Pack) + Sign(), epoch).Code, 0);
  const std::string second = std::string(Pack).replace(std::string(Pack).find("--out out"), 9, "--out again");
  ASSERT_EQ(Run(second + Sign(), epoch).Code, 0);
  EXPECT_EQ(Bytes(Work / "out/disk1/setup.exe"), Bytes(Work / "again/disk1/setup.exe"));
  const std::string shown = Work.string() + "/signature.txt";
  ASSERT_EQ(std::system(("osslsigncode verify -CAfile '" + (*Certificate / "test.crt").string() +
                         "' -in '" + (Work / "out/disk1/setup.exe").string() + "' >'" + shown + "' 2>&1")
                            .c_str()),
            0);
  const std::vector<uint8_t> words = Bytes(shown);
  const std::string text(words.begin(), words.end());
  EXPECT_NE(text.find("Sep  9 01:46:40 2001"), std::string::npos) << text;
}

// A stand-in for osslsigncode that notes its arguments and what came on its standard input,
// says that it runs, and then waits until it is ended.
constexpr const char* WaitingSigner =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > \"$SIGNER_NOTES/arguments\"\n"
    "cat > \"$SIGNER_NOTES/input\"\n"
    "echo $$ > \"$SIGNER_NOTES/pid.new\" && mv \"$SIGNER_NOTES/pid.new\" \"$SIGNER_NOTES/pid\"\n"
    "exec sleep 100000\n";

// Whether the process pid has ended (it may wait as a zombie for its parent).
bool Ended(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(status, line)) return true;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// mksetup stopped by a signal while osslsigncode runs: the signer ends with it, the temporary
// folder goes (with a stopping signal; the password never was in it), and no disk set is left.
TEST_F(SignedMksetup, StoppedWhileSigningLeavesNoFileAndNoSigner) {
  fs::create_directories(Work / "bin");
  const fs::path signer = Work / "bin/osslsigncode";
  Put(signer, std::vector<uint8_t>(WaitingSigner, WaitingSigner + std::strlen(WaitingSigner)));
  fs::permissions(signer, fs::perms::owner_all);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(signal);
    fs::remove_all(Work / "out");
    fs::remove_all(Work / "notes");
    fs::create_directories(Work / "notes");
    const std::string command = "cd '" + Work.string() + "' && export TMPDIR='" + (Work / "tmp").string() +
                                "' SIGNER_NOTES='" + (Work / "notes").string() + "' PATH='" +
                                (Work / "bin").string() + ":/usr/bin:/bin' MKSETUP_SIGN_PASSWORD='" +
                                Password + "' && exec '" + MksetupPath + "' " + Pack + " --sign '" +
                                (*Certificate / "test.pfx").string() + "' </dev/null >mksetup.log 2>&1";
    const pid_t mksetup = fork();
    ASSERT_GE(mksetup, 0);
    if (mksetup == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Waits for the signer to run: it says so once it has read its input to its end.
    for (int tries = 0; tries < 6000 && !fs::exists(Work / "notes/pid"); ++tries) usleep(10000);
    std::ifstream notedPid(Work / "notes/pid");
    pid_t child = 0;
    notedPid >> child;
    EXPECT_GT(child, 0) << "the signer did not run";
    EXPECT_EQ(kill(mksetup, signal), 0);
    // A mksetup that does not end of the signal (one that ignores it while its signer runs) is
    // ended here, and fails.
    int status = 0;
    pid_t ended = 0;
    for (int tries = 0; tries < 6000 && (ended = waitpid(mksetup, &status, WNOHANG)) == 0; ++tries)
      usleep(10000);
    if (ended == 0) {
      kill(mksetup, SIGKILL);
      waitpid(mksetup, &status, 0);
      ADD_FAILURE() << "mksetup did not end of the signal";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    if (child <= 0) continue;
    // Killed outright, mksetup cannot wait for its child: the system ends it (at once, but not
    // before this process may look).
    for (int tries = 0; tries < 6000 && !Ended(child); ++tries) usleep(10000);
    EXPECT_TRUE(Ended(child));
    if (!Ended(child)) kill(child, SIGKILL);
    EXPECT_FALSE(fs::exists(Work / "out"));
    // The password came through the pipe, never on the command line.
    const std::vector<uint8_t> input = Bytes(Work / "notes/input");
    EXPECT_EQ(std::string(input.begin(), input.end()), Password);
    const std::vector<uint8_t> arguments = Bytes(Work / "notes/arguments");
    const std::string words(arguments.begin(), arguments.end());
    EXPECT_NE(words.find("-readpass\n-\n"), std::string::npos) << words;
    EXPECT_EQ(words.find(Password), std::string::npos) << words;
    if (signal != SIGKILL) {
      EXPECT_TRUE(fs::is_empty(Work / "tmp"));
    } else {
      // What SIGKILL leaves cannot be removed by mksetup; it holds no password.
      for (const fs::directory_entry& left : fs::recursive_directory_iterator(Work / "tmp")) {
        if (!left.is_regular_file()) continue;
        const std::vector<uint8_t> bytes = Bytes(left.path());
        EXPECT_EQ(std::search(bytes.begin(), bytes.end(), Password, Password + std::strlen(Password)),
                  bytes.end())
            << left.path();
      }
      fs::remove_all(Work / "tmp");
      fs::create_directories(Work / "tmp");
    }
  }
}

// A signing that pack must refuse, writing nothing.
struct SigningCase {
  const char* Label;
  std::function<void(const fs::path& work)> Prepare;  // may be empty
  std::string Before;                                 // shell commands run first
  std::string Args;
  const char* Says;
};

TEST_F(SignedMksetup, SigningThatCannotBeDoneLeavesNothing) {
  const std::string pfx = (*Certificate / "test.pfx").string();
  const std::string pack = Pack;
  const SigningCase cases[] = {
      {"osslsigncode missing", nullptr, "export PATH=/nonexistent &&", pack + Sign(),
       "osslsigncode is not installed"},
      {"wrong password", nullptr, "", pack + " --sign '" + pfx + "' --sign-password wrong",
       "osslsigncode could not sign"},
      {"no password for a locked certificate", nullptr, "", pack + " --sign '" + pfx + "'",
       "osslsigncode could not sign"},
      {"no certificate file", nullptr, "", pack + " --sign none.pfx", "none.pfx: no such file"},
      {"a folder as the certificate", nullptr, "", pack + " --sign in", "in: a folder, not a file"},
      {"wrong password in the environment", nullptr, "export MKSETUP_SIGN_PASSWORD=wrong &&",
       pack + " --sign '" + pfx + "'", "osslsigncode could not sign"},
      {"no password file", nullptr, "", pack + " --sign '" + pfx + "' --sign-password-file none.txt",
       "none.txt: no such file (the file that --sign-password-file names)"},
      {"a password and a password file", nullptr, "",
       pack + " --sign '" + pfx + "' --sign-password x --sign-password-file none.txt",
       "--sign-password and --sign-password-file give the same password: give one"},
      {"password file without a certificate", nullptr, "", pack + " --sign-password-file none.txt",
       "--sign-password-file needs --sign"},
      {"a signing time that is no number", nullptr, "export SOURCE_DATE_EPOCH=yesterday &&", pack + Sign(),
       "SOURCE_DATE_EPOCH=yesterday is no time in whole seconds since 1970"},
      {"password without a certificate", nullptr, "", pack + " --sign-password x",
       "--sign-password needs --sign"},
      {"setup program signed before packing",
       [](const fs::path& work) {
         fs::create_directories(work / "x");
         const std::string sign = "osslsigncode sign -pkcs12 '" +
                                  (*Certificate / "test.pfx").string() + "' -pass '" + Password +
                                  "' -in '" + (work / "in/setup.exe").string() + "' -out '" +
                                  (work / "x/setup.exe").string() + "' >/dev/null";
         ASSERT_EQ(std::system(sign.c_str()), 0);
       },
       "", "pack --setup x/setup.exe --main in/Pelworth.Exe --out out in/HELP.HLP",
       "x/setup.exe is signed"},
  };
  for (const SigningCase& c : cases) {
    SCOPED_TRACE(c.Label);
    fs::remove_all(Work / "x");
    if (c.Prepare) c.Prepare(Work);
    RunResult result = Run(c.Args, c.Before);
    EXPECT_NE(result.Code, 0) << result.Output;
    EXPECT_NE(result.Output.find(c.Says), std::string::npos) << result.Output;
    EXPECT_FALSE(fs::exists(Work / "out")) << result.Output;
  }
}

}  // namespace
