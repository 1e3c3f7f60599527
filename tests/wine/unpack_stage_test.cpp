// The unpack stage as a user meets it: the staging file that the copy stage leaves (the joined
// volumes of a disk set made by mksetup) decoded and split by the stage, run as a real dialog
// in a copy of this program; its questions and messages answered through their windows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/stage_child.h"
#include "driver/stage_helpers.h"
#include "run/blocks.h"

namespace {

class UnpackStageTest : public StageTest {
 protected:
  // A disk set of files (main program first) and its joined volumes as the staging file.
  void MakeSet(const std::string& name, const std::vector<ProductFile>& files) {
    MakeFolders(name);
    Files = files;
    PackDisks(2);
    ASSERT_TRUE(WriteBytes(Staging(), JoinedBytes(Set.Volumes)));
  }
  void MakeSmallSet(const std::string& name) {
    MakeSet(name, {{"Pelworth.Exe", ProductBytes(9000, 1)},
                   {"Data.bin", ProductBytes(7000, 2)},
                   {"Read.txt", ProductBytes(3000, 3)}});
  }
  Process Start() { return StageTest::Start("unpack", 2); }
  // No product file but the main program's name came out of the container.
  void ExpectNothingExtracted() {
    for (size_t i = 1; i < Files.size(); ++i)
      EXPECT_FALSE(PathIsFile(Dest + "\\" + Files[i].Name)) << Files[i].Name;
  }
};

// Where each file goes, with and without a Help folder below the Windows directory.
struct PlacementCase {
  const char* Label;
  bool HelpFolder;
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.Label; }

const PlacementCase PlacementCases[] = {
    {"Help folder present", true},
    {"Help folder missing", false},
};

class PlacementTable : public UnpackStageTest,
                       public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTable, PutsEveryFileInPlaceAndCutsTheContainer) {
  const PlacementCase& c = GetParam();
  MakeSet("unpack_place", {{"Pelworth.Exe", ProductBytes(10000, 1)},
                           {"Guide.hlp", ProductBytes(4000, 2)},
                           {"Empty.dat", ""},
                           {"Block.dat", ProductBytes(2048, 3)},
                           {"Block1.dat", ProductBytes(2049, 4)},
                           {"Z.LIB", ProductBytes(3000, 5)},
                           {"y.dtp", ProductBytes(3000, 6)},
                           {"new.lib", ProductBytes(3000, 7)},
                           {"Keep.txt", ProductBytes(500, 8)}});
  if (c.HelpFolder) {
    ASSERT_TRUE(CreateDirectoryA((Win + "\\Help").c_str(), nullptr));
  }
  // The user's own .LIB and .DTP stay; any other file of a product name is overwritten.
  ASSERT_TRUE(WriteBytes(Dest + "\\Z.LIB", "mine"));
  ASSERT_TRUE(WriteBytes(Dest + "\\y.dtp", "mine too"));
  ASSERT_TRUE(WriteBytes(Dest + "\\Keep.txt", "old"));
  Process p = Start();
  auto r = Finish(p);
  EXPECT_EQ(r["unpack"], "1");
  EXPECT_EQ(r["container_written"], "1");
  EXPECT_EQ(r["file_table"], "freed");
  EXPECT_FALSE(PathIsFile(Staging()));
  std::string bytes;
  for (const ProductFile& f : Files) {
    std::string where = f.Name == "Guide.hlp" && c.HelpFolder ? Win + "\\Help" : Dest;
    ASSERT_TRUE(ReadBytes(where + "\\" + f.Name, &bytes)) << f.Name;
    // The container is among them: cut back to the main program.
    if (f.Name == "Z.LIB") {
      EXPECT_EQ(bytes, "mine");
    } else if (f.Name == "y.dtp") {
      EXPECT_EQ(bytes, "mine too");
    } else {
      EXPECT_TRUE(bytes == f.Bytes) << f.Name << " differs";
    }
  }
  if (c.HelpFolder) {
    EXPECT_FALSE(PathIsFile(Dest + "\\Guide.hlp"));
  }
}

INSTANTIATE_TEST_SUITE_P(Help, PlacementTable, ::testing::ValuesIn(PlacementCases));

