// Directory tests and the making of the destination, on real directories below C:\hvtest.
#include "system/files.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "driver/driver.h"
#include "driver/system_helpers.h"
#include "run/state.h"

namespace {

// C:\hvtest\dirs with a directory "Sub" and a file "file.txt"; the current directory and
// DestinationDir are put back afterwards.
class Directories : public ::testing::Test {
 protected:
  // DestinationDir is set to the marker "untouched" so that a test can see whether
  // MakeDestinationDir assigned it.
  void SetUp() override {
    Root = FreshDir("dirs");
    ASSERT_TRUE(CreateDirectoryA((Root + "\\Sub").c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(Root + "\\file.txt", "x"));
    StartDir = CurrentDirectory();
    DestinationDir = "untouched";
  }
  // The current directory is restored before RemoveTree, because MakeDestinationDir can leave the
  // process inside Root, and Windows does not remove a directory that is a process's current
  // directory.
  void TearDown() override {
    SetCurrentDirectoryA(StartDir.c_str());
    DestinationDir.clear();
    RemoveTree(Root);
  }
  std::string Root;
  std::string StartDir;
};

struct ExistsCase {
  const char* Label;
  std::string Path;  // "%" stands for the fixture's directory
  bool Expected;
};
void PrintTo(const ExistsCase& c, std::ostream* os) { *os << c.Label << ": " << c.Path; }

// Only the first '%' is replaced: "%\\Sub" with the root "C:\\hvtest\\dirs" gives
// "C:\\hvtest\\dirs\\Sub". A path without '%', such as "C:\\", comes back as it is.
std::string Expand(const std::string& path, const std::string& root) {
  const size_t at = path.find('%');
  return at == std::string::npos ? path : path.substr(0, at) + root + path.substr(at + 1);
}

TEST_F(Directories, DirectoryExistsJudgesTheFirstEntryFound) {
  // Each row gives the path and the result expected; rows written in drive form expect true even
  // where no such volume exists, which shows that the drive letter decides there and not a
  // directory lookup.
  const ExistsCase cases[] = {
      {"existing directory", "%\\Sub", true},
      {"one trailing backslash", "%\\Sub\\", true},
      {"two trailing backslashes: one stays", "%\\Sub\\\\", false},
      {"a file of that name", "%\\file.txt", false},
      {"missing", "%\\Missing", false},
      {"missing parent", "%\\Missing\\Deeper", false},
      {"empty", "", false},
      {"bare pattern", "*.*", false},
      {"pattern under a drive root: the drive decides", "C:\\*.xyz", true},
      {"pattern in an existing directory", "%\\Sub\\*.none", true},
      {"pattern in a missing directory", "%\\Missing\\*.*", false},
      {"pattern in a file's place", "%\\file.txt\\*", false},
      {"bare drive", "C:", true},
      {"drive root", "C:\\", true},
      {"drive without a volume (DRIVE_NO_ROOT_DIR passes)", "Q:", true},
      {"one-letter drive-relative name", "C:x", true},
      {"no drive letter", "1:\\", false},
  };
  for (const ExistsCase& c : cases) {
    // PrintToString uses the PrintTo above, so a failure names the row's label and its unexpanded
    // path.
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(DirectoryExists(Expand(c.Path, Root)), c.Expected);
  }
}

// Letters of either case are accepted, including 'q', which has no volume; digits, separators, NUL
// and a non-ASCII letter are refused.
TEST(IsDriveValid, AsksTheSystemOnlyForLetters) {
  EXPECT_TRUE(IsDriveValid('C'));
  EXPECT_TRUE(IsDriveValid('c'));
  EXPECT_TRUE(IsDriveValid('q'));  // no volume: DRIVE_NO_ROOT_DIR
  EXPECT_FALSE(IsDriveValid('1'));
  EXPECT_FALSE(IsDriveValid('\\'));
  EXPECT_FALSE(IsDriveValid('\0'));
  EXPECT_FALSE(IsDriveValid('\xE9'));  // e acute: its upper case is no drive letter
}

TEST_F(Directories, FileExistsOnlyForFiles) {
  EXPECT_TRUE(FileExists(Root + "\\file.txt"));
  EXPECT_FALSE(FileExists(Root + "\\Sub"));
  EXPECT_FALSE(FileExists(Root + "\\missing.txt"));
  EXPECT_FALSE(FileExists(""));
}

TEST_F(Directories, MakeDestinationDirLeavesAnExistingDirectoryAlone) {
  for (const std::string& path : {Root + "\\Sub", Root + "\\Sub\\", Root + "\\Sub\\*.*",
                                  std::string("C:")}) {
    SCOPED_TRACE(path);
    // Reset on each pass, so that a true left over from an earlier path cannot pass for this one.
    DestinationDirCreated = false;
    EXPECT_TRUE(MakeDestinationDir(path));
    // A directory that already exists is neither entered nor recorded: the current directory,
    // DestinationDir and the flag all stay as they were.
    EXPECT_EQ(CurrentDirectory(), StartDir);
    EXPECT_EQ(DestinationDir, "untouched");
    EXPECT_FALSE(DestinationDirCreated);
  }
  // The pattern path was accepted as existing, yet no directory named "*.*" was created under Sub.
  EXPECT_FALSE(PathIsDir(Root + "\\Sub\\*.*"));
}

TEST_F(Directories, MakeDestinationDirCreatesAndEntersANewDirectory) {
  const std::string path = Root + "\\New\\";
  DestinationDirCreated = false;
  EXPECT_TRUE(MakeDestinationDir(path));
  EXPECT_TRUE(DestinationDirCreated);
  EXPECT_TRUE(PathIsDir(Root + "\\New"));
  EXPECT_EQ(CurrentDirectory(), Root + "\\New");
  // The current directory has no trailing backslash, while DestinationDir keeps the path with its
  // backslash.
  EXPECT_EQ(DestinationDir, path);  // as given, backslash kept
}

TEST_F(Directories, MakeDestinationDirRefusesWhatItCannotMake) {
  for (const std::string& path : {Root + "\\Missing\\Deeper", Root + "\\file.txt"}) {
    SCOPED_TRACE(path);
    DestinationDirCreated = false;
    EXPECT_FALSE(MakeDestinationDir(path));
    EXPECT_EQ(CurrentDirectory(), StartDir);
    EXPECT_EQ(DestinationDir, "untouched");
    EXPECT_FALSE(DestinationDirCreated);
  }
  // A missing parent is not created halfway, and the file keeps its place untouched.
  EXPECT_FALSE(PathIsDir(Root + "\\Missing"));
  EXPECT_TRUE(PathIsFile(Root + "\\file.txt"));
}

}  // namespace
