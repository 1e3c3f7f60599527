/*
 * Tests the pure path and name helpers: joining and splitting paths, extensions, wildcard and
 * full-path checks, the parent folders of a path, the check on a typed destination, the refusal of
 * a group name as a shortcut name, case-blind comparison of entry names and the proposed install
 * folder. Each table row is one call and the string or flag it must give. The PrintTo overloads
 * make a failing row print as that call.
 */
#include "system/files_pure.h"
#include "ui/destination_pure.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One call of a two-argument path operation and the string it must give.
struct Case2 {
  const char* First;
  const char* Second;
  const char* Expected;
};
void PrintTo(const Case2& c, std::ostream* os) {
  *os << '"' << c.First << "\", \"" << c.Second << "\" -> \"" << c.Expected << '"';
}

// One call of a one-argument path operation and the string it must give.
struct Case1 {
  const char* Input;
  const char* Expected;
};
void PrintTo(const Case1& c, std::ostream* os) {
  *os << '"' << c.Input << "\" -> \"" << c.Expected << '"';
}

// A backslash is added only when the first part is non-empty and does not already end in one. So
// "C:" becomes "C:\x", an empty first part gives the name alone, and a name that starts with a
// backslash doubles it.
const Case2 JoinCases[] = {
    {"", "Pelworth.Exe", "Pelworth.Exe"},
    {"", "", ""},
    {"C:\\", "x", "C:\\x"},
    {"C:", "x", "C:\\x"},
    {"D:\\Apps", "x", "D:\\Apps\\x"},
    {"D:\\Apps\\", "x", "D:\\Apps\\x"},
    {"D:\\Apps", "", "D:\\Apps\\"},
    {"D:\\Apps", "\\x", "D:\\Apps\\\\x"},     // the name is never examined
    {"D:\\Apps\\\\", "x", "D:\\Apps\\\\x"},   // nothing is normalised
    {"d:/apps", "x", "d:/apps\\x"},           // '/' is no separator
};

TEST(JoinPath, PutsExactlyOneBackslashBetween) {
  for (const Case2& c : JoinCases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(JoinPath(c.First, c.Second), c.Expected);
  }
}

TEST(HasWildcards, FindsStarOrQuestionMarkAnywhere) {
  const struct {
    const char* path;
    bool expected;
  } cases[] = {
      {"", false},       {"C:\\Dir", false}, {"*", true},         {"C:\\Dir\\*.*", true},
      {"a?c", true},     {"C:\\D*r\\x", true}, {"C:\\Dir\\x?", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(HasWildcards(c.path), c.expected);
  }
}

// Neither separator present gives an empty string. In "C:\A\B:c" the colon is the last separator,
// and '/' counts as neither.
const Case1 DirectoryPartCases[] = {
    {"C:\\Dir\\*.*", "C:\\Dir\\"},
    {"C:\\*.*", "C:\\"},
    {"C:*", "C:"},
    {"*.txt", ""},
    {"", ""},
    {"C:\\A\\B:c", "C:\\A\\B:"},   // the last of either separator counts
    {"C:\\A\\", "C:\\A\\"},
    {"a/b", ""},
};

TEST(DirectoryPart, KeepsUpToLastBackslashOrColon) {
  for (const Case1& c : DirectoryPartCases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(DirectoryPart(c.Input), c.Expected);
  }
}

// A dot counts only after the last backslash or colon, so "C:\A.B\name" and "A.B:name" get the
// extension appended. The new extension's case wins, so "Pelworth.exe" becomes "Pelworth.Exe".
const Case2 ReplaceCases[] = {
    {"Pelworth.001", ".002", "Pelworth.002"},
    {"Pelworth.002", ".003", "Pelworth.003"},
    {"Pelworth", ".002", "Pelworth.002"},
    {"Pelworth.Exe", ".Exe", "Pelworth.Exe"},
    {"Pelworth.exe", ".Exe", "Pelworth.Exe"},
    {"a.b.c", ".Exe", "a.b.Exe"},
    {"name.", ".Exe", "name.Exe"},
    {"", ".Exe", ".Exe"},
    {"C:\\A.B\\name", ".Exe", "C:\\A.B\\name.Exe"},
    {"C:\\A.B\\name.txt", ".Exe", "C:\\A.B\\name.Exe"},
    {"A.B:name", ".Exe", "A.B:name.Exe"},
};

TEST(ReplaceExtension, ReplacesFromLastDotOfTheNameOrAppends) {
  for (const Case2& c : ReplaceCases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(ReplaceExtension(c.First, c.Second), c.Expected);
  }
}

// The result runs from the last dot to the end, in upper case, and is empty without a dot. A
// trailing dot gives "." alone.
const Case1 UpperCases[] = {
    {"x.lib", ".LIB"},  {"Z.LIB", ".LIB"}, {"y.Dtp", ".DTP"}, {"x.hlp", ".HLP"},
    {"name", ""},       {"", ""},          {"a.b.c", ".C"},   {"trailing.", "."},
    {"x.h1p", ".H1P"},  // digits and other bytes are kept
};

TEST(UpperExtension, GivesLastDotOnInUpperCase) {
  for (const Case1& c : UpperCases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(UpperExtension(c.Input), c.Expected);
  }
}

// The data that the user may change, which the installer keeps and the uninstaller keeps when
// changed: by the extension alone, in any case.
TEST(IsKeptDataFile, KnowsTheLibraryAndTheDataFile) {
  const struct {
    const char* Name;
    bool Kept;
  } cases[] = {
      {"Pelworth.LIB", true}, {"regions.dtp", true}, {"C:\\MG\\A.Lib", true},
      {"Pelworth.Exe", false}, {"LIB", false},      {"A.LIB.BAK", false}, {"A.LIBX", false},
  };
  // Only an extension of exactly .LIB or .DTP counts: "LIB" has no dot, and "A.LIB.BAK" and
  // "A.LIBX" end in something else.
  for (const auto& c : cases) EXPECT_EQ(IsKeptDataFile(c.Name), c.Kept) << c.Name;
}

TEST(IsFullPath, WantsADriveAndItsRoot) {
  const struct {
    const char* Path;
    bool Expected;
  } cases[] = {
      {"C:\\", true},  {"C:\\MG", true}, {"z:\\a\\b", true}, {"C:", false},
      {"C:LOGS", false}, {"LOGS", false}, {"\\MG", false},   {"\\\\S\\X", false},
      {"", false},       {"1:\\X", false},
  };
  // A lower-case drive letter passes here, unlike in DestinationEntryPasses; the drive letter,
  // colon and backslash must all be at the start.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(IsFullPath(c.Path), c.Expected);
  }
}

