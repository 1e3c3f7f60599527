// The volume copy stage as a user meets it: disk sets made by mksetup, the stage run as a real
// dialog in a copy of this program, its prompts and questions answered through their windows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/sample_helpers.h"
#include "driver/stage_child.h"
#include "driver/stage_helpers.h"
#include "media/copy_stage_pure.h"
#include "run/blocks.h"
#include "run/profile.h"
#include "ui/meter_pure.h"

namespace {

class CopyStageTest : public StageTest {
 public:
  // A disk set of a small product (main program and two files) in `disks` volumes.
  void MakeSet(const std::string& name, int disks, size_t mainSize = 20000) {
    MakeFolders(name);
    Files = {{"Pelworth.Exe", ProductBytes(mainSize, 1)},
             {"Data.bin", ProductBytes(30000, 2)},
             {"Read.txt", ProductBytes(5000, 3)}};
    PackDisks(disks);
  }
  // The same with entries files of 100 bytes after the main program (255: the longest list).
  void MakeSetOfEntries(const std::string& name, int disks, int entries) {
    MakeFolders(name);
    Files = {{"Pelworth.Exe", ProductBytes(20000, 1)}};
    for (int i = 1; i <= entries; ++i)
      Files.push_back({"F" + std::to_string(i) + ".dat", ProductBytes(100, 10 + i)});
    PackDisks(disks);
  }
  // The disk of volume k (1-based) put into the drive: its volume appears beside the program.
  void InsertDisk(int k) {
    EXPECT_TRUE(CopyOneFile(Set.Volumes[k - 1], VolumeOnDisk1(k)));
  }
  // Where the copy stage looks for volume k: beside the program on disk 1.
  std::string VolumeOnDisk1(int k) const { return Set.Disk1 + "\\" + VolumeName(VolumeFile, k); }
  Process Start(int diskCount, const std::string& mode = "copy") {
    return StageTest::Start(mode, diskCount);
  }

  // Waits for a disk prompt, puts disk k in while it is up, then answers it; gives its text.
  std::string AnswerBoxLater(const Process& p, int k, int button) {
    HWND box = WaitWindow("Marrowgate", 20000, p.Pid);
    if (box == nullptr) {
      ADD_FAILURE() << "no prompt for disk " << k;
      return "";
    }
    std::string text = MessageBoxText(box);
    InsertDisk(k);
    AnswerMessageBox(box, button);
    WaitGone(box, 10000);
    return text;
  }
  // Disk k put into the drive with one byte of its volume changed, as on a failing floppy
  // (disk 1's volume is there from the start).
  void InsertDamagedDisk(int k) {
    if (k > 1) InsertDisk(k);
    std::string bytes;
    ASSERT_TRUE(ReadBytes(VolumeOnDisk1(k), &bytes));
    bytes[bytes.size() / 3] ^= 0x04;
    ASSERT_TRUE(WriteBytes(VolumeOnDisk1(k), bytes));
  }
};

TEST_F(CopyStageTest, AllVolumesInOneFolderInstallsEveryFileWithoutAPrompt) {
  MakeSet("copy_all", 3);
  InsertDisk(2);
  InsertDisk(3);
  Process p = Start(3, "both");
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "1");
  EXPECT_EQ(r["copy_percent"], "100") << "a small product's copy ends at 100% too";
  EXPECT_EQ(r["unpack"], "1");
  EXPECT_EQ(r["volume"], "Pelworth.003");
  EXPECT_EQ(r["failure"], "");
  EXPECT_EQ(r["file_table"], "freed");
  for (const ProductFile& f : Files) {
    std::string bytes;
    EXPECT_TRUE(ReadBytes(Dest + "\\" + f.Name, &bytes)) << f.Name;
    EXPECT_TRUE(bytes == f.Bytes) << f.Name << " differs";
  }
  EXPECT_FALSE(PathIsFile(Staging()));
}

// The sample product's archive: the copy's meter ends at 100%.
TEST_F(CopyStageTest, SampleArchiveEndsTheMeterAt100) {
  MakeFolders("copy_expected_size");
  for (const std::string& name : SampleProductFiles()) {
    Files.push_back({name, ""});
    ASSERT_TRUE(ReadBytes(SampleDir() + "\\" + name, &Files.back().Bytes)) << name;
  }
  PackDisks(3);
  InsertDisk(2);
  InsertDisk(3);
  Process p = Start(3);
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "1");
  EXPECT_EQ(r["copy_percent"], "100") << "archive of " << JoinedBytes(Set.Volumes).size()
                                      << " bytes";
}

