#include "system/rollback_pure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string Header = std::string(KeptListHeader) + "\r\n";

TEST(KeptLine, IsReadBackAsWritten) {
  const std::vector<KeptItem> written = {{0, "C:\\MG\\Pelworth.001"},
                                         {1, "C:\\MG\\Pelworth.Exe"},
                                         {2, "C:\\WINDOWS\\HELP\\MARROWGT.HLP"},
                                         {123456789, "C:\\MG\\A B\\FILE_ID.DIZ"}};
  std::string text = Header;
  for (const KeptItem& item : written) text += KeptLine(item);
  EXPECT_EQ(KeptLine(written[1]), "K 1 C:\\MG\\Pelworth.Exe\r\n");
  EXPECT_EQ(KeptLine(written[0]), "W C:\\MG\\Pelworth.001\r\n");
  std::vector<KeptItem> read;
  ASSERT_TRUE(ReadKeptList(text, &read));
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].Number, written[i].Number);
    EXPECT_EQ(read[i].Path, written[i].Path);
  }
}

// A run killed while it wrote a line left it without its end: the step it announced never
// began, so the line counts for nothing and the lines before it still do.
TEST(ReadKeptList, LeavesOutALastLineWithoutItsEnd) {
  std::vector<KeptItem> read;
  ASSERT_TRUE(ReadKeptList(Header + "K 1 C:\\MG\\A.EXE\r\nK 2 C:\\MG\\B.D", &read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Path, "C:\\MG\\A.EXE");
  ASSERT_TRUE(ReadKeptList(Header, &read));
  EXPECT_TRUE(read.empty());
}

struct BadList {
  const char* Label;
  const char* Text;  // after the header, unless it is the header that is wrong
  bool WithHeader;
};

TEST(ReadKeptList, RefusesAListThatBreaksItsFormWhole) {
  const BadList bad[] = {
      {"no header", "K 1 C:\\MG\\A.EXE\r\n", false},
      {"another header", "HVKEPT 2\r\nK 1 C:\\MG\\A.EXE\r\n", false},
      {"an unknown kind", "X C:\\MG\\A.EXE\r\n", true},
      {"no blank after the kind", "WC:\\MG\\A.EXE\r\n", true},
      {"no number", "K C:\\MG\\A.EXE\r\n", true},
      {"number 0", "K 0 C:\\MG\\A.EXE\r\n", true},
      {"ten digits", "K 1234567890 C:\\MG\\A.EXE\r\n", true},
      {"a relative path", "W MG\\A.EXE\r\n", true},
      {"a path up and out", "W C:\\MG\\..\\WINDOWS\\WIN.INI\r\n", true},
      {"a network path", "W \\\\SERVER\\SHARE\\A.EXE\r\n", true},
      {"an empty line", "\r\n", true},
      {"a sound line, then a bad one", "K 1 C:\\MG\\A.EXE\r\nK x C:\\MG\\B.EXE\r\n", true},
  };
  for (const BadList& list : bad) {
    std::vector<KeptItem> read;
    EXPECT_FALSE(ReadKeptList((list.WithHeader ? Header : "") + list.Text, &read)) << list.Label;
  }
}

TEST(KeptPathPlaced, OnlyWhereSetupWritesAFile) {
  RecordPlaces places;
  places.Folder = "C:\\MG";
  places.HelpFolder = "C:\\WINDOWS\\Help";
  places.FileList = "Pelworth.Exe\r\nMarrowgt.hlp\r\nFILE_ID.DIZ";
  struct Case {
    const char* Path;
    bool Placed;
  };
  const Case cases[] = {
      {"C:\\MG\\Pelworth.Exe", true},
      {"c:\\mg\\sub\\file.txt", true},  // anything below the folder: the record's rules hold it
      {"C:\\WINDOWS\\HELP\\MARROWGT.HLP", true},
      {"C:\\WINDOWS\\HELP\\OTHER.HLP", false},      // no help book of the product's
      {"C:\\WINDOWS\\HELP\\SUB\\MARROWGT.HLP", false},
      {"C:\\WINDOWS\\WIN.INI", false},
      {"C:\\MG", false},
      {"C:\\MGX\\Pelworth.Exe", false},
      {"C:\\MG\\UnInstal.Kpt", false},              // the kept folder and what it holds
      {"C:\\MG\\UNINSTAL.KPT\\1", false},
      {"C:\\MG\\UnInstal.Kpt\\Kept.Lst", false},
  };
  for (const Case& c : cases) EXPECT_EQ(KeptPathPlaced(places, c.Path), c.Placed) << c.Path;
}

}  // namespace