TEST(ParentFolders, GivesTheFoldersAboveFromTheTopDown) {
  const struct {
    const char* Path;
    std::vector<std::string> Expected;
  } cases[] = {
      {"C:\\GAMES\\MARROWGATE", {"C:\\GAMES"}},
      {"C:\\A\\B\\C", {"C:\\A", "C:\\A\\B"}},
      {"C:\\A\\B\\", {"C:\\A"}},           // a trailing backslash ends no parent
      {"C:\\A\\\\B", {"C:\\A"}},            // nor an empty part
      {"C:\\MARROWGATE", {}},
      {"C:\\", {}},
      {"C:", {}},
      {"C:A\\B", {"C:A"}},                  // relative to the drive's current folder
      {"", {}},
  };
  // The drive root is never listed, and a drive-relative path such as "C:A\B" still yields its
  // first part, "C:A".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(ParentFolders(c.Path), c.Expected);
  }
}

TEST(DestinationEntryPasses, WantsUpperCaseDriveLetterColonAndRoot) {
  const struct {
    const char* entry;
    bool expected;
  } cases[] = {
      {"C:", false},         {"C:\\", true},        {"Z:\\Apps\\x", true}, {"C:x", false},
      {"C:/x", true},        {"C:LOGS", false},
      {"", false},           {"C", false},           {"c:\\x", false},       {"\\\\server\\x", false},
      {"1:\\x", false},      {"CC:\\x", false},      {" C:\\x", false},      {"@:", false},
      {"[:", false},
  };
  // '/' counts as the root separator here, so "C:/x" passes. '@' and '[', the characters on either
  // side of A-Z, are refused like digits and lower-case letters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(DestinationEntryPasses(c.entry), c.expected);
  }
}

