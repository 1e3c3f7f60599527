#include "system/install_record_pure.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Every item of text after its header; false at the first line that breaks a rule.
bool ReadAll(const std::string& text, std::vector<RecordItem>* items) {
  size_t offset = 0;
  if (!RecordHeaderAt(text, &offset)) return false;
  RecordItem item;
  while (offset < text.size()) {
    if (!ReadRecordLine(text, &offset, &item)) return false;
    items->push_back(item);
  }
  return true;
}

TEST(InstallRecord, EveryKindReadsBackAsWritten) {
  const std::vector<RecordItem> written = {
      {RecordKind::Folder, 0, "C:\\Program Files\\MG"},
      {RecordKind::File, 2774103, "C:\\Program Files\\MG\\Pelworth.Exe"},
      {RecordKind::File, 0, "C:\\Program Files\\MG\\Empty.txt"},
      {RecordKind::HelpBook, 18446744073709551615ull / 2, "C:\\WINDOWS\\Help\\Marrowgt.hlp"},
      {RecordKind::HelpIndex, 0, "C:\\WINDOWS\\Help\\Marrowgt.GID"},
      {RecordKind::Shortcut, 0, "C:\\WINDOWS\\Start Menu\\Programs\\Marrowgate.LNK"},
      {RecordKind::Entry, 0, "Marrowgate"},
      {RecordKind::CreatedFolder, 0, "C:\\Program Files\\MG"},
  };
  std::string text = std::string(InstallRecordHeader) + "\r\n";
  for (const RecordItem& item : written) text += RecordLine(item.Kind, item.Text, item.Size);
  std::vector<RecordItem> read;
  ASSERT_TRUE(ReadAll(text, &read)) << text;
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].Kind, written[i].Kind);
    EXPECT_EQ(read[i].Size, written[i].Size);
    EXPECT_EQ(read[i].Text, written[i].Text);
    EXPECT_TRUE(RecordItemFits("C:\\Program Files\\MG", read[i]));
  }
}

// Lines that break a rule of the format by themselves.
TEST(InstallRecord, RefusesABrokenLine) {
  const char* const lines[] = {
      "",                                  // an empty line
      "F",                                 // a kind alone
      "X C:\\MG\\A",                       // an unknown kind
      "F C:\\MG\\A",                       // a file without its size
      "F 12x C:\\MG\\A",                   // a size that is no number
      "F 12345678901234567890 C:\\MG\\A",  // 20 digits
      "F -1 C:\\MG\\A",                    // a sign
      "F 12  C:\\MG\\A",                   // two blanks
      "F 12 ",                             // no path
      "F 12 MG\\A",                        // a relative path
      "F 12 C:MG\\A",                      // drive-relative
      "F 12 \\\\server\\share\\A",         // a network path
      "F 12 C:\\MG\\..\\WINDOWS\\A",       // a ".." part
      "F 12 C:\\MG\\.\\A",                 // a "." part
      "F 12 C:\\MG\\\\A",                  // an empty part
      "F 12 C:/MG/A",                      // slashes
      "F 12 C:\\MG\\*.*",                  // a wildcard
      "F 12 C:\\MG\\A:stream",             // a colon after the drive
      "F 12 C:\\MG\\A\tB",                 // a control character
      "R C:\\MG\\A\r",                     // a lone CR
      "E Marrowgate\\Other",               // a key name with a backslash
      "E ",                                // no key name
      "d C:\\MG",                          // a kind in lower case
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const std::string text = std::string(line) + "\r\n";
    size_t offset = 0;
    RecordItem item;
    EXPECT_FALSE(ReadRecordLine(text, &offset, &item));
    EXPECT_EQ(offset, text.size());
  }
  const std::string longPath = "F 1 C:\\" + std::string(MaxRecordPath - 3, 'A') + "\r\n";
  size_t offset = 0;
  RecordItem item;
  EXPECT_FALSE(ReadRecordLine(longPath, &offset, &item)) << "a path as long as MAX_PATH";
}

TEST(InstallRecord, TextThatEndsInsideALineOrHasNoHeaderIsNoRecord) {
  const std::string header = std::string(InstallRecordHeader) + "\r\n";
  std::vector<RecordItem> items;
  EXPECT_FALSE(ReadAll(header + "F 1 C:\\MG\\A", &items)) << "no line end";
  EXPECT_FALSE(ReadAll("HVRECORD 2\r\nR C:\\MG\r\n", &items)) << "another version";
  EXPECT_FALSE(ReadAll("R C:\\MG\r\n", &items)) << "no header";
  EXPECT_FALSE(ReadAll(std::string(InstallRecordHeader), &items)) << "a header without its end";
  size_t offset = 0;
  RecordItem item;
  EXPECT_FALSE(ReadRecordLine(std::string(), &offset, &item));
  EXPECT_EQ(offset, 0u);
}

// An item of a record whose folder is Folder, and whether it may stand there.
struct FitCase { const char* Folder; RecordKind Kind; const char* Text; bool Fits; };