TEST_F(UnpackStageTest, CancelConfirmedDuringTheDecodeStops) {
  MakeSet("unpack_cancel", {{"Pelworth.Exe", ProductBytes(12000000, 1)},
                            {"Data.bin", ProductBytes(1000, 2)}});
  Process p = Start();
  HWND dialog = WaitWindowNow("Please Stand By...", p.Pid, 30000);
  ASSERT_NE(dialog, nullptr);
  PostCancelClick(dialog);
  AnswerBox(p, "Exit Marrowgate", IDYES);
  auto r = Finish(p);
  EXPECT_EQ(r["unpack"], "0");
  EXPECT_EQ(r["container_written"], "1");  // the sequence's clean-up removes it
  EXPECT_EQ(r["file_table"], "kept");
  EXPECT_FALSE(PathIsFile(Staging()));
  std::string container;
  ASSERT_TRUE(ReadBytes(Container(), &container));
  EXPECT_LT(container.size(), Files[0].Bytes.size());
  EXPECT_EQ(container.size() % BufferBlockSize, 0u);
  EXPECT_TRUE(Files[0].Bytes.compare(0, container.size(), container) == 0);
  ExpectNothingExtracted();
}

// ---- failures: nothing is extracted from a container that does not hold the archive ----

TEST_F(UnpackStageTest, MissingStagingFileSaysSo) {
  MakeSmallSet("unpack_nostaging");
  ASSERT_TRUE(DeleteFileA(Staging().c_str()));
  Process p = Start();
  EXPECT_EQ(AnswerBox(p, "Error", IDOK), "Marrowgate was unable to install its files.");
  auto r = Finish(p);
  EXPECT_EQ(r["unpack"], "0");
  EXPECT_EQ(r["container_written"], "1");
  std::string container;
  ASSERT_TRUE(ReadBytes(Container(), &container));
  EXPECT_TRUE(container.empty());
  ExpectNothingExtracted();
}

TEST_F(UnpackStageTest, StagingFileThatCannotBeOpenedIsReported) {
  MakeSmallSet("unpack_staginglocked");
  HANDLE held = CreateFileA(Staging().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Process p = Start();
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find("cannot open " + Staging()), std::string::npos) << text;
  auto r = Finish(p);
  CloseHandle(held);
  EXPECT_EQ(r["unpack"], "0");
  EXPECT_TRUE(PathIsFile(Staging()));
  ExpectNothingExtracted();
}

TEST_F(UnpackStageTest, TruncatedStagingFileIsReported) {
  MakeSmallSet("unpack_truncated");
  std::string staging;
  ASSERT_TRUE(ReadBytes(Staging(), &staging));
  ASSERT_TRUE(WriteBytes(Staging(), staging.substr(0, staging.size() / 2)));
  Process p = Start();
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find("cannot read " + Staging()), std::string::npos) << text;
  EXPECT_NE(text.find("ends too early"), std::string::npos) << text;
  auto r = Finish(p);
  EXPECT_EQ(r["unpack"], "0");
  EXPECT_EQ(r["container_written"], "1");
  EXPECT_FALSE(PathIsFile(Staging()));
  ExpectNothingExtracted();
}

// A staging file whose stream does not end where the file list says: its bytes decode to
// other bytes, and nothing may be extracted from them.
struct StreamEndCase {
  const char* Label;
  void (*Spoil)(std::string* staging, size_t secondVolume);  // secondVolume: where it starts
};
void PrintTo(const StreamEndCase& c, std::ostream* os) { *os << c.Label; }

const StreamEndCase StreamEndCases[] = {
    {"bytes behind the archive", [](std::string* staging, size_t) { *staging += "\x5A\x5A\x5A\x5A"; }},
    {"the start of volume 2 zeroed",
     [](std::string* staging, size_t second) { staging->replace(second, 64, 64, '\0'); }},
};

class StreamEndTable : public UnpackStageTest,
                       public ::testing::WithParamInterface<StreamEndCase> {};

TEST_P(StreamEndTable, IsRefusedBeforeAnythingIsExtracted) {
  MakeSet("unpack_streamend", {{"Pelworth.Exe", ProductBytes(40000, 1)},
                               {"Data.bin", ProductBytes(30000, 2)},
                               {"Read.txt", ProductBytes(5000, 3)}});
  std::string staging, first;
  ASSERT_TRUE(ReadBytes(Staging(), &staging));
  ASSERT_TRUE(ReadBytes(Set.Volumes[0], &first));
  ASSERT_GT(staging.size(), first.size() + 64);
  GetParam().Spoil(&staging, first.size());
  ASSERT_TRUE(WriteBytes(Staging(), staging));
  Process p = Start();
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find(Staging()), std::string::npos) << text;
  auto r = Finish(p);
  EXPECT_EQ(r["unpack"], "0");
  EXPECT_EQ(r["container_written"], "1");  // the sequence's clean-up removes it
  ExpectNothingExtracted();
}