TEST(GroupNameRefusal, RefusesOnlyWhatCannotNameAFileAndSaysWhy) {
  // The shortcut's name is the group's with ".LNK": 251 characters leave it at 255.
  for (const std::string& good : {std::string("Marrowgate"), std::string("My Games"),
                                  std::string("a.b"), std::string("Games & Tools"),
                                  std::string("CONSOLE"), std::string("COM10"),
                                  std::string(251, 'g')})
    EXPECT_EQ(GroupNameRefusal(good), "") << good;
  const struct {
    std::string Name;
    const char* Why;
  } bad[] = {
      {"", "the name is empty"},
      {"a\\b", "the name holds '\\', which a file name cannot contain"},
      {"a/b", "the name holds '/', which a file name cannot contain"},
      {"a:b", "the name holds ':', which a file name cannot contain"},
      {"a*", "the name holds '*', which a file name cannot contain"},
      {"a?", "the name holds '?', which a file name cannot contain"},
      {"a\"b", "the name holds '\"', which a file name cannot contain"},
      {"<a", "the name holds '<', which a file name cannot contain"},
      {"a>", "the name holds '>', which a file name cannot contain"},
      {"a|b", "the name holds '|', which a file name cannot contain"},
      {"a\tb", "the name holds a control character, which a file name cannot contain"},
      {"CON", "the name is that of a Windows device, not of a file"},
      {"nul", "the name is that of a Windows device, not of a file"},
      {"COM1", "the name is that of a Windows device, not of a file"},
      {"LPT9.txt", "the name is that of a Windows device, not of a file"},
      {"CLOCK$", "the name is that of a Windows device, not of a file"},
      {"clock$.dat", "the name is that of a Windows device, not of a file"},
      {"COM0", "the name is that of a Windows device, not of a file"},
      {"lpt0.txt", "the name is that of a Windows device, not of a file"},
      {"Games.", "the name ends with a dot or a space, which Windows drops from file names"},
      {"Games ", "the name ends with a dot or a space, which Windows drops from file names"},
      {std::string(252, 'g'), "the name has 252 characters; at most 251 fit"},
      {std::string(300, 'g'), "the name has 300 characters; at most 251 fit"},
  };
  // Each refusal becomes one sentence that quotes the name. Device names are refused in any case
  // and with an extension, COM0 and LPT0 included, while COM10 and CONSOLE are allowed.
  for (const auto& row : bad) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(GroupNameRefusal(row.Name),
              "The group name \"" + row.Name + "\" cannot name a shortcut: " + row.Why + ".");
  }
}

// Windows compares file names with the letters of code page 1252 in either case. Each small
// letter and its capital, written out: a-z, the accented letters from 0xE0 (not 0xF7, the
// division sign, nor 0xD7, the multiplication sign), and the four whose capitals lie in
// 0x80-0x9F (š Š, œ Œ, ž Ž, ÿ Ÿ).
TEST(SameEntryName, FoldsEveryLetterOfCodePage1252AndNothingElse) {
  std::string small = "abcdefghijklmnopqrstuvwxyz\x9A\x9C\x9E\xFF";
  std::string capital = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8A\x8C\x8E\x9F";
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c == 0xF7) continue;
    small += static_cast<char>(c);
    capital += static_cast<char>(c - 0x20);
  }
  // partner gives a byte's other-case letter, or the byte itself when it has none. So 0xD7, 0xF7
  // and 0xDF, which lies below the looped range, match only themselves.
  auto partner = [&](char c) {
    const size_t at = small.find(c);
    if (at != std::string::npos) return capital[at];
    const size_t up = capital.find(c);
    return up != std::string::npos ? small[up] : c;
  };
  // Every pair of bytes from 1 to 255 is tried as a one-character name, with the extension in
  // different case on each side, so the extension must fold too.
  for (int a = 1; a < 256; ++a) {
    for (int b = 1; b < 256; ++b) {
      const char x = static_cast<char>(a), y = static_cast<char>(b);
      const bool same = x == y || partner(x) == y;
      EXPECT_EQ(SameEntryName(std::string(1, x) + ".TXT", std::string(1, y) + ".txt"), same)
          << std::hex << a << " and " << b;
    }
  }
}

}  // namespace

// A leading "C:\Program Files", in any case, is swapped for the given folder only when a further
// part follows it. Another drive, nothing after the backslash, or a longer part such as "Program
// FilesX" leaves the default unchanged.
TEST(ProposedFolder, MovesTheProgramFilesPartOnlyToTheSystemsFolder) {
  const struct {
    const char* Default;
    const char* Expected;
  } cases[] = {
      {"C:\\Program Files\\Marrowgate", "D:\\Programme\\Marrowgate"},
      {"c:\\PROGRAM FILES\\Brightwater\\Atlas", "D:\\Programme\\Brightwater\\Atlas"},
      {"C:\\Apps\\Marrowgate", "C:\\Apps\\Marrowgate"},
      {"D:\\Program Files\\X", "D:\\Program Files\\X"},
      {"C:\\Program Files\\", "C:\\Program Files\\"},
      {"C:\\Program FilesX\\Y", "C:\\Program FilesX\\Y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Default);
    EXPECT_EQ(ProposedFolder(c.Default, "D:\\Programme"), c.Expected);
  }
}
