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
      {RecordKind::File, 2774103, "C:\\Program Files\\MG\\Pelworth.Exe", 0x1A2B3C4D, true},
      {RecordKind::File, 0, "C:\\Program Files\\MG\\Empty.txt", 0, true},
      {RecordKind::HelpBook, 18446744073709551615ull / 2, "C:\\WINDOWS\\Help\\Marrowgt.hlp",
       0xFFFFFFFF, true},
      {RecordKind::HelpIndex, 0, "C:\\WINDOWS\\Help\\Marrowgt.GID"},
      {RecordKind::Shortcut, 0, "C:\\WINDOWS\\Start Menu\\Programs\\Marrowgate.LNK"},
      {RecordKind::Entry, 0, "Marrowgate"},
      {RecordKind::CreatedFolder, 0, "C:\\Program Files\\MG"},
  };
  std::string text = std::string(InstallRecordHeader) + "\r\n";
  for (const RecordItem& item : written)
    text += RecordLine(item.Kind, item.Text, item.Size, item.Crc);
  EXPECT_NE(text.find("F 2774103 1A2B3C4D C:\\Program Files\\MG\\Pelworth.Exe\r\n"),
            std::string::npos)
      << text;
  std::vector<RecordItem> read;
  ASSERT_TRUE(ReadAll(text, &read)) << text;
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].Kind, written[i].Kind);
    EXPECT_EQ(read[i].Size, written[i].Size);
    EXPECT_EQ(read[i].Text, written[i].Text);
    EXPECT_EQ(read[i].Crc, written[i].Crc);
    EXPECT_EQ(read[i].CrcKnown, written[i].CrcKnown);
    EXPECT_TRUE(RecordItemFits("C:\\Program Files\\MG", read[i]));
  }
}

// Lines that break a rule of the format by themselves.
TEST(InstallRecord, RefusesABrokenLine) {
  const char* const lines[] = {
      "",                                           // an empty line
      "F",                                          // a kind alone
      "X C:\\MG\\A",                                // an unknown kind
      "F C:\\MG\\A",                                // a file without its size
      "F 12 C:\\MG\\A",                             // a file without its CRC
      "F 12x 0000ABCD C:\\MG\\A",                   // a size that is no number
      "F 12345678901234567890 0000ABCD C:\\MG\\A",  // 20 digits
      "F -1 0000ABCD C:\\MG\\A",                    // a sign
      "F 12  0000ABCD C:\\MG\\A",                   // two blanks
      "F 12 000ABCD C:\\MG\\A",                     // a CRC of seven digits
      "F 12 000000ABCD C:\\MG\\A",                  // of ten
      "F 12 0000abcd C:\\MG\\A",                    // in lower case
      "F 12 0000ABCG C:\\MG\\A",                    // no hex digit
      "H 12 C:\\WINDOWS\\HELP\\M.HLP",               // a help book without its CRC
      "F 12 0000ABCD ",                             // no path
      "F 12 0000ABCD MG\\A",                         // a relative path
      "F 12 0000ABCD C:MG\\A",                       // drive-relative
      "F 12 0000ABCD \\\\server\\share\\A",          // a network path
      "F 12 0000ABCD C:\\MG\\..\\WINDOWS\\A",        // a ".." part
      "F 12 0000ABCD C:\\MG\\.\\A",                  // a "." part
      "F 12 0000ABCD C:\\MG\\\\A",                   // an empty part
      "F 12 0000ABCD C:/MG/A",                      // slashes
      "F 12 0000ABCD C:\\MG\\*.*",                   // a wildcard
      "F 12 0000ABCD C:\\MG\\A:stream",              // a colon after the drive
      "F 12 0000ABCD C:\\MG\\A\tB",                  // a control character
      "R C:\\MG\\A\r",                              // a lone CR
      "E Marrowgate\\Other",                        // a key name with a backslash
      "E ",                                         // no key name
      "d C:\\MG",                                   // a kind in lower case
      "N",                                          // a count without its number
      "N 3 C:\\MG",                                 // a count with more
      "N x",                                        // a count that is no number
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const std::string text = std::string(line) + "\r\n";
    size_t offset = 0;
    RecordItem item;
    EXPECT_FALSE(ReadRecordLine(text, &offset, &item));
    EXPECT_EQ(offset, text.size());
  }
  const std::string longPath = "F 1 00000000 C:\\" + std::string(MaxRecordPath - 3, 'A') + "\r\n";
  size_t offset = 0;
  RecordItem item;
  EXPECT_FALSE(ReadRecordLine(longPath, &offset, &item)) << "a path as long as MAX_PATH";
}