TEST(InstallRecord, EachKindStaysInItsPlace) {
  const FitCase cases[] = {
      {"C:\\MG", RecordKind::File, "C:\\MG\\Pelworth.Exe", true},
      {"C:\\MG\\", RecordKind::File, "c:\\mg\\Pelworth.Exe", true},
      {"C:\\MG", RecordKind::File, "C:\\MG2\\Pelworth.Exe", false},
      {"C:\\MG", RecordKind::File, "C:\\MG", false},
      {"C:\\MG", RecordKind::File, "C:\\WINDOWS\\Pelworth.Exe", false},
      {"C:\\", RecordKind::File, "C:\\Pelworth.Exe", true},
      {"C:\\", RecordKind::File, "D:\\Pelworth.Exe", false},
      {"C:\\MG", RecordKind::File, "C:\\MG\\Sub\\A.TXT", true},
      {"C:\\MG", RecordKind::Folder, "c:\\mg\\", true},
      {"C:\\MG", RecordKind::Folder, "C:\\MG2", false},
      {"C:\\A\\MG", RecordKind::CreatedFolder, "C:\\A", true},
      {"C:\\A\\MG", RecordKind::CreatedFolder, "C:\\A\\MG", true},
      {"C:\\A\\MG", RecordKind::CreatedFolder, "C:\\A\\MG\\Sub", false},
      {"C:\\A\\MG", RecordKind::CreatedFolder, "C:\\B", false},
      {"C:\\AB", RecordKind::CreatedFolder, "C:\\A", false},
      {"C:\\MG", RecordKind::HelpBook, "C:\\WINDOWS\\Help\\Marrowgt.hlp", true},
      {"C:\\MG", RecordKind::HelpBook, "C:\\WINDOWS\\Help\\Marrowgt.exe", false},
      {"C:\\MG", RecordKind::HelpIndex, "C:\\WINDOWS\\Help\\Marrowgt.GID", true},
      {"C:\\MG", RecordKind::HelpIndex, "C:\\WINDOWS\\Help\\Marrowgt.hlp", false},
      {"C:\\MG", RecordKind::Shortcut, "C:\\Start\\Marrowgate.LNK", true},
      {"C:\\MG", RecordKind::Shortcut, "C:\\WINDOWS\\notepad.exe", false},
      {"C:\\MG", RecordKind::Entry, "Marrowgate", true},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(std::string(c.Folder) + " " + static_cast<char>(c.Kind) + " " + c.Text);
    EXPECT_EQ(RecordItemFits(c.Folder, {c.Kind, 0, c.Text}), c.Fits);
  }
}

// A record of folder C:\X\MG from its lines after the R line ("|" ends a line, "%" stands for
// the folder), as setup.exe writes one: the header, the R line, the items.
std::string RecordOf(const std::string& lines, const std::string& folder = "C:\\X\\MG") {
  std::string text = std::string(InstallRecordHeader) + "\r\n" + RecordLine(RecordKind::Folder, folder);
  for (char c : lines)
    text += c == '|' ? std::string("\r\n") : c == '%' ? folder : std::string(1, c);
  return text;
}

// A record with the records of earlier installations kept behind it, and the items that the
// uninstaller acts on (their lines after R), or nullptr when it acts on none.
struct ChainCase {
  const char* Label;
  std::string Text;
  const char* Items;
};

TEST(InstallRecord, AnEarlierRecordAddsWhatItNamesOnlyWhileItCanBeTrusted) {
  const std::string now = RecordOf("F 1 %\\A.EXE|E Marrowgate|");
  const std::string first =
      RecordOf("F 1 %\\A.EXE|F 2 %\\K.DTP|E Marrowgate|D C:\\X|D %|L C:\\P\\M.LNK|G C:\\W\\M.GID|");
  const std::string second = RecordOf("F 3 %\\B.LIB|E Marrowgate|");
  const char* const alone = "F 1 %\\A.EXE|E Marrowgate|";
  const ChainCase cases[] = {
      {"alone", now, alone},
      {"an earlier record adds what this one lacks", now + first,
       "F 1 %\\A.EXE|E Marrowgate|F 2 %\\K.DTP|D C:\\X|D %|L C:\\P\\M.LNK|G C:\\W\\M.GID|"},
      {"the same item in other letters is the same",
       now + RecordOf("F 9 c:\\x\\mg\\a.exe|E Marrowgate|", "c:\\x\\mg\\"), alone},
      {"a chain of three", now + second + first,
       "F 1 %\\A.EXE|E Marrowgate|F 3 %\\B.LIB|F 2 %\\K.DTP|D C:\\X|D %|L C:\\P\\M.LNK|"
       "G C:\\W\\M.GID|"},
      {"a damaged one ends the chain", now + RecordOf("F 1 MG\\B.LIB|E Marrowgate|") + first,
       alone},
      {"a cut one adds nothing", now + first.substr(0, first.size() - 1), alone},
      {"one without its R line adds nothing", now + "HVRECORD 1\r\nF 3 C:\\X\\MG\\B.LIB\r\n",
       alone},
      {"one of another folder ends it",
       now + RecordOf("F 3 C:\\MG2\\B.LIB|E Marrowgate|", "C:\\MG2") + first, alone},
      {"one without the entry ends it", now + RecordOf("F 3 %\\B.LIB|") + first, alone},
      {"one of another product ends it", now + RecordOf("F 3 %\\B.LIB|E Other|"), alone},
      {"a header inside a line starts none", now + "F 3 C:\\X\\MG\\BHVRECORD 1\r\n",
       "F 1 %\\A.EXE|E Marrowgate|F 3 %\\BHVRECORD 1|"},
      {"a damaged first record counts for nothing", RecordOf("F 1 MG\\A.EXE|") + first, nullptr},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.Label);
    std::vector<RecordItem> items;
    const bool read = ReadRecordChain(c.Text, "Marrowgate", &items);
    ASSERT_EQ(read, c.Items != nullptr);
    if (!read) continue;
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().Kind, RecordKind::Folder);
    std::string lines;
    for (size_t i = 1; i < items.size(); ++i)
      lines += RecordLine(items[i].Kind, items[i].Text, items[i].Size);
    EXPECT_EQ(RecordOf("") + lines, RecordOf(c.Items));
  }
}

