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

constexpr size_t NameLength = 12;
// The longest entry that leaves room for a backslash and the name.
const std::string Longest = "C:\\" + std::string(LongestPathLength - NameLength - 1 - 3, 'A');

const TextCase TextCases[] = {
    {"empty", "", DestinationRefusal::TooShort},
    {"one letter", "C", DestinationRefusal::TooShort},
    {"network path", "\\\\SERVER\\SHARE", DestinationRefusal::NetworkPath},
    {"rooted without drive", "\\APPS", DestinationRefusal::NetworkPath},
    {"lower-case drive", "c:\\apps", DestinationRefusal::LowerCaseDrive},
    {"digit for a drive", "1:\\X", DestinationRefusal::NoDriveLetter},
    {"no colon", "CC:\\X", DestinationRefusal::NoDriveLetter},
    {"leading space", " C:\\X", DestinationRefusal::NoDriveLetter},
    {"star in the last part", "C:\\APPS\\*", DestinationRefusal::Wildcards},
    {"question mark in a parent", "C:\\A?PS\\MG", DestinationRefusal::Wildcards},
    {"one character too long", Longest + "A", DestinationRefusal::TooLong},
    {"longest that fits", Longest, DestinationRefusal::None},
    {"longest with a trailing backslash", Longest + "\\", DestinationRefusal::None},
    {"bare drive", "C:", DestinationRefusal::None},
    {"drive root", "C:\\", DestinationRefusal::None},
    {"new folder below a missing one", "C:\\GAMES\\MARROWGATE", DestinationRefusal::None},
};

TEST(DestinationTextRefusal, TellsEachKindFromTheText) {
  for (const TextCase& c : TextCases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(DestinationTextRefusal(c.Entry, NameLength), c.Expected);
  }
}

TEST(DestinationTextRefusal, TheLongestNameDecidesTheRoom) {
  const std::string entry = "D:\\" + std::string(200, 'X');  // 203 characters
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

const WordsCase WordsCases[] = {
    {DestinationRefusal::TooShort, "C", "", "",
     "Please enter a drive letter, a colon and a folder, such as C:\\Marrowgate."},
    {DestinationRefusal::NoDriveLetter, "1:\\X", "", "",
     "Please enter a drive letter, a colon and a folder, such as C:\\Marrowgate."},
    {DestinationRefusal::NetworkPath, "\\\\SERVER\\X", "", "",
     "Marrowgate cannot be installed to a network path such as \\\\SERVER\\X: please enter a "
     "drive letter, a colon and a folder, such as C:\\Marrowgate."},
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
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  }
}

TEST(DestinationRefusalText, TooLongGivesTheRoomLeft) {
  RefusalFacts facts;
  facts.Entry = "C:\\" + std::string(250, 'A');
  facts.LongestName = 12;
  EXPECT_EQ(DestinationRefusalText(DestinationRefusal::TooLong, facts),
            "The folder name is too long: it may have at most 246 characters, this one has 253.");
}

}  // namespace
