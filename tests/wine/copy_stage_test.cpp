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

namespace {

constexpr int kExitMs = 60000;

class CopyStageTest : public ::testing::Test {
 protected:
  // A disk set of a small product (main program and two files) in `disks` volumes.
  void MakeSet(const std::string& name, int disks, size_t mainSize = 20000) {
    dir_ = FreshDir(name);
    dest_ = dir_ + "\\dest";
    CreateDirectoryA(dest_.c_str(), nullptr);
    result_ = dir_ + "\\result.txt";
    files_ = {{"Pelworth.Exe", ProductBytes(mainSize, 1)},
              {"Data.bin", ProductBytes(30000, 2)},
              {"Read.txt", ProductBytes(5000, 3)}};
    std::string log;
    ASSERT_TRUE(MakeStageDisks(dir_, files_, disks, &set_, &log)) << log;
  }
  // The disk of volume k (1-based) put into the drive: its volume appears beside the program.
  void InsertDisk(int k) {
    EXPECT_TRUE(CopyOneFile(set_.volumes[k - 1], set_.disk1 + "\\" + VolumeName(k)));
  }
  static std::string VolumeName(int k) {
    return k == 1 ? "Pelworth.001" : "Pelworth.00" + std::to_string(k);
  }
  Process Start(int diskCount, const std::string& mode = "copy") {
    return StartStages(set_, mode, diskCount, dest_, dir_, result_);
  }
  // Waits for the program to end and gives its results.
  std::map<std::string, std::string> Finish(Process& p) {
    bool ended = WaitExit(p, kExitMs);
    EndProcess(p);
    EXPECT_TRUE(ended) << "the stage did not end (a window left open?)";
    return ReadStageResults(result_);
  }
  std::string Staging() const { return dest_ + "\\Pelworth._HV"; }
  // Answers the next message box of p captioned caption; gives its text.
  std::string AnswerBox(const Process& p, const std::string& caption, int button) {
    std::string text;
    EXPECT_TRUE(Answer(caption, button, &text, 20000, p.pid)) << "no box \"" << caption << '"';
    return text;
  }

  // Waits for a disk prompt, puts disk k in while it is up, then answers it; gives its text.
  std::string AnswerBoxLater(const Process& p, int k, int button) {
    HWND box = WaitWindow("Marrowgate", 20000, p.pid);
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

  std::string dir_, dest_, result_;
  std::vector<ProductFile> files_;
  DiskSet set_;
};

TEST_F(CopyStageTest, AllVolumesInOneFolderInstallsEveryFileWithoutAPrompt) {
  MakeSet("copy_all", 3);
  InsertDisk(2);
  InsertDisk(3);
  Process p = Start(3, "both");
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "1");
  EXPECT_EQ(r["unpack"], "1");
  EXPECT_EQ(r["volume"], "Pelworth.003");
  EXPECT_EQ(r["failure"], "");
  EXPECT_EQ(r["file_table"], "freed");
  for (const ProductFile& f : files_) {
    std::string bytes;
    EXPECT_TRUE(ReadBytes(dest_ + "\\" + f.name, &bytes)) << f.name;
    EXPECT_TRUE(bytes == f.bytes) << f.name << " differs";
  }
  EXPECT_FALSE(PathIsFile(Staging()));
}

// The sample product's archive is about the size the installer expects: the copy's meter ends
// at 100%.
TEST_F(CopyStageTest, ArchiveOfTheExpectedSizeEndsTheMeterAt100) {
  dir_ = FreshDir("copy_expected_size");
  dest_ = dir_ + "\\dest";
  CreateDirectoryA(dest_.c_str(), nullptr);
  result_ = dir_ + "\\result.txt";
  for (const std::string& name : SampleProductFiles()) {
    files_.push_back({name, ""});
    ASSERT_TRUE(ReadBytes(SampleDir() + "\\" + name, &files_.back().bytes)) << name;
  }
  std::string log;
  ASSERT_TRUE(MakeStageDisks(dir_, files_, 3, &set_, &log)) << log;
  InsertDisk(2);
  InsertDisk(3);
  Process p = Start(3);
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "1");
  EXPECT_EQ(r["copy_percent"], "100") << "archive of " << JoinedBytes(set_.volumes).size()
                                      << " bytes, " << ExpectedArchiveSize << " expected";
}

// DiskCount below 2 copies the first volume only, above 4 stops at the fourth.
struct DiskCountCase {
  const char* label;
  int volumesMade;
  int diskCount;
  int volumesCopied;
  const char* lastVolume;
};
void PrintTo(const DiskCountCase& c, std::ostream* os) { *os << c.label; }

const DiskCountCase kDiskCountCases[] = {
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
  MakeSet("copy_count", c.volumesMade);
  for (int k = 2; k <= c.volumesMade; ++k) InsertDisk(k);
  Process p = Start(c.diskCount);
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "1");
  EXPECT_EQ(r["staging_written"], "1");
  EXPECT_EQ(r["volume"], c.lastVolume);
  std::string staging;
  ASSERT_TRUE(ReadBytes(Staging(), &staging));
  std::vector<std::string> copied(set_.volumes.begin(), set_.volumes.begin() + c.volumesCopied);
  EXPECT_TRUE(staging == JoinedBytes(copied)) << "staging file holds " << staging.size();
}