INSTANTIATE_TEST_SUITE_P(Damage, StreamEndTable, ::testing::ValuesIn(StreamEndCases));

TEST_F(UnpackStageTest, FullDiskWhileWritingTheContainerIsReported) {
  MakeSmallSet("unpack_full");
  ASSERT_TRUE(UnixSymlink("/dev/full", Container()));
  Process p = Start();
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find("cannot write " + Container()), std::string::npos) << text;
  EXPECT_NE(text.find("the disk is full"), std::string::npos) << text;
  auto r = Finish(p);
  RemoveUnixLink(Container());
  EXPECT_EQ(r["unpack"], "0");
  ExpectNothingExtracted();
}

// Another program writes a file where the main program goes: it can be neither kept aside nor
// written over, so the stage stops before it writes anything, and the file stays as it is.
TEST_F(UnpackStageTest, ContainerThatAnotherProgramHoldsIsLeftAsItIs) {
  MakeSmallSet("unpack_held");
  ASSERT_TRUE(WriteBytes(Container(), "theirs"));
  HANDLE held = CreateFileA(Container().c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Process p = Start();
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find("cannot create " + Container()), std::string::npos) << text;
  EXPECT_NE(text.find("it is in use by another program"), std::string::npos) << text;
  auto r = Finish(p);
  CloseHandle(held);
  EXPECT_EQ(r["unpack"], "0");
  EXPECT_EQ(r["container_written"], "0");
  std::string bytes;
  EXPECT_TRUE(ReadBytes(Container(), &bytes) && bytes == "theirs");
  ExpectNothingExtracted();
}

TEST_F(UnpackStageTest, ContainerThatCannotBeOpenedAtAllIsReported) {
  MakeSmallSet("unpack_nocontainer");
  // A folder where the main program goes: neither creating nor opening it as a file works.
  ASSERT_TRUE(CreateDirectoryA(Container().c_str(), nullptr));
  Process p = Start();
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find("cannot create " + Container()), std::string::npos) << text;
  auto r = Finish(p);
  EXPECT_EQ(r["unpack"], "0");
  EXPECT_EQ(r["container_written"], "0");
  EXPECT_TRUE(PathIsFile(Staging()));
  ExpectNothingExtracted();
}

TEST_F(UnpackStageTest, ContainerThatCannotBeCutBackIsReported) {
  MakeSmallSet("unpack_nocut");
  // A device takes every write and gives bytes to every read, but cannot be cut to a length.
  ASSERT_TRUE(UnixSymlink("/dev/zero", Container()));
  Process p = Start();
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find("cannot shorten " + Container()), std::string::npos) << text;
  auto r = Finish(p);
  RemoveUnixLink(Container());
  EXPECT_EQ(r["unpack"], "0");
}

TEST_F(UnpackStageTest, FileThatCannotBeCreatedAnywhereIsReported) {
  MakeSet("unpack_nocreate", {{"Pelworth.Exe", ProductBytes(9000, 1)},
                              {"First.dat", ProductBytes(3000, 2)},
                              {"Guide.hlp", ProductBytes(3000, 3)},
                              {"Last.dat", ProductBytes(3000, 4)}});
  // Folders in the way in both places the help file may go.
  ASSERT_TRUE(CreateDirectoryA((Win + "\\Help").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((Win + "\\Help\\Guide.hlp").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((Dest + "\\Guide.hlp").c_str(), nullptr));
  Process p = Start();
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find("cannot create " + Dest + "\\Guide.hlp"), std::string::npos) << text;
  auto r = Finish(p);
  EXPECT_EQ(r["unpack"], "0");
  EXPECT_TRUE(PathIsFile(Dest + "\\First.dat"));  // written before the failure, and kept
  EXPECT_FALSE(PathIsFile(Dest + "\\Last.dat"));
}

TEST_F(UnpackStageTest, FileThatCannotBeWrittenInFullIsRemovedAndReported) {
  MakeSmallSet("unpack_nowrite");
  ASSERT_TRUE(UnixSymlink("/dev/full", Dest + "\\Data.bin"));
  Process p = Start();
  std::string text = AnswerBox(p, "Marrowgate", IDOK);
  EXPECT_NE(text.find("cannot write " + Dest + "\\Data.bin"), std::string::npos) << text;
  auto r = Finish(p);
  EXPECT_EQ(r["unpack"], "0");
  EXPECT_FALSE(PathIsFile(Dest + "\\Read.txt"));
  RemoveUnixLink(Dest + "\\Data.bin");
}

}  // namespace

int main(int argc, char** argv) { return StageTestMain(argc, argv); }