// DiskCount below 2 copies the first volume only, above 4 stops at the fourth.
struct DiskCountCase {
  const char* Label;
  int VolumesMade;
  int DiskCount;
  int VolumesCopied;
  const char* LastVolume;
};
void PrintTo(const DiskCountCase& c, std::ostream* os) { *os << c.Label; }

const DiskCountCase DiskCountCases[] = {
    {"count 0", 1, 0, 1, "Pelworth.001"},
    {"count 1", 1, 1, 1, "Pelworth.001"},
    {"count 1 of 3 volumes", 3, 1, 1, "Pelworth.001"},
    {"count 3", 3, 3, 3, "Pelworth.003"},
    {"count 5 as 4", 4, 5, 4, "Pelworth.004"},
};

class DiskCountTable : public CopyStageTest,
                       public ::testing::WithParamInterface<DiskCountCase> {};

TEST_P(DiskCountTable, CopiesTheVolumesInOrder) {
  const DiskCountCase& c = GetParam();
  MakeSet("copy_count", c.VolumesMade);
  for (int k = 2; k <= c.VolumesMade; ++k) InsertDisk(k);
  Process p = Start(c.DiskCount);
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "1");
  EXPECT_EQ(r["staging_written"], "1");
  EXPECT_EQ(r["volume"], c.LastVolume);
  std::string staging;
  ASSERT_TRUE(ReadBytes(Staging(), &staging));
  std::vector<std::string> copied(Set.Volumes.begin(), Set.Volumes.begin() + c.VolumesCopied);
  EXPECT_TRUE(staging == JoinedBytes(copied)) << "staging file holds " << staging.size();
}

INSTANTIATE_TEST_SUITE_P(Counts, DiskCountTable, ::testing::ValuesIn(DiskCountCases));

TEST_F(CopyStageTest, DiskInsertedAfterItsPromptIsCopiedOnOkAndOnCancel) {
  MakeSet("copy_prompt", 3);
  Process p = Start(3);
  EXPECT_EQ(AnswerBoxLater(p, 2, IDOK), "Please Insert Disk number 2");
  EXPECT_EQ(AnswerBoxLater(p, 3, IDCANCEL), "Please Insert Disk number 3");
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "1");
  std::string staging;
  ASSERT_TRUE(ReadBytes(Staging(), &staging));
  EXPECT_TRUE(staging == JoinedBytes(Set.Volumes));
}

TEST_F(CopyStageTest, WrongDiskAsksAgainAndCancelAtAPromptStops) {
  MakeSet("copy_wrong", 3);
  Process p = Start(3);
  EXPECT_EQ(AnswerBox(p, "Marrowgate", IDOK), "Please Insert Disk number 2");
  std::string wrong = AnswerBox(p, "", IDOK);
  EXPECT_EQ(wrong,
            "This is not the appropriate disk.\r\nPlease insert the correct disk and Press Enter");
  // Asked again; this time the disk is in.
  EXPECT_EQ(AnswerBoxLater(p, 2, IDOK), "Please Insert Disk number 2");
  // Disk 3 never comes.
  EXPECT_EQ(AnswerBox(p, "Marrowgate", IDCANCEL), "Please Insert Disk number 3");
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "0");
  EXPECT_EQ(r["volume"], "Pelworth.003");
  EXPECT_EQ(r["staging_written"], "1");
  std::string staging;
  ASSERT_TRUE(ReadBytes(Staging(), &staging));
  EXPECT_TRUE(staging == JoinedBytes({Set.Volumes[0], Set.Volumes[1]}));
}