// A record of version 1, which an earlier installation left: its F and H lines have no CRC, and
// it has no count line.
TEST(InstallRecord, AVersionOneLineHasNoCrcAndNoCount) {
  const struct {
    const char* Line;
    bool Read;
  } cases[] = {
      {"F 12 C:\\MG\\A", true},
      {"H 12 C:\\WINDOWS\\HELP\\M.HLP", true},
      {"F 12 0000ABCD C:\\MG\\A", false},  // a path with a blank, which v1 refuses as relative
      {"N 3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    const std::string text = std::string(c.Line) + "\r\n";
    size_t offset = 0;
    RecordItem item;
    EXPECT_EQ(ReadRecordLine(text, &offset, &item, 1), c.Read);
    if (c.Read) {
      EXPECT_EQ(item.Size, 12u);
      EXPECT_FALSE(item.CrcKnown);
    }
  }
}

TEST(InstallRecord, TextThatEndsInsideALineOrHasNoHeaderIsNoRecord) {
  const std::string header = std::string(InstallRecordHeader) + "\r\n";
  std::vector<RecordItem> items;
  EXPECT_FALSE(ReadAll(header + "F 1 00000000 C:\\MG\\A", &items)) << "no line end";
  EXPECT_FALSE(ReadAll("HVRECORD 3\r\nR C:\\MG\r\n", &items)) << "another version";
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

// Lines in short form: "|" ends a line, "%" stands for the folder.
std::string Lines(const std::string& lines, const std::string& folder) {
  std::string text;
  for (char c : lines) text += c == '|' ? std::string("\r\n") : c == '%' ? folder : std::string(1, c);
  return text;
}

// A record of folder C:\X\MG from its lines after the R line in short form, as setup.exe
// writes one: the header, the R line, the items and (version 2) the line that counts them.
std::string RecordOf(const std::string& lines, const std::string& folder = "C:\\X\\MG",
                     int version = InstallRecordVersion) {
  std::string text = std::string(version == 1 ? "HVRECORD 1" : InstallRecordHeader) + "\r\n" +
                     RecordLine(RecordKind::Folder, folder) + Lines(lines, folder);
  uint64_t items = 0;
  for (char c : text) items += c == '\n';
  return version == 1 ? text : text + RecordLine(RecordKind::Count, "", items - 1);
}

// An item's line in the form of the record it came from: with its CRC-32 from version 2.
std::string LineOf(const RecordItem& item) {
  if (item.CrcKnown || (item.Kind != RecordKind::File && item.Kind != RecordKind::HelpBook))
    return RecordLine(item.Kind, item.Text, item.Size, item.Crc);
  return std::string(1, static_cast<char>(item.Kind)) + " " + std::to_string(item.Size) + " " +
         item.Text + "\r\n";
}

TEST(InstallRecord, ARecordEndsWithTheCountOfItsItems) {
  const std::string whole = RecordOf("F 1 00000001 %\\A.EXE|E Marrowgate|D %|");
  EXPECT_EQ(whole.substr(whole.size() - 5), "N 4\r\n");
  size_t items = 0;
  EXPECT_TRUE(ReadRecordItems(whole, [&](const RecordItem&) { ++items; }));
  EXPECT_EQ(items, 4u);
  // Cut short at each line's end: every part is refused.
  for (size_t at = whole.find('\n'); at + 1 < whole.size(); at = whole.find('\n', at + 1)) {
    SCOPED_TRACE(whole.substr(0, at + 1));
    EXPECT_FALSE(ReadRecordItems(whole.substr(0, at + 1), [](const RecordItem&) {}));
  }
  const std::string items3 = whole.substr(0, whole.size() - 5);
  for (const std::string& wrong :
       {items3 + "N 3\r\n", items3 + "N 5\r\n", items3 + "N 04\r\nD C:\\X\\MG\r\n",
        items3 + "N 4\r\nN 4\r\n", whole + "E Marrowgate\r\n"}) {
    SCOPED_TRACE(wrong);
    EXPECT_FALSE(ReadRecordItems(wrong, [](const RecordItem&) {}));
  }
}

// A record with the records of earlier installations kept behind it, and the items that the
// uninstaller acts on (their lines after R, in short form), or nullptr when it acts on none.
struct ChainCase {
  const char* Label;
  std::string Text;
  const char* Items;
};

TEST(InstallRecord, AnEarlierRecordAddsWhatItNamesOnlyWhileItCanBeTrusted) {
  const char* const alone = "F 1 00000001 %\\A.EXE|E Marrowgate|";
  const std::string now = RecordOf(alone);
  const std::string first = RecordOf(
      "F 1 00000001 %\\A.EXE|F 2 00000002 %\\K.DTP|E Marrowgate|D C:\\X|D %|L C:\\P\\M.LNK|"
      "G C:\\W\\M.GID|");
  const std::string second = RecordOf("F 3 00000003 %\\B.LIB|E Marrowgate|");
  const std::string older = RecordOf("F 2 %\\K.DTP|E Marrowgate|", "C:\\X\\MG", 1);
  const std::string cut = RecordOf("F 3 00000003 %\\B.LIB|E Marrowgate|", "C:\\X\\MG");
  const ChainCase cases[] = {
      {"alone", now, alone},
      {"an earlier record adds what this one lacks", now + first,
       "F 1 00000001 %\\A.EXE|E Marrowgate|F 2 00000002 %\\K.DTP|D C:\\X|D %|L C:\\P\\M.LNK|"
       "G C:\\W\\M.GID|"},
      {"the same item in other letters is the same",
       now + RecordOf("F 9 00000009 c:\\x\\mg\\a.exe|E Marrowgate|", "c:\\x\\mg\\"), alone},
      {"a chain of three", now + second + first,
       "F 1 00000001 %\\A.EXE|E Marrowgate|F 3 00000003 %\\B.LIB|F 2 00000002 %\\K.DTP|D C:\\X|"
       "D %|L C:\\P\\M.LNK|G C:\\W\\M.GID|"},
      {"an earlier one of version 1 adds its items without sums", now + older,
       "F 1 00000001 %\\A.EXE|E Marrowgate|F 2 %\\K.DTP|"},
      {"a damaged one ends the chain",
       now + RecordOf("F 1 00000001 MG\\B.LIB|E Marrowgate|") + first, alone},
      {"a cut one adds nothing", now + first.substr(0, first.size() - 1), alone},
      {"one cut at a line's end adds nothing", now + cut.substr(0, cut.size() - 5) + first, alone},
      {"one without its R line adds nothing", now + "HVRECORD 1\r\nF 3 C:\\X\\MG\\B.LIB\r\n",
       alone},
      {"one of another folder ends it",
       now + RecordOf("F 3 00000003 C:\\MG2\\B.LIB|E Marrowgate|", "C:\\MG2") + first, alone},
      {"one without the entry ends it", now + RecordOf("F 3 00000003 %\\B.LIB|") + first, alone},
      {"one of another product ends it", now + RecordOf("F 3 00000003 %\\B.LIB|E Other|"), alone},
      {"a header inside a line starts none",
       RecordOf("F 1 00000001 %\\A.EXE|E Marrowgate|F 3 00000003 %\\BHVRECORD 2|"),
       "F 1 00000001 %\\A.EXE|E Marrowgate|F 3 00000003 %\\BHVRECORD 2|"},
      {"a damaged first record counts for nothing", RecordOf("F 1 00000001 MG\\A.EXE|") + first,
       nullptr},
      {"a first record cut at a line's end counts for nothing",
       now.substr(0, now.size() - 5) + first, nullptr},
      {"a first record of version 1 counts for nothing",
       RecordOf("F 1 %\\A.EXE|E Marrowgate|", "C:\\X\\MG", 1) + first, nullptr},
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
    for (size_t i = 1; i < items.size(); ++i) lines += LineOf(items[i]);
    EXPECT_EQ(lines, Lines(c.Items, "C:\\X\\MG"));
  }
}

// What setup.exe reads of a record that it finds in the folder it is to install into: the key
// of the latest record's E line, where the text starts with a record's header and the line is
// whole and names a usable key; else nothing, which proves no installation. The other lines are
// not read (the uninstaller reads them all): whoever can write the folder can write a sound
// record as easily as a damaged one, and the refusal only sends the user to another folder.
TEST(InstallRecord, SetupReadsTheEntryOfTheLatestRecord) {
  const std::string marrowgate = RecordOf("F 1 00000001 %\\A.EXE|E Marrowgate|D %|");
  const std::string brightwater = RecordOf("F 1 00000001 %\\B.EXE|E Brightwater|");
  const std::string header = std::string(InstallRecordHeader) + "\r\n";
  const size_t entry = marrowgate.find("E Marrowgate");
  const struct {
    const char* Label;
    std::string Text;
    const char* Entry;
  } cases[] = {
      {"a record", marrowgate, "Marrowgate"},
      {"the latest of two", brightwater + marrowgate, "Brightwater"},
      {"one of version 1", RecordOf("F 1 %\\A.EXE|E Marrowgate|", "C:\\X\\MG", 1), "Marrowgate"},
      {"the first of two E lines", RecordOf("E Brightwater|E Marrowgate|"), "Brightwater"},
      {"its other lines unread", header + "X what\r\nE Marrowgate\r\n", "Marrowgate"},
      {"the latest without one, though an earlier has one",
       RecordOf("F 1 00000001 %\\A.EXE|") + marrowgate, ""},
      {"nothing", "", ""},
      {"no header", marrowgate.substr(header.size()), ""},
      {"a header of an unknown version", "HVRECORD 3\r\n" + marrowgate.substr(header.size()), ""},
      {"a header not at the start", "\r\n" + marrowgate, ""},
      {"an E line without its CR", header + "E Marrowgate\n", ""},
      {"an E line cut short", marrowgate.substr(0, entry + 6), ""},
      {"an E line without its line end", marrowgate.substr(0, entry + 12), ""},
      {"an empty key", RecordOf("E |"), ""},
      {"a key with a backslash", RecordOf("E Software\\Other|"), ""},
      {"a key with a control character", RecordOf("E Oth\ter|"), ""},
      {"a key too long", RecordOf("E " + std::string(MaxRecordPath, 'K') + "|"), ""},
      {"a key as long as may be", RecordOf("E " + std::string(MaxRecordPath - 1, 'K') + "|"),
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(RecordedEntry(c.Text),
              c.Entry != nullptr ? std::string(c.Entry) : std::string(MaxRecordPath - 1, 'K'));
  }
}

// Where setup.exe puts each kind, for an installation in C:\X\MG of a product whose list names
// Pelworth.Exe, Marrowgt.hlp and UnInstal.Exe.
struct PlaceCase { RecordKind Kind; const char* Text; bool Placed; };

TEST(InstallRecord, EachItemLiesWhereSetupPutsItsKind) {
  RecordPlaces places;
  places.Folder = "C:\\X\\MG";
  places.HelpFolder = "C:\\WINDOWS\\Help";
  places.Programs[0] = "C:\\WINDOWS\\Start Menu\\Programs";
  places.Programs[1] = "C:\\WINDOWS\\All Users\\Start Menu\\Programs";
  places.FileList = "Pelworth.Exe\r\nMarrowgt.hlp\r\nUnInstal.Exe";
  const PlaceCase cases[] = {
      {RecordKind::Folder, "C:\\X\\MG", true},
      {RecordKind::File, "C:\\X\\MG\\Pelworth.Exe", true},
      {RecordKind::File, "C:\\X\\MG\\Sub\\Other.TXT", true},
      {RecordKind::File, "C:\\WINDOWS\\win.ini", false},
      {RecordKind::HelpBook, "C:\\WINDOWS\\Help\\Marrowgt.hlp", true},
      {RecordKind::HelpBook, "c:\\windows\\help\\MARROWGT.HLP", true},
      {RecordKind::HelpBook, "C:\\Other\\Marrowgt.hlp", false},
      {RecordKind::HelpBook, "C:\\WINDOWS\\Help\\Sub\\Marrowgt.hlp", false},
      {RecordKind::HelpBook, "C:\\WINDOWS\\Help\\Another.hlp", false},
      {RecordKind::HelpIndex, "C:\\WINDOWS\\Help\\Marrowgt.GID", true},
      {RecordKind::HelpIndex, "C:\\X\\MG\\Marrowgt.GID", true},
      {RecordKind::HelpIndex, "C:\\Other\\Marrowgt.GID", false},
      {RecordKind::HelpIndex, "C:\\WINDOWS\\Help\\Another.GID", false},
      {RecordKind::Shortcut, "C:\\WINDOWS\\Start Menu\\Programs\\My Atlas.LNK", true},
      {RecordKind::Shortcut, "C:\\WINDOWS\\All Users\\Start Menu\\Programs\\Marrowgate.LNK", true},
      {RecordKind::Shortcut, "C:\\X\\MG\\Marrowgate.LNK", true},
      {RecordKind::Shortcut, "C:\\WINDOWS\\Start Menu\\Programs\\Games\\Other.LNK", false},
      {RecordKind::Shortcut, "C:\\WINDOWS\\Desktop\\Marrowgate.LNK", false},
      {RecordKind::Shortcut, "C:\\windows\\system32\\Critical.lnk", false},
      {RecordKind::Entry, "Marrowgate", true},
      {RecordKind::CreatedFolder, "C:\\X", true},
      {RecordKind::CreatedFolder, "C:\\Y", false},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.Kind)) + " " + c.Text);
    EXPECT_EQ(RecordItemPlaced(places, {c.Kind, 0, c.Text}), c.Placed);
  }
  places.Programs[1].clear();
  EXPECT_FALSE(RecordItemPlaced(
      places, {RecordKind::Shortcut, 0, "C:\\WINDOWS\\All Users\\Start Menu\\Programs\\M.LNK"}))
      << "a programs folder that the registry does not name";
  places.FileList.clear();
  EXPECT_TRUE(RecordItemPlaced(places, {RecordKind::HelpBook, 0, "C:\\WINDOWS\\Help\\Any.hlp"}))
      << "without a file list, any book in the help folder";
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

// A folder's siblings that begin with its name ("C:\MGold" beside "C:\MG"), of every length
// after it, are not below it, nor do their paths move with it.
TEST(InstallRecord, ASiblingThatBeginsWithTheFoldersNameIsNotBelowIt) {
  for (const std::string folder : {"C:\\MG", "C:\\MG\\", "C:\\A\\MG"}) {
    const std::string base = folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
    std::string sibling = base;
    for (const char* more : {"o", "l", "d", "X"}) {
      sibling += more;
      for (const std::string& path : {sibling, sibling + "\\a.exe", sibling + "\\Sub\\a.exe"}) {
        SCOPED_TRACE(folder + " " + path);
        EXPECT_FALSE(RecordPathBelow(path, folder));
        EXPECT_EQ(RebasedPath(path, folder, "D:\\New"), path);
      }
    }
    EXPECT_TRUE(RecordPathBelow(base + "\\a.exe", folder));
  }
}

// The help books that a record names, as setup.exe reads them from the earlier installation's
// record in the same folder: its own H lines, up to the next record's header, and no other.
TEST(InstallRecord, TheHelpBooksOfARecordAreItsOwnHLines) {
  const std::string earlier = RecordOf(
      "F 1 00000001 %\\A.EXE|H 4 00000004 C:\\W\\HELP\\M.HLP|H 0 0000000A C:\\W\\HELP\\Two "
      "Words.hlp|E Marrowgate|");
  const std::string older = RecordOf("H 5 00000005 C:\\W\\HELP\\OLD.HLP|E Marrowgate|");
  const std::string now = RecordOf("H 4 00000004 C:\\W\\HELP\\NEW.HLP|E Marrowgate|");
  const std::vector<std::string> books = {"C:\\W\\HELP\\M.HLP", "C:\\W\\HELP\\Two Words.hlp"};
  EXPECT_EQ(RecordHelpBooks(earlier, 0), books);
  EXPECT_EQ(RecordHelpBooks(earlier + older, 0), books);
  EXPECT_EQ(RecordHelpBooks(now + earlier + older, now.size()), books);
  EXPECT_EQ(RecordHelpBooks(now + older, now.size()),
            std::vector<std::string>{"C:\\W\\HELP\\OLD.HLP"});
  EXPECT_EQ(RecordHelpBooks(RecordOf("F 1 00000001 %\\A.EXE|E Marrowgate|"), 0),
            std::vector<std::string>());
  EXPECT_EQ(RecordHelpBooks(now, now.size()), std::vector<std::string>());
}

// The product's own key of its records' sums: below its maker's name and its own.
TEST(RecordSums, KeyIsTheProductsOwn) {
  EXPECT_EQ(RecordSumsKey("Hellbach", "Brightwater"),
            "Software\\Hellbach\\Brightwater\\Install records");
  EXPECT_EQ(RecordSumsKey("", "Brightwater"), "Software\\Brightwater\\Install records");
}

// Windows' count of a shared file's users as installers wrote it: a DWORD, or 4 bytes of binary;
// anything else is no count.
TEST(SharedCount, ReadsADwordOrFourBytesOfBinary) {
  const uint8_t two[] = {2, 0, 0, 0, 0};
  const uint8_t big[] = {0x78, 0x56, 0x34, 0x12};
  const uint8_t text[] = {'2', 0, 0, 0};
  uint32_t count = 99;
  EXPECT_TRUE(SharedCountOf(SharedCountDword, two, 4, &count));
  EXPECT_EQ(count, 2u);
  EXPECT_TRUE(SharedCountOf(SharedCountBinary, big, 4, &count));
  EXPECT_EQ(count, 0x12345678u);
  count = 99;
  EXPECT_FALSE(SharedCountOf(SharedCountBinary, two, 5, &count));
  EXPECT_FALSE(SharedCountOf(SharedCountBinary, two, 2, &count));
  EXPECT_FALSE(SharedCountOf(SharedCountDword, two, 0, &count));
  EXPECT_FALSE(SharedCountOf(1 /* REG_SZ */, text, 2, &count));
  EXPECT_FALSE(SharedCountOf(5 /* REG_DWORD_BIG_ENDIAN */, big, 4, &count));
  EXPECT_EQ(count, 99u);
  uint8_t bytes[4];
  SharedCountBytes(0x12345678u, bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(big, big + 4));
}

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
