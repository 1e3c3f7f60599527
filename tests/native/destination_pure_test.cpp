/*
 * Tests the destination-folder checks. DestinationTextRefusal judges a typed entry by its text
 * alone, given the length of the longest file name, and can hand back the absolute path the entry
 * names. DestinationRefusalText turns a refusal and its facts into the one-line message for the
 * user. The refusals that depend on the disk, such as NoSuchDrive, FileInTheWay, CannotCreate and
 * OtherProduct, appear here only among the words cases, with their facts filled in by hand.
 */
#include "ui/destination_pure.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Which refusal the text of an entry earns by itself, with a longest name of 12 characters
// (Pelworth.Exe).
struct TextCase {
  const char* Label;
  std::string Entry;
  DestinationRefusal Expected;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.Label << ": \"" << c.Entry << '"'; }

// Longest is "C:\" followed by enough letters that it, a backslash and this 12-character name
// exactly fill the room, so one more letter must be refused.
constexpr size_t NameLength = 12;
// The longest entry that leaves room for a backslash and the name.
const std::string Longest = "C:\\" + std::string(LongestPathLength - NameLength - 1 - 3, 'A');

// The trailing-backslash case is accepted although it is one character longer than Longest,
// because the length is counted on the normalised path, which drops the backslash.
const TextCase TextCases[] = {
    {"empty", "", DestinationRefusal::TooShort},
    {"one letter", "C", DestinationRefusal::TooShort},
    {"network path", "\\\\SERVER\\SHARE", DestinationRefusal::NetworkPath},
    {"network path with slashes", "//SERVER/SHARE", DestinationRefusal::NetworkPath},
    {"rooted without drive", "\\APPS", DestinationRefusal::NoDrive},
    {"drive-relative name", "C:LOGS", DestinationRefusal::DriveRelative},
    {"drive-relative folders", "C:LOGS\\MG", DestinationRefusal::DriveRelative},
    {"bare drive", "C:", DestinationRefusal::DriveRelative},
    {"a part ending in a blank", "C:\\MG \\X", DestinationRefusal::BadPart},
    {"a part ending in a dot", "C:\\MG.", DestinationRefusal::BadPart},
    {"a part that is three dots", "C:\\...\\MG", DestinationRefusal::BadPart},
    {"lower-case drive", "c:\\apps", DestinationRefusal::LowerCaseDrive},
    {"digit for a drive", "1:\\X", DestinationRefusal::NoDriveLetter},
    {"no colon", "CC:\\X", DestinationRefusal::NoDriveLetter},
    {"leading space", " C:\\X", DestinationRefusal::NoDriveLetter},
    {"star in the last part", "C:\\APPS\\*", DestinationRefusal::Wildcards},
    {"question mark in a parent", "C:\\A?PS\\MG", DestinationRefusal::Wildcards},
    {"one character too long", Longest + "A", DestinationRefusal::TooLong},
    {"longest that fits", Longest, DestinationRefusal::None},
    {"longest with a trailing backslash", Longest + "\\", DestinationRefusal::None},
    {"drive root", "C:\\", DestinationRefusal::None},
    {"new folder below a missing one", "C:\\GAMES\\MARROWGATE", DestinationRefusal::None},
};

TEST(DestinationTextRefusal, TellsEachKindFromTheText) {
  for (const TextCase& c : TextCases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(DestinationTextRefusal(c.Entry, NameLength), c.Expected);
  }
}

// The one absolute path that an accepted entry names, which the run creates, installs into and
// removes again: no part of it depends on a current folder.
struct PathCase {
  const char* Label;
  std::string Entry;
  std::string Expected;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.Label << ": \"" << c.Entry << '"'; }

// Normalising turns slashes into backslashes and merges doubled separators. It also drops "."
// parts and trailing blanks, and resolves ".." by text alone, without ever going above the root.
// Names that merely contain dots, such as "..MG", are kept.
const PathCase PathCases[] = {
    {"already whole", "C:\\MG", "C:\\MG"},
    {"drive root", "C:\\", "C:\\"},
    {"trailing backslash", "C:\\MG\\", "C:\\MG"},
    {"a dot at the end", "C:\\MG\\.", "C:\\MG"},
    {"a dot in the middle", "C:\\.\\MG", "C:\\MG"},
    {"up from an existing folder", "C:\\WINDOWS\\..\\MG", "C:\\MG"},
    {"up from a new folder", "C:\\NEW1\\..\\MG", "C:\\MG"},
    {"up past the root stays at the root", "C:\\..\\..\\MG", "C:\\MG"},
    {"up to the root", "C:\\MG\\..", "C:\\"},
    {"slashes", "C:/NEW1/MG", "C:\\NEW1\\MG"},
    {"mixed and doubled separators", "C:\\A//B\\\\C", "C:\\A\\B\\C"},
    {"trailing blanks dropped", "C:\\MG  ", "C:\\MG"},
    {"blanks inside a part kept", "C:\\PROGRAM FILES\\MG", "C:\\PROGRAM FILES\\MG"},
    {"a name with dots inside", "C:\\V1.2\\..MG", "C:\\V1.2\\..MG"},
};

TEST(DestinationTextRefusal, GivesTheOneAbsolutePathOfAnAcceptedEntry) {
  for (const PathCase& c : PathCases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    // path starts as "unset", so an accepting call that left path untouched would fail the
    // comparison.
    std::string path = "unset";
    EXPECT_EQ(DestinationTextRefusal(c.Entry, NameLength, &path), DestinationRefusal::None);
    EXPECT_EQ(path, c.Expected);
  }
}