TEST_F(CopyStageTest, CancelConfirmedDuringTheCopyStopsAfterTheBlock) {
  MakeSet("copy_cancel", 1, 8000000);
  Process p = Start(1);
  HWND dialog = WaitWindowNow("Please Stand By...", p.Pid, 30000);
  ASSERT_NE(dialog, nullptr);
  PostCancelClick(dialog);
  AnswerBox(p, "Exit Marrowgate", IDYES);
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "0");
  EXPECT_EQ(r["staging_written"], "1");
  std::string staging, volume;
  ASSERT_TRUE(ReadBytes(Staging(), &staging));
  ASSERT_TRUE(ReadBytes(Set.Volumes[0], &volume));
  EXPECT_LT(staging.size(), volume.size());
  EXPECT_EQ(staging.size() % BufferBlockSize, 0u);
  EXPECT_TRUE(volume.compare(0, staging.size(), staging) == 0);
}

// ---- a damaged volume: named at its disk, then another copy or Cancel ----

// The meter counts the bytes of the sound copy only: a main program large enough that the
// damaged copy of disk 2, counted as well, would show in the meter's last whole percent.
TEST_F(CopyStageTest, DamagedVolumeIsTakenBackAndAnotherCopyCopiedOnRetry) {
  MakeSet("copy_damaged_retry", 3, 600000);
  InsertDamagedDisk(2);
  InsertDisk(3);
  Process p = Start(3);
  const std::string text = AnswerBoxLater(p, 2, IDRETRY);
  EXPECT_NE(text.find("Disk number 2 is damaged: " + VolumeOnDisk1(2)), std::string::npos)
      << text;
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "1");
  std::string staging;
  ASSERT_TRUE(ReadBytes(Staging(), &staging));
  EXPECT_TRUE(staging == JoinedBytes(Set.Volumes))
      << "the staging file holds the damaged copy's bytes (" << staging.size() << " bytes)";
  const int32_t archive = static_cast<int32_t>(JoinedBytes(Set.Volumes).size());
  const int32_t twice = archive + static_cast<int32_t>(JoinedBytes({Set.Volumes[1]}).size());
  ASSERT_NE(MeterPercent(twice, archive), 100) << "disk 2 too small to show in the meter";
  EXPECT_EQ(r["copy_percent"], "100");
}

// A damaged disk is refused wherever it lies in the set, the last one too, and whatever the
// length of the file list, behind which the sums lie.
struct DamagedDiskCase {
  const char* Label;
  int Disks;    // volumes made, all inserted, and the DiskCount
  int Entries;  // files after the main program
  int Damaged;  // the disk with a changed byte
};
void PrintTo(const DamagedDiskCase& c, std::ostream* os) { *os << c.Label; }

const DamagedDiskCase DamagedDiskCases[] = {
    {"disk 2 of 3", 3, 2, 2},
    {"the last disk, 3 of 3", 3, 2, 3},
    {"the only disk", 1, 2, 1},
    {"disk 1 of 2 behind the longest file list", 2, 255, 1},
};

class DamagedDiskTable : public CopyStageTest,
                         public ::testing::WithParamInterface<DamagedDiskCase> {};

TEST_P(DamagedDiskTable, CancelAtADamagedVolumeEndsTheStageWith0) {
  const DamagedDiskCase& c = GetParam();
  MakeSetOfEntries("copy_damaged_cancel", c.Disks, c.Entries);
  for (int k = 1; k <= c.Disks; ++k) {
    if (k == c.Damaged) {
      InsertDamagedDisk(k);
    } else if (k > 1) {
      InsertDisk(k);
    }
  }
  Process p = Start(c.Disks);
  const std::string text = AnswerBox(p, "Marrowgate", IDCANCEL);
  EXPECT_NE(text.find("Disk number " + std::to_string(c.Damaged) + " is damaged"),
            std::string::npos)
      << text;
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "0");
  EXPECT_EQ(r["staging_written"], "1");  // the sequence's clean-up removes it
}

INSTANTIATE_TEST_SUITE_P(Disks, DamagedDiskTable, ::testing::ValuesIn(DamagedDiskCases));

// ---- failures: a message naming the file and the problem, the stage ends with 0 ----

// What is left of the staging file after a failure.
enum class StagingLeft { Nothing, TheFolderInTheWay, Something };

struct CopyFailureCase {
  const char* Label;
  const char* Folder;
  int Disks;  // volumes made, all inserted, and the DiskCount
  // Spoils the set before the start; gives a path it linked to a Unix file ("" for none).
  std::string (*Spoil)(CopyStageTest& t);
  // What the failure message must name.
  std::vector<std::string> (*Words)(const CopyStageTest& t);
  const char* StagingWritten;
  StagingLeft Left;
};
void PrintTo(const CopyFailureCase& c, std::ostream* os) { *os << c.Label; }