TEST(InstallRecord, APathMovesWithItsFolder) {
  const struct {
    const char* Path;
    const char* From;
    const char* To;
    const char* Moved;
  } cases[] = {
      {"C:\\MG\\Pelworth.Exe", "C:\\MG", "C:\\MG2", "C:\\MG2\\Pelworth.Exe"},
      {"c:\\mg\\Sub\\A.TXT", "C:\\MG\\", "D:\\New\\MG", "D:\\New\\MG\\Sub\\A.TXT"},
      {"C:\\MG", "C:\\MG", "C:\\MG2", "C:\\MG2"},
      {"C:\\mg\\", "C:\\MG", "C:\\MG2", "C:\\MG2"},
      {"C:\\Pelworth.Exe", "C:\\", "C:\\MG", "C:\\MG\\Pelworth.Exe"},
      {"C:\\MG\\Pelworth.Exe", "C:\\MG", "C:\\", "C:\\Pelworth.Exe"},
      {"C:\\MG2\\Pelworth.Exe", "C:\\MG", "C:\\X", "C:\\MG2\\Pelworth.Exe"},  // not below it
      {"C:\\A", "C:\\A\\MG", "C:\\B\\MG", "C:\\A"},                            // above it
      {"C:\\WINDOWS\\Help\\M.HLP", "C:\\MG", "C:\\MG2", "C:\\WINDOWS\\Help\\M.HLP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(RebasedPath(c.Path, c.From, c.To), c.Moved);
  }
}

// The list as setup.exe writes it: each installation after the last, a second one into the same
// folder listed again.
TEST(HelpUsers, TakingOneOffLeavesTheOthers) {
  const struct {
    const char* List;
    const char* User;
    const char* Rest;
  } cases[] = {
      {"C:\\A|C:\\B", "c:\\b", "C:\\A|"},
      {"C:\\A|C:\\B", "C:\\A", "C:\\B"},
      {"C:\\A", "C:\\A", ""},
      {"C:\\A|C:\\A", "C:\\A", ""},                         // every listing of it
      {"C:\\A|C:\\B", "C:\\", "C:\\A|C:\\B"},               // a prefix is no user
      {"C:\\A|C:\\B", "C:\\A|C:\\B", "C:\\A|C:\\B"},        // nor two of them
      {"C:\\AB", "C:\\A", "C:\\AB"},
      {"(there before)|C:\\A", "C:\\A", "(there before)|"},  // the book then stays
      {"", "C:\\A", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.List) + " - " + c.User);
    EXPECT_EQ(WithoutHelpUser(c.List, c.User), c.Rest);
  }
}

// The product's file list bounds what the uninstaller removes: a name counts only as a whole
// line, in any case of its 1252 letters.
TEST(FileList, NamesCountOnlyAsWholeLines) {
  const char list[] = "Pelworth.Exe\r\nPELCORE.DLL\r\n\xC4nderungen.txt\r\nUnInstal.Exe";
  const struct {
    const char* Name;
    bool Listed;
  } cases[] = {
      {"Pelworth.Exe", true},     {"PELWORTH.EXE", true},       {"pelcore.dll", true},
      {"\xE4nderungen.txt", true}, {"UnInstal.Exe", true},       {"Pelworth.Ex", false},
      {"Pelworth.Exe\r\n", false}, {"CORE.DLL", false},          {"", false},
      {"Pelworth.Exe\r\nPELCORE.DLL", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(InFileList(list, c.Name), c.Listed);
  }
  EXPECT_FALSE(InFileList("", "A"));
}

}  // namespace