TEST(DestinationTextRefusal, CountsTheLengthOfThePathNotOfTheEntry) {
  // This entry is five characters longer than Longest, yet it normalises to Longest itself and
  // therefore fits.
  const std::string entry = Longest + "\\X\\..";  // the same folder, longer written
  std::string path;
  EXPECT_EQ(DestinationTextRefusal(entry, NameLength, &path), DestinationRefusal::None);
  EXPECT_EQ(path, Longest);
}

TEST(DestinationTextRefusal, TheLongestNameDecidesTheRoom) {
  const std::string entry = "D:\\" + std::string(200, 'X');  // 203 characters
  // Together these two calls fix the limit: the entry, a backslash and the longest name may have
  // 259 characters between them but not 260.
  EXPECT_EQ(DestinationTextRefusal(entry, 55), DestinationRefusal::None);     // 203 + 1 + 55
  EXPECT_EQ(DestinationTextRefusal(entry, 56), DestinationRefusal::TooLong);  // 260
}

// Each refusal and its words.
struct WordsCase {
  DestinationRefusal Refusal;
  const char* Entry;
  const char* Path;
  const char* Reason;
  const char* Expected;
};
void PrintTo(const WordsCase& c, std::ostream* os) { *os << '"' << c.Expected << '"'; }

// DriveRelative suggests the same text from the root, and when nothing follows the colon it
// suggests the product's own folder name (D: becomes D:\Marrowgate). NoDrive suggests drive C:
// with the entry's folder. None and NotEnoughSpace give an empty string.
const WordsCase WordsCases[] = {
    {DestinationRefusal::TooShort, "C", "", "",
     "Please enter a drive letter, a colon and a folder, such as C:\\Marrowgate."},
    {DestinationRefusal::NoDriveLetter, "1:\\X", "", "",
     "Please enter a drive letter, a colon and a folder, such as C:\\Marrowgate."},
    {DestinationRefusal::NetworkPath, "\\\\SERVER\\X", "", "",
     "Marrowgate cannot be installed to a network path such as \\\\SERVER\\X: please enter a "
     "drive letter, a colon and a folder, such as C:\\Marrowgate."},
    {DestinationRefusal::NoDrive, "\\MG", "", "",
     "The folder \\MG names no drive: please enter a drive letter, a colon and a folder, such "
     "as C:\\MG."},
    {DestinationRefusal::DriveRelative, "C:LOGS", "", "",
     "C:LOGS is not a whole path: it names a folder below whichever folder is current on drive "
     "C:. Please enter the path from the root of the drive, such as C:\\LOGS."},
    {DestinationRefusal::DriveRelative, "D:", "", "",
     "D: is not a whole path: it names a folder below whichever folder is current on drive D:. "
     "Please enter the path from the root of the drive, such as D:\\Marrowgate."},
    {DestinationRefusal::BadPart, "C:\\MG \\X", "", "",
     "The folder name C:\\MG \\X has a part that ends with a blank or a dot, which Windows "
     "drops from folder names."},
    {DestinationRefusal::LowerCaseDrive, "d:\\apps", "", "",
     "The drive letter must be a capital: D:, not d:."},
    {DestinationRefusal::Wildcards, "C:\\APPS\\*", "", "",
     "The folder name C:\\APPS\\* holds * or ?, which a folder name cannot hold."},
    {DestinationRefusal::NoSuchDrive, "Q:\\MG", "", "", "There is no drive Q: on this computer."},
    {DestinationRefusal::IsAFile, "C:\\MG\\FILE.TXT", "", "",
     "C:\\MG\\FILE.TXT is a file, not a folder."},
    {DestinationRefusal::FileInTheWay, "C:\\MG\\FILE.TXT\\X", "C:\\MG\\FILE.TXT", "",
     "The folder C:\\MG\\FILE.TXT\\X cannot be created: C:\\MG\\FILE.TXT is a file, not a "
     "folder."},
    {DestinationRefusal::CannotCreate, "E:\\MG", "E:\\MG", "the disk is write-protected",
     "Setup cannot create the folder E:\\MG: the disk is write-protected."},
    {DestinationRefusal::OtherProduct, "C:\\SHARED", "", "Brightwater",
     "C:\\SHARED holds the installation of Brightwater. Please choose another folder: "
     "Marrowgate needs one of its own."},
    {DestinationRefusal::None, "C:\\MG", "", "", ""},
    {DestinationRefusal::NotEnoughSpace, "C:\\MG", "", "", ""},
};

TEST(DestinationRefusalText, SaysInOneLineWhatIsWrong) {
  for (const WordsCase& c : WordsCases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    RefusalFacts facts;
    facts.Entry = c.Entry;
    facts.Path = c.Path;
    facts.Reason = c.Reason;
    const std::string text = DestinationRefusalText(c.Refusal, facts);
    EXPECT_EQ(text, c.Expected);
    // Every message must fit on one line, with no carriage return or line feed anywhere in it.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  }
}

TEST(DestinationRefusalText, TooLongGivesTheRoomLeft) {
  RefusalFacts facts;
  facts.Entry = "C:\\" + std::string(250, 'A');
  facts.LongestName = 12;
  // 246 is 259 minus the backslash and the 12-character name, and 253 is the entry's own length, 3
  // + 250.
  EXPECT_EQ(DestinationRefusalText(DestinationRefusal::TooLong, facts),
            "The folder name is too long: it may have at most 246 characters, this one has 253.");
}

}  // namespace