const CopyFailureCase CopyFailureCases[] = {
    {"damaged trailer", "copy_trailer", 1,
     [](CopyStageTest& t) {
       std::string program;
       EXPECT_TRUE(ReadBytes(t.Set.Program, &program));
       program[program.size() - TrailerSumBytes - 5] = 0;  // no entries
       EXPECT_TRUE(WriteBytes(t.Set.Program, program));
       return std::string();
     },
     [](const CopyStageTest&) { return std::vector<std::string>{"damaged"}; }, "0",
     StagingLeft::Nothing},
    // A sound block that names fewer disks than the stage reads would let the others in
    // unchecked: the setup program is refused before anything is copied.
    {"sums of fewer disks than it reads", "copy_fewsums", 3,
     [](CopyStageTest& t) {
       EXPECT_TRUE(KeepSumsOfFirstVolumes(t.Set.Program, 1));
       return std::string();
     },
     [](const CopyStageTest&) {
       return std::vector<std::string>{"damaged", "cover 1 of the 3 disks"};
     },
     "0", StagingLeft::Nothing},
    {"missing first volume", "copy_novolume", 1,
     [](CopyStageTest& t) {
       EXPECT_TRUE(DeleteFileA(t.VolumeOnDisk1(1).c_str()));
       return std::string();
     },
     [](const CopyStageTest& t) { return std::vector<std::string>{t.VolumeOnDisk1(1), "missing"}; },
     "0", StagingLeft::Nothing},
    {"staging file that cannot be created", "copy_nostaging", 1,
     [](CopyStageTest& t) {
       EXPECT_TRUE(CreateDirectoryA(t.Staging().c_str(), nullptr));  // a folder in the way
       return std::string();
     },
     [](const CopyStageTest& t) { return std::vector<std::string>{t.Staging()}; }, "0",
     StagingLeft::TheFolderInTheWay},
    // The sequence's clean-up removes the staging file that the stage began.
    {"read failure inside a volume", "copy_readfail", 2,
     [](CopyStageTest& t) {
       // The second volume is a file whose reads fail, as on a damaged disk.
       EXPECT_TRUE(UnixSymlink("/proc/self/mem", t.VolumeOnDisk1(2)));
       return t.VolumeOnDisk1(2);
     },
     [](const CopyStageTest& t) {
       return std::vector<std::string>{"cannot read " + t.VolumeOnDisk1(2)};
     },
     "1", StagingLeft::Something},
    {"full disk while writing the staging file", "copy_writefail", 1,
     [](CopyStageTest& t) {
       EXPECT_TRUE(UnixSymlink("/dev/full", t.Staging()));
       return t.Staging();
     },
     [](const CopyStageTest& t) {
       return std::vector<std::string>{"cannot write " + t.Staging(), "the disk is full"};
     },
     "1", StagingLeft::Something},
};

class CopyFailureTable : public CopyStageTest,
                         public ::testing::WithParamInterface<CopyFailureCase> {};

TEST_P(CopyFailureTable, IsReportedAndEndsTheStageWith0) {
  const CopyFailureCase& c = GetParam();
  MakeSet(c.Folder, c.Disks);
  for (int k = 2; k <= c.Disks; ++k) InsertDisk(k);
  const std::string linked = c.Spoil(*this);
  Process p = Start(c.Disks);
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  for (const std::string& word : c.Words(*this))
    EXPECT_NE(text.find(word), std::string::npos) << text;
  auto r = Finish(p);
  if (!linked.empty()) RemoveUnixLink(linked);
  EXPECT_EQ(r["copy"], "0");
  EXPECT_EQ(r["staging_written"], c.StagingWritten);
  if (c.Left == StagingLeft::Nothing) {
    EXPECT_FALSE(PathIsFile(Staging()));
  } else if (c.Left == StagingLeft::TheFolderInTheWay) {
    EXPECT_TRUE(PathIsDir(Staging()));
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, CopyFailureTable, ::testing::ValuesIn(CopyFailureCases));

}  // namespace

int main(int argc, char** argv) { return StageTestMain(argc, argv); }