INSTANTIATE_TEST_SUITE_P(Counts, DiskCountTable, ::testing::ValuesIn(kDiskCountCases));

TEST_F(CopyStageTest, DiskInsertedAfterItsPromptIsCopiedOnOkAndOnCancel) {
  MakeSet("copy_prompt", 3);
  Process p = Start(3);
  EXPECT_EQ(AnswerBoxLater(p, 2, IDOK), "Please Insert Disk number 2");
  EXPECT_EQ(AnswerBoxLater(p, 3, IDCANCEL), "Please Insert Disk number 3");
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "1");
  std::string staging;
  ASSERT_TRUE(ReadBytes(Staging(), &staging));
  EXPECT_TRUE(staging == JoinedBytes(set_.volumes));
}

TEST_F(CopyStageTest, WrongDiskAsksAgainAndCancelAtAPromptStops) {
  MakeSet("copy_wrong", 3);
  Process p = Start(3);
  EXPECT_EQ(AnswerBox(p, "Marrowgate", IDOK), "Please Insert Disk number 2");
  std::string wrong = AnswerBox(p, "", IDOK);
  EXPECT_EQ(wrong, WrongDiskMessage);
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
  EXPECT_TRUE(staging == JoinedBytes({set_.volumes[0], set_.volumes[1]}));
}

TEST_F(CopyStageTest, CancelConfirmedDuringTheCopyStopsAfterTheBlock) {
  MakeSet("copy_cancel", 1, 8000000);
  Process p = Start(1);
  HWND dialog = WaitWindowNow("Please Stand By...", p.pid, 30000);
  ASSERT_NE(dialog, nullptr);
  PostCancelClick(dialog);
  AnswerBox(p, "Exit Marrowgate", IDYES);
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "0");
  EXPECT_EQ(r["staging_written"], "1");
  std::string staging, volume;
  ASSERT_TRUE(ReadBytes(Staging(), &staging));
  ASSERT_TRUE(ReadBytes(set_.volumes[0], &volume));
  EXPECT_LT(staging.size(), volume.size());
  EXPECT_EQ(staging.size() % 2048, 0u);
  EXPECT_TRUE(volume.compare(0, staging.size(), staging) == 0);
}

// ---- failures: a message naming the file and the problem, the stage ends with 0 ----

TEST_F(CopyStageTest, DamagedTrailerStopsBeforeAnythingIsWritten) {
  MakeSet("copy_trailer", 1);
  std::string program;
  ASSERT_TRUE(ReadBytes(set_.program, &program));
  program[program.size() - 5] = 0;  // no entries
  ASSERT_TRUE(WriteBytes(set_.program, program));
  Process p = Start(1);
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find("damaged"), std::string::npos) << text;
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "0");
  EXPECT_EQ(r["staging_written"], "0");
  EXPECT_FALSE(PathIsFile(Staging()));
}

TEST_F(CopyStageTest, MissingFirstVolumeStopsBeforeAnythingIsWritten) {
  MakeSet("copy_novolume", 1);
  ASSERT_TRUE(DeleteFileA((set_.disk1 + "\\Pelworth.001").c_str()));
  Process p = Start(1);
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find(set_.disk1 + "\\Pelworth.001"), std::string::npos) << text;
  EXPECT_NE(text.find("missing"), std::string::npos) << text;
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "0");
  EXPECT_EQ(r["staging_written"], "0");
  EXPECT_FALSE(PathIsFile(Staging()));
}

TEST_F(CopyStageTest, StagingFileThatCannotBeCreatedIsReported) {
  MakeSet("copy_nostaging", 1);
  ASSERT_TRUE(CreateDirectoryA(Staging().c_str(), nullptr));  // a folder in the way
  Process p = Start(1);
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find(Staging()), std::string::npos) << text;
  auto r = Finish(p);
  EXPECT_EQ(r["copy"], "0");
  EXPECT_EQ(r["staging_written"], "0");
  EXPECT_TRUE(PathIsDir(Staging()));
}

TEST_F(CopyStageTest, ReadFailureInsideAVolumeIsReported) {
  MakeSet("copy_readfail", 2);
  InsertDisk(2);
  // The second volume is a file whose reads fail, as on a damaged disk.
  std::string volume = set_.disk1 + "\\Pelworth.002";
  ASSERT_TRUE(UnixSymlink("/proc/self/mem", volume));
  Process p = Start(2);
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find("cannot read " + volume), std::string::npos) << text;
  auto r = Finish(p);
  RemoveUnixLink(volume);
  EXPECT_EQ(r["copy"], "0");
  EXPECT_EQ(r["staging_written"], "1");  // the sequence's clean-up removes it
}

TEST_F(CopyStageTest, FullDiskWhileWritingTheStagingFileIsReported) {
  MakeSet("copy_writefail", 1);
  ASSERT_TRUE(UnixSymlink("/dev/full", Staging()));
  Process p = Start(1);
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find("cannot write " + Staging()), std::string::npos) << text;
  EXPECT_NE(text.find("the disk is full"), std::string::npos) << text;
  auto r = Finish(p);
  RemoveUnixLink(Staging());
  EXPECT_EQ(r["copy"], "0");
  EXPECT_EQ(r["staging_written"], "1");
}

}  // namespace

int main(int argc, char** argv) {
  int code = 0;
  if (RunStageChildIfAsked(argc, argv, &code)) return code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
