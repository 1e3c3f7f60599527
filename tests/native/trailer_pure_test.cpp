/*
 * Tests the bytes that the packer appends to the setup program and the installer reads back: the
 * file list and its footer, the linked file table built from it, the disk-count record, the
 * volumes' CRC-32 sums, and the packed end that joins a product record, sums and list under one
 * sum block. It also checks the damaged-disk message. Helpers build the byte images by hand,
 * little-endian, so a test can also store what a writer would refuse. Most tests are tables of
 * single edits, checking the result code and part of the reason.
 */
#include "media/trailer_pure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <utility>
#include <vector>

#include "media/copy_stage_pure.h"
#include "media/product_record_pure.h"
#include "run/profile.h"

namespace {

// One record as it lies in the file, so that a test can store what a writer never would.
struct RawRecord {
  // This is written as one byte, so values above 255 wrap. The parser takes the name's length from
  // it, not from the field's text.
  int Length;         // the length byte
  std::string Field;  // up to 19 bytes of the name field; the rest stays 0
  int32_t Offset;
  int32_t Size;
};

// Stores value little-endian, low byte first, the order in which the trailer and sum fields read
// back.
void PutInt32(std::vector<uint8_t>* bytes, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// imageBytes of executable image (not interpreted), then the records, count and unpacked size.
std::vector<uint8_t> FileWithTrailer(size_t imageBytes, const std::vector<RawRecord>& records,
                                     int count, int32_t unpacked) {
  // The image is filled with i * 7 + 3, so the parser meets non-zero bytes in front of the
  // trailer.
  std::vector<uint8_t> file(imageBytes);
  for (size_t i = 0; i < imageBytes; ++i) file[i] = static_cast<uint8_t>(i * 7 + 3);
  for (const RawRecord& r : records) {
    // Each record takes TrailerNameFieldBytes of name field, length byte first, then offset and
    // size at 4 bytes each. The example's 425 trailer bytes are 15 records of 28 bytes plus the
    // 5-byte footer, so the name field is 20 bytes.
    uint8_t field[TrailerNameFieldBytes] = {};
    field[0] = static_cast<uint8_t>(r.Length);
    // Bytes past Field stay 0, and Field may hold bytes beyond Length, which the stray-bytes row
    // uses.
    std::memcpy(field + 1, r.Field.data(), r.Field.size());
    file.insert(file.end(), field, field + TrailerNameFieldBytes);
    PutInt32(&file, r.Offset);
    PutInt32(&file, r.Size);
  }
  // The footer is a one-byte count, then the unpacked size. The count is stored apart from the
  // number of records written, so rows can make the two disagree.
  file.push_back(static_cast<uint8_t>(count));
  PutInt32(&file, unpacked);
  return file;
}

// Parses the end of file as the installer does: at most TrailerMaxBytes of it.
TrailerResult Parse(const std::vector<uint8_t>& file, SetupTrailer* trailer, std::string* reason) {
  // ParseSetupTrailer gets a pointer to that tail, its length and the full file size as three
  // separate figures.
  size_t tail = std::min<size_t>(file.size(), TrailerMaxBytes);
  return ParseSetupTrailer(file.data() + file.size() - tail, tail, file.size(), trailer, reason);
}

// The 15 entries of a real product: extension, name length, offset, size.
struct ExampleRow {
  const char* Extension;
  int Length;
  int32_t Offset;
  int32_t Size;
};
// Each offset plus its size is the next offset, for example 846848 + 562731 = 1409579. The last
// entry ends at 4599656 + 405504 = 5005160, the unpacked size the tests store.
constexpr ExampleRow Example[] = {
    {".hlp", 12, 846848, 562731},  {".diz", 11, 1409579, 426},    {".exe", 10, 1410005, 69120},
    {".exe", 8, 1479125, 688640},  {".dll", 12, 2167765, 221184}, {".dll", 11, 2388949, 303104},
    {".dll", 12, 2692053, 159744}, {".EXE", 14, 2851797, 619520}, {".hlp", 12, 3471317, 322511},
    {".txt", 10, 3793828, 14276},  {".exe", 10, 3808104, 230400}, {".dll", 12, 4038504, 299008},
    {".EXE", 9, 4337512, 82944},   {".exe", 12, 4420456, 179200}, {".dll", 12, 4599656, 405504},
};

std::string ExampleName(size_t i) {
  const ExampleRow& row = Example[i];
  // The name is one repeated letter (A for entry 0, B for entry 1 and so on) for the row's length
  // minus four, followed by the extension, so each name is distinct and has the row's length.
  return std::string(row.Length - 4, static_cast<char>('A' + i)) + row.Extension;
}

std::vector<RawRecord> ExampleRecords() {
  std::vector<RawRecord> records;
  for (size_t i = 0; i < std::size(Example); ++i) {
    records.push_back({Example[i].Length, ExampleName(i), Example[i].Offset, Example[i].Size});
  }
  return records;
}

TEST(SetupTrailer, ReadsTheFifteenEntryExample) {
  std::vector<uint8_t> file = FileWithTrailer(94208, ExampleRecords(), 15, 5005160);
  // 94208 + 15 * 28 + 5 = 94633.
  ASSERT_EQ(file.size(), 94633u);
  ASSERT_EQ(file[94208], 12);  // the first record's length byte: the trailer starts here

  SetupTrailer trailer;
  std::string reason;
  ASSERT_EQ(Parse(file, &trailer, &reason), TrailerResult::Ok) << reason;
  EXPECT_EQ(trailer.UnpackedSize, 5005160);
  ASSERT_EQ(trailer.Entries.size(), 15u);
  for (size_t i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(trailer.Entries[i].Name, ExampleName(i));
    EXPECT_EQ(trailer.Entries[i].Offset, Example[i].Offset);
    EXPECT_EQ(trailer.Entries[i].Size, Example[i].Size);
  }
}

TEST(SetupTrailer, WriterGivesTheExampleBytes) {
  std::vector<uint8_t> file = FileWithTrailer(94208, ExampleRecords(), 15, 5005160);
  SetupTrailer trailer;
  trailer.UnpackedSize = 5005160;
  for (size_t i = 0; i < 15; ++i) {
    trailer.Entries.push_back({ExampleName(i), Example[i].Offset, Example[i].Size});
  }
  std::vector<uint8_t> bytes;
  std::string reason;
  ASSERT_EQ(WriteSetupTrailer(trailer, &bytes, &reason), TrailerResult::Ok) << reason;
  // The writer's output must equal the bytes the helper built, from the first record's length byte
  // to the end.
  EXPECT_EQ(bytes, std::vector<uint8_t>(file.begin() + 94208, file.end()));
}

TEST(SetupTrailer, FileTableKeepsStoredOrderAndIsFreedWhole) {
  SetupTrailer trailer;
  std::vector<uint8_t> file = FileWithTrailer(94208, ExampleRecords(), 15, 5005160);
  std::string reason;
  ASSERT_EQ(Parse(file, &trailer, &reason), TrailerResult::Ok) << reason;
  // Swapping two entries puts their offsets out of order, so the walk below shows that the table
  // follows the entries' order rather than sorting by offset.
  std::swap(trailer.Entries[0], trailer.Entries[14]);  // not by offset: stored order rules

  // BuildFileTable fills the shared FileTable list, its FileTableTail and UnpackedSize. The loop
  // walks the Next pointers and expects the last node to be the tail.
  BuildFileTable(trailer);
  EXPECT_EQ(UnpackedSize, 5005160);
  size_t i = 0;
  for (TrailerEntry* node = FileTable; node != nullptr; node = node->Next, ++i) {
    ASSERT_LT(i, 15u);
    EXPECT_EQ(node->Name, trailer.Entries[i].Name);
    EXPECT_EQ(node->Offset, trailer.Entries[i].Offset);
    EXPECT_EQ(node->Size, trailer.Entries[i].Size);
    if (node->Next == nullptr) {
      EXPECT_EQ(node, FileTableTail);
    }
  }
  EXPECT_EQ(i, 15u);

  // The single-entry list must have its head equal to its tail, with no Next.
  BuildFileTable(SetupTrailer{{{"ONE.DLL", 0, 1}}, 1});  // replaces, does not append
  ASSERT_NE(FileTable, nullptr);
  EXPECT_EQ(FileTable->Name, "ONE.DLL");
  EXPECT_EQ(FileTable, FileTableTail);
  EXPECT_EQ(FileTable->Next, nullptr);

  // FreeFileTable must reset both head and tail to null, leaving the shared list empty for later
  // tests.
  FreeFileTable();
  EXPECT_EQ(FileTable, nullptr);
  EXPECT_EQ(FileTableTail, nullptr);
}

// A small valid trailer with one changed record (entry 2) or footer, and what a parse gives.
struct TrailerCase {
  const char* Label;
  RawRecord Second;           // entry 2; entry 1 is {"MAIN.DLL", 10, 20}
  int Count;                  // the stored count byte
  int32_t Unpacked;
  size_t ImageBytes;          // bytes in front of the trailer
  // Cutting keeps the end, where the trailer lies, and drops the front.
  size_t KeepLast;            // when not 0, the file is cut to its last KeepLast bytes
  TrailerResult Expected;
  const char* ReasonPart;     // must appear in the reason (nullptr for Ok)
};

void PrintTo(const TrailerCase& c, std::ostream* os) { *os << c.Label; }

const RawRecord Good{5, "B.HLP", 30, 70};

// All rows except 'file of 4 bytes' and 'count larger than the file' keep 64 image bytes in front.
// With no image and a count of 3, the list would need 3 * 28 + 5 = 89 bytes, but the file holds
// only 2 * 28 + 5 = 61. Range rows test offset plus size against the unpacked size: 30 + 71 = 101
// exceeds 100. 0x7FFFFFFF twice is 4294967294, which the reason gives in full. Offset 100 with
// size 0 ends exactly at the unpacked size and is accepted.
const TrailerCase Cases[] = {
    {"valid", Good, 2, 100, 64, 0, TrailerResult::Ok, nullptr},
    {"name of 19 characters", {19, "ABCDEFGHIJKLMNO.EXE", 30, 70}, 2, 100, 64, 0, TrailerResult::Ok, nullptr},
    {"stray bytes behind the name", {5, "B.HLP\x01junk\xFF", 30, 70}, 2, 100, 64, 0, TrailerResult::Ok, nullptr},
    {"ANSI letters and a leading dot", {6, ".\xC4rger", 30, 70}, 2, 100, 64, 0, TrailerResult::Ok, nullptr},
    {"device-like but longer stem", {11, "CONSOLE.EXE", 30, 70}, 2, 100, 64, 0, TrailerResult::Ok, nullptr},
    {"empty file at the very end", {5, "B.HLP", 100, 0}, 2, 100, 64, 0, TrailerResult::Ok, nullptr},
    {"file of 4 bytes", Good, 2, 100, 0, 4, TrailerResult::FileTooShort, "only 4 bytes"},
    {"count larger than the file", Good, 3, 100, 0, 0, TrailerResult::FileTooShort, "too short for a list of 3"},
    {"count 0", Good, 0, 100, 64, 0, TrailerResult::NoEntries, "no entries"},
    {"unpacked size 0", Good, 2, 0, 64, 0, TrailerResult::BadUnpackedSize, "is 0"},
    {"unpacked size negative", Good, 2, -5, 64, 0, TrailerResult::BadUnpackedSize, "is -5"},
    {"name length 0", {0, "B.HLP", 30, 70}, 2, 100, 64, 0, TrailerResult::BadNameLength, "entry 2 (\"\"): the name is empty"},
    {"name length 20", {20, "B.HLP", 30, 70}, 2, 100, 64, 0, TrailerResult::BadNameLength, "entry 2: its name length is 20"},
    {"name length 255", {255, "B.HLP", 30, 70}, 2, 100, 64, 0, TrailerResult::BadNameLength, "length is 255"},
    {"backslash", {5, "A\\B.X", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "'\\'"},
    {"slash", {5, "A/B.X", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "'/'"},
    {"drive colon", {5, "C:B.X", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "':'"},
    {"star", {3, "*.*", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "'*'"},
    {"question mark", {3, "A?B", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "'?'"},
    {"double quote", {3, "A\"B", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "'\"'"},
    {"less than", {3, "A<B", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "'<'"},
    {"greater than", {3, "A>B", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "'>'"},
    {"bar", {3, "A|B", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "'|'"},
    {"control character", {3, "A\tB", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "(\"A\\x09B\"): the name holds a control character"},
    {"dot", {1, ".", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "directory"},
    {"dot dot", {2, "..", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "directory"},
    {"trailing dot", {4, "ABC.", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "ends with a dot or a space"},
    {"trailing space", {4, "ABC ", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "ends with a dot or a space"},
    {"device CON", {3, "CON", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "device"},
    {"device nul with extension", {7, "nul.txt", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "device"},
    {"device COM1", {8, "COM1.DLL", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "device"},
    {"device CON with a space before the dot", {8, "CON .txt", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "device"},
    {"device aux with spaces and two dots", {11, "aux  ..dat1", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "device"},
    {"device COM superscript 1", {4, "COM\xB9", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "device"},
    {"device LPT superscript 2", {8, "LPT\xB2.txt", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "device"},
    {"device com superscript 3", {4, "com\xB3", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "device"},
    {"device LPT9", {4, "LPT9", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "device"},
    {"device CONIN$", {6, "CONIN$", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "device"},
    {"device conout$ with extension", {11, "conout$.log", 30, 70}, 2, 100, 64, 0, TrailerResult::BadName, "device"},
    {"COM with a superscript 4 is no device", {4, "COM\xB4", 30, 70}, 2, 100, 64, 0, TrailerResult::Ok, nullptr},
    {"CONIN without dollar is no device", {9, "CONIN.txt", 30, 70}, 2, 100, 64, 0, TrailerResult::Ok, nullptr},
    {"negative offset", {5, "B.HLP", -1, 70}, 2, 100, 64, 0, TrailerResult::NegativeField, "offset -1"},
    {"negative size", {5, "B.HLP", 30, -70}, 2, 100, 64, 0, TrailerResult::NegativeField, "size -70"},
    {"range one past the end", {5, "B.HLP", 30, 71}, 2, 100, 64, 0, TrailerResult::RangePastEnd,
     "entry 2 (\"B.HLP\"): its bytes end at 101 but the archive holds only 100 bytes"},
    {"range past 32 bits", {5, "B.HLP", 0x7FFFFFFF, 0x7FFFFFFF}, 2, 0x7FFFFFFF, 64, 0, TrailerResult::RangePastEnd,
     "end at 4294967294"},
};

class TrailerCases : public testing::TestWithParam<TrailerCase> {};

TEST_P(TrailerCases, ParseGivesResultAndReason) {
  const TrailerCase& c = GetParam();
  // Entry 1 is always valid, so any fault comes from entry 2 or the footer, and reasons name entry
  // 2.
  std::vector<RawRecord> records = {{8, "MAIN.DLL", 10, 20}, c.Second};
  std::vector<uint8_t> file = FileWithTrailer(c.ImageBytes, records, c.Count, c.Unpacked);
  // For the 4-byte row this leaves less than the 5-byte footer.
  if (c.KeepLast != 0) file.erase(file.begin(), file.end() - c.KeepLast);

  // Prefilled with a sentinel entry and size 7, so a failed parse can be shown to leave the output
  // unchanged.
  SetupTrailer trailer{{{"UNTOUCHED", 1, 1}}, 7};
  std::string reason;
  ASSERT_EQ(Parse(file, &trailer, &reason), c.Expected) << reason;
  if (c.Expected == TrailerResult::Ok) {
    ASSERT_EQ(trailer.Entries.size(), 2u);
    // Only the first Length bytes of Field make the name, so stray bytes after it are not part of
    // the result.
    EXPECT_EQ(trailer.Entries[1].Name, c.Second.Field.substr(0, c.Second.Length));
    EXPECT_EQ(trailer.Entries[1].Offset, c.Second.Offset);
    EXPECT_EQ(trailer.Entries[1].Size, c.Second.Size);
    EXPECT_EQ(trailer.UnpackedSize, c.Unpacked);
  } else {
    EXPECT_NE(reason.find(c.ReasonPart), std::string::npos) << reason;
    EXPECT_EQ(trailer.Entries[0].Name, "UNTOUCHED");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TrailerCases, testing::ValuesIn(Cases));

TEST(SetupTrailer, LargestCountStartsItsEntries7145BytesBeforeTheEnd) {
  std::vector<RawRecord> records;
  // There are 255 records with 8-character names, F1000.DA to F1254.DA. 255 * 28 + 5 = 7145
  // trailer bytes, the most a one-byte count allows, and the last range ends at 254 + 1 = 255, the
  // stored unpacked size.
  for (int i = 0; i < 255; ++i) records.push_back({8, "F" + std::to_string(1000 + i) + ".DA", i, 1});
  std::vector<uint8_t> file = FileWithTrailer(10, records, 255, 255);
  ASSERT_EQ(file.size(), 10u + 7145u);
  SetupTrailer trailer;
  std::string reason;
  ASSERT_EQ(Parse(file, &trailer, &reason), TrailerResult::Ok) << reason;
  EXPECT_EQ(trailer.Entries.front().Name, "F1000.DA");
  EXPECT_EQ(trailer.Entries.back().Name, "F1254.DA");

  // A caller that read fewer bytes than the list needs is told so, not given half a list.
  EXPECT_EQ(ParseSetupTrailer(file.data() + 100, file.size() - 100, file.size(), &trailer, &reason),
            TrailerResult::FileTooShort);
}

TEST(SetupTrailer, WriterRefusesWhatTheInstallerCannotUse) {
  // The output starts with three bytes, so the last check can show that a refused trailer appends
  // nothing.
  std::vector<uint8_t> bytes = {1, 2, 3};
  std::string reason;
  SetupTrailer none{{}, 10};
  EXPECT_EQ(WriteSetupTrailer(none, &bytes, &reason), TrailerResult::NoEntries);
  // 256 entries is one more than a one-byte count can store.
  SetupTrailer many{std::vector<TrailerRecord>(256, {"A.DLL", 0, 0}), 10};
  EXPECT_EQ(WriteSetupTrailer(many, &bytes, &reason), TrailerResult::TooManyEntries);
  // A 20-character name is one more than the 19 the name field leaves after its length byte.
  SetupTrailer longName{{{"ABCDEFGHIJKLMNOP.EXE", 0, 1}}, 10};
  EXPECT_EQ(WriteSetupTrailer(longName, &bytes, &reason), TrailerResult::BadNameLength);
  EXPECT_NE(reason.find("20 characters"), std::string::npos) << reason;
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
}

// Bytes with disk-count records at the given places, and what the finder must say.
struct DiskRecordCase {
  const char* Label;
  std::vector<std::pair<size_t, int32_t>> Records;  // place, count
  size_t Size;
  DiskRecordResult Result;
  int32_t Count;
};

std::vector<uint8_t> WithRecords(const DiskRecordCase& c) {
  // The fill uses i * 13 + 5, and records are then copied over it at their places.
  std::vector<uint8_t> bytes(c.Size);
  for (size_t i = 0; i < c.Size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 5);
  for (const auto& record : c.Records) {
    // Records are copied with memcpy at any offset, so one at an odd place such as 1237 must be
    // found too.
    const DiskCountRecord r = MakeDiskCountRecord(record.second);
    std::memcpy(bytes.data() + record.first, &r, sizeof r);
  }
  return bytes;
}

TEST(DiskCountRecord, FoundByItsTagWhereverItLies) {
  // Records are 16 bytes: one at 3984 fills the last 16 of 4000 bytes, and the 16-byte file is one
  // whole record. A 10-byte file is too short to hold one and reads as Missing. With two records
  // the result is Several, but the count and place are still the first one's.
  const DiskRecordCase cases[] = {
      {"none", {}, 4000, DiskRecordResult::Missing, 0},
      {"too short for one", {}, 10, DiskRecordResult::Missing, 0},
      {"at the start", {{0, 3}}, 4000, DiskRecordResult::Ok, 3},
      {"at the very end", {{3984, 2}}, 4000, DiskRecordResult::Ok, 2},
      {"at an odd place", {{1237, 4}}, 4000, DiskRecordResult::Ok, 4},
      {"the whole file", {{0, -7}}, 16, DiskRecordResult::Ok, -7},
      {"two", {{100, 3}, {2000, 3}}, 4000, DiskRecordResult::Several, 3},
  };
  for (const DiskRecordCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::vector<uint8_t> bytes = WithRecords(c);
    int32_t count = 0;
    size_t at = 0;
    EXPECT_EQ(FindDiskCountRecord(bytes.data(), bytes.size(), &count, &at), c.Result);
    if (c.Result != DiskRecordResult::Missing) {
      EXPECT_EQ(count, c.Count);
      EXPECT_EQ(at, c.Records.front().first);  // the first one, where mksetup would set a count
    }
  }
}

TEST(DiskCountRecord, ATagWithoutItsCheckIsNoRecord) {
  std::vector<uint8_t> bytes = WithRecords({"", {{40, 3}, {400, 2}}, 1000, DiskRecordResult::Ok, 0});
  // With the first record spoiled, the finder passes over it and the second becomes the only one,
  // so the result is Ok rather than Several.
  bytes[40 + 12] ^= 1;  // the first one's check no longer fits its count
  int32_t count = 0;
  size_t at = 0;
  EXPECT_EQ(FindDiskCountRecord(bytes.data(), bytes.size(), &count, &at), DiskRecordResult::Ok);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(at, 400u);
}

TEST(DiskCountRecord, VolumesReadAsTheCopyStageReadsThem) {
  // Counts below 1 give 1 and counts above 4 give 4; counts in between are used as they are.
  const std::pair<int32_t, int> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {99, 4}};
  for (const auto& c : cases) EXPECT_EQ(InstallerVolumes(c.first), c.second) << c.first;
}

// The built installer keeps the profile's record through compiler and linker: mksetup finds
// exactly one, with the disk count that the profile gives DiskCount. Runs where the Windows
// builds exist.
TEST(DiskCountRecord, BuiltSetupProgramCarriesTheProfilesDiskCount) {
  int checked = 0;
  for (const char* build : {"win32", "win64"}) {
    // HV_BINARY_DIR comes from the build; the win32 and win64 folders are looked for next to it.
    const std::string path = std::string(HV_BINARY_DIR) + "/../" + build + "/setup.exe";
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    SCOPED_TRACE(path);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    int32_t count = 0;
    // Called without the place argument; only the result and the count are checked.
    EXPECT_EQ(FindDiskCountRecord(bytes.data(), bytes.size(), &count), DiskRecordResult::Ok);
    EXPECT_EQ(count, DiskCount);
    ++checked;
  }
  // With neither build present nothing was checked, and the test is marked skipped rather than
  // passed.
  if (checked == 0) GTEST_SKIP() << "no build/win32/setup.exe or build/win64/setup.exe yet";
}

// ---- volume sums ----

TEST(Crc32, GivesZlibsSums) {
  // Starting from a seed of 0, each call gives the finished sum of its bytes, with no separate
  // final step.
  const std::pair<const char*, uint32_t> cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(Crc32Update(0, reinterpret_cast<const uint8_t*>(c.first), std::strlen(c.first)),
              c.second);
  }
}

TEST(Crc32, RunningOverBlocksGivesTheWholeSum) {
  std::vector<uint8_t> bytes(10000);
  // i / 251 is mixed in so the pattern does not repeat every 256 bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  const uint32_t whole = Crc32Update(0, bytes.data(), bytes.size());
  // Passing the previous result as the seed continues the sum. Feeding the bytes in blocks of 1,
  // 3, 2048 or 9999, with a short last block, must equal the single pass.
  for (size_t block : {1u, 3u, 2048u, 9999u}) {
    uint32_t running = 0;
    for (size_t at = 0; at < bytes.size(); at += block)
      running = Crc32Update(running, bytes.data() + at, std::min(block, bytes.size() - at));
    EXPECT_EQ(running, whole) << block;
  }
}

VolumeSums SumsOf(std::initializer_list<VolumeSum> volumes) {
  VolumeSums sums = {};
  // Count starts at 0 from the value-initialised VolumeSums and rises with each volume, so the
  // list sets both the entries and the count.
  for (const VolumeSum& v : volumes) sums.Volumes[sums.Count++] = v;
  return sums;
}

// The block as pack appends it, after some bytes of the program.
std::vector<uint8_t> ProgramEndWith(const VolumeSums& sums) {
  std::vector<uint8_t> bytes(100, 0x5A);
  uint8_t block[VolumeSumsMaxBytes];
  // The buffer has room for the largest block; WriteVolumeSums returns the bytes it used, and only
  // those are appended.
  const size_t length = WriteVolumeSums(sums, block);
  bytes.insert(bytes.end(), block, block + length);
  return bytes;
}

TEST(VolumeSums, WrittenBlockReadsBackForEveryVolumeCount) {
  // The rows cover one to four volumes, a zero length and a zero sum, and the largest int32 length
  // with sums that have the top bit set.
  const VolumeSums cases[] = {
      SumsOf({{375951, 0xCC2FC569u}}),
      SumsOf({{1, 0}, {0, 0}}),
      SumsOf({{1134000, 0x01020304u}, {1134000, 0xFFFFFFFFu}, {INT32_MAX, 0x80000000u}}),
      SumsOf({{10, 1}, {20, 2}, {30, 3}, {40, 4}}),
  };
  for (const VolumeSums& sums : cases) {
    SCOPED_TRACE(sums.Count);
    const std::vector<uint8_t> bytes = ProgramEndWith(sums);
    // The block is VolumeSumsFixedBytes plus VolumeRecordBytes per volume. The two-volume test
    // below gives 32 bytes: 8 per volume and 16 fixed.
    EXPECT_EQ(bytes.size(), 100u + VolumeSumsFixedBytes + VolumeRecordBytes * sums.Count);
    VolumeSums read;
    // The reader is given the whole program end and takes the block from its end; the 100 filler
    // bytes in front are not part of it.
    ASSERT_EQ(ParseVolumeSums(bytes.data(), bytes.size(), &read), VolumeSumsResult::Ok);
    ASSERT_EQ(read.Count, sums.Count);
    for (int k = 0; k < sums.Count; ++k) {
      EXPECT_EQ(read.Volumes[k].Size, sums.Volumes[k].Size) << k;
      EXPECT_EQ(read.Volumes[k].Crc, sums.Volumes[k].Crc) << k;
    }
  }
}

TEST(VolumeSums, TwoVolumeBlockHasTheDocumentedBytes) {
  uint8_t block[VolumeSumsMaxBytes];
  ASSERT_EQ(WriteVolumeSums(SumsOf({{0x01020304, 0xA1B2C3D4u}, {5, 6}}), block), 32u);
  // The layout is: for each volume, its length and then its sum, 4 bytes each, little-endian; then
  // the count; then a CRC-32 of those 20 bytes; then the 8-byte tag.
  const std::vector<uint8_t> expected = {
      0x04, 0x03, 0x02, 0x01, 0xD4, 0xC3, 0xB2, 0xA1,  // volume 1
      5, 0, 0, 0, 6, 0, 0, 0,                          // volume 2
      2, 0, 0, 0};                                     // count
  EXPECT_EQ(std::vector<uint8_t>(block, block + 20), expected);
  const uint32_t crc = Crc32Update(0, block, 20);
  // The top byte is cast before shifting, so the shift by 24 happens in unsigned 32 bits rather
  // than in int.
  EXPECT_EQ(block[20] | block[21] << 8 | block[22] << 16 | static_cast<uint32_t>(block[23]) << 24,
            crc);
  EXPECT_EQ(std::memcmp(block + 24, "HvSums\x1A\x00", 8), 0);
}

// A block as stored, changed by edit, and what the reader must say of it.
struct SumsCase {
  const char* Label;
  VolumeSumsResult Result;
  void (*Edit)(std::vector<uint8_t>& bytes);  // on a program end with a 3-volume block
};
void PrintTo(const SumsCase& c, std::ostream* os) { *os << c.Label; }

// Sets the 4 bytes at from the end of bytes (the count is 16 from the end) to value, and the
// block's own CRC to match, so that only the field itself is wrong.
void StoreAndReseal(std::vector<uint8_t>& bytes, size_t fromEnd, int32_t value) {
  // fromEnd counts back from the file's end. 16 is the count, 12 is the block's CRC, and 40, for
  // three volumes, is the first volume's length.
  uint8_t* p = bytes.data() + bytes.size() - fromEnd;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  const size_t length = VolumeSumsFixedBytes + VolumeRecordBytes * 3;
  // The CRC covers the block from its start up to the last 12 bytes, which hold the CRC itself and
  // the tag.
  const uint32_t crc = Crc32Update(0, bytes.data() + bytes.size() - length, length - 12);
  uint8_t* seal = bytes.data() + bytes.size() - 12;
  for (int i = 0; i < 4; ++i) seal[i] = static_cast<uint8_t>(crc >> (8 * i));
}

// A tag with nothing valid before it reads as Damaged, while fewer bytes than the 8-byte tag read
// as Missing. Byte 20 from the end is the last volume's sum. Each StoreAndReseal row repairs the
// block's CRC, so only the range checks can refuse it: the count must be 1 to 4 and fit the bytes
// present, and volume lengths must not be negative.
const SumsCase SumsCases[] = {
    {"as written", VolumeSumsResult::Ok, [](std::vector<uint8_t>&) {}},
    {"no block: a program packed before the sums", VolumeSumsResult::Missing,
     [](std::vector<uint8_t>& b) { b.resize(100); }},
    {"nothing before the trailer", VolumeSumsResult::Missing,
     [](std::vector<uint8_t>& b) { b.clear(); }},
    {"fewer bytes than a tag", VolumeSumsResult::Missing,
     [](std::vector<uint8_t>& b) { b.erase(b.begin(), b.end() - 7); }},
    {"tag alone", VolumeSumsResult::Damaged,
     [](std::vector<uint8_t>& b) { b.erase(b.begin(), b.end() - 8); }},
    {"cut inside the records", VolumeSumsResult::Damaged,
     [](std::vector<uint8_t>& b) { b.erase(b.begin(), b.end() - 30); }},
    {"a flipped bit in a volume's sum", VolumeSumsResult::Damaged,
     [](std::vector<uint8_t>& b) { b[b.size() - 20] ^= 0x10; }},
    {"a flipped bit in the block's own CRC", VolumeSumsResult::Damaged,
     [](std::vector<uint8_t>& b) { b[b.size() - 12] ^= 0x01; }},
    {"count 0", VolumeSumsResult::Damaged,
     [](std::vector<uint8_t>& b) { StoreAndReseal(b, 16, 0); }},
    {"count 5", VolumeSumsResult::Damaged,
     [](std::vector<uint8_t>& b) { StoreAndReseal(b, 16, 5); }},
    {"count below 0", VolumeSumsResult::Damaged,
     [](std::vector<uint8_t>& b) { StoreAndReseal(b, 16, -1); }},
    {"count past the bytes there", VolumeSumsResult::Damaged,
     [](std::vector<uint8_t>& b) {
       StoreAndReseal(b, 16, 4);
       b.erase(b.begin(), b.end() - (VolumeSumsFixedBytes + VolumeRecordBytes * 3));
     }},
    {"a volume length below 0", VolumeSumsResult::Damaged,
     [](std::vector<uint8_t>& b) { StoreAndReseal(b, 40, -2); }},
};

class SumsTable : public testing::TestWithParam<SumsCase> {};

TEST_P(SumsTable, ReaderTellsSoundMissingAndDamagedApart) {
  std::vector<uint8_t> bytes = ProgramEndWith(SumsOf({{100, 1}, {200, 2}, {300, 3}}));
  GetParam().Edit(bytes);
  VolumeSums sums;
  // Count is preset to 99, so the check below shows that any refusal sets it to 0 rather than
  // leaving it.
  sums.Count = 99;
  EXPECT_EQ(ParseVolumeSums(bytes.data(), bytes.size(), &sums), GetParam().Result);
  EXPECT_EQ(sums.Count, GetParam().Result == VolumeSumsResult::Ok ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SumsTable, testing::ValuesIn(SumsCases));

TEST(VolumeSums, WriterRefusesWhatTheReaderWouldNotTake) {
  uint8_t block[VolumeSumsMaxBytes];
  // A refused block returns 0 bytes written; no volumes, a negative length and a count of five are
  // each refused.
  EXPECT_EQ(WriteVolumeSums(SumsOf({}), block), 0u);
  EXPECT_EQ(WriteVolumeSums(SumsOf({{1, 1}, {-1, 2}}), block), 0u);
  VolumeSums five = SumsOf({{1, 1}, {1, 1}, {1, 1}, {1, 1}});
  // Four volumes are stored, and then only Count is set to 5.
  five.Count = 5;
  EXPECT_EQ(WriteVolumeSums(five, block), 0u);
}

// A small setup program as pack makes it: 37 bytes of image, 3 zeros, a product record, the
// sums of two volumes, a list of two files and the sum block.
struct SmallPacked {
  std::vector<uint8_t> Bytes;
  size_t Image, Zeros, Record, Sums, List;  // each part's bytes
};

SmallPacked PackSmall() {
  static const std::string name = "Brightwater";
  static const uint8_t colour[4] = {0x10, 0x20, 0x30, 0};
  // Items are indexed by product value. All but the name and top colour are left empty, which the
  // reader later reports as a null Bytes.
  ProductItem items[ProductValueEnd] = {};
  items[PvName] = ProductItem{reinterpret_cast<const uint8_t*>(name.data()),
                              static_cast<uint16_t>(name.size())};
  items[PvTopColour] = ProductItem{colour, 4};
  // The three zeros come before the record in the front part; the sum block's first field counts
  // them together with the record.
  std::vector<uint8_t> front(3, 0), record, list;
  EXPECT_TRUE(WriteProductRecord(items, &record));
  front.insert(front.end(), record.begin(), record.end());
  std::vector<uint8_t> sums(VolumeSumsMaxBytes);
  // The vector is sized for the largest block, then cut to the length WriteVolumeSums returns.
  sums.resize(WriteVolumeSums(SumsOf({{700, 0x11223344u}, {650, 0x55667788u}}), sums.data()));
  std::string reason;
  EXPECT_EQ(WriteSetupTrailer(SetupTrailer{{{"readme.txt", 900, 30}, {"UnInstal.Exe", 930, 70}}, 1000},
                              &list, &reason),
            TrailerResult::Ok);
  // Bytes starts with the 37-byte image. JoinPackedEnd's result is appended behind it: front,
  // sums, list, then the sum block.
  SmallPacked packed = {std::vector<uint8_t>(37, 0xE8), 37, 3, record.size(), sums.size(), list.size()};
  const std::vector<uint8_t> end = JoinPackedEnd(front, sums, list);
  packed.Bytes.insert(packed.Bytes.end(), end.begin(), end.end());
  return packed;
}

TEST(PackedEnd, ReadsBackWhatPackJoined) {
  const SmallPacked packed = PackSmall();
  // The sizes add up with nothing between the parts: image, front, sums, list and TrailerSumBytes.
  ASSERT_EQ(packed.Bytes.size(),
            packed.Image + packed.Zeros + packed.Record + packed.Sums + packed.List + TrailerSumBytes);
  PackedEnd end;
  std::string why;
  ASSERT_EQ(ParsePackedEnd(packed.Bytes.data(), packed.Bytes.size(), &end, &why), TrailerPart::None)
      << why;
  ASSERT_EQ(end.Trailer.Entries.size(), 2u);
  EXPECT_EQ(end.Trailer.Entries[0].Name, "readme.txt");
  EXPECT_EQ(end.Trailer.UnpackedSize, 1000);
  ASSERT_EQ(end.Sums.Count, 2);
  EXPECT_EQ(end.Sums.Volumes[1].Crc, 0x55667788u);
  // RecordBytes counts only the record, without the zeros in front of it.
  EXPECT_EQ(end.RecordBytes, packed.Record);
  ASSERT_NE(end.Items[PvName].Bytes, nullptr);
  EXPECT_EQ(std::string(end.Items[PvName].Bytes, end.Items[PvName].Bytes + end.Items[PvName].Length),
            "Brightwater");
  EXPECT_EQ(end.Items[PvGroup].Bytes, nullptr);
  // Only the bytes the block counts are looked at: the image in front is the program's.
  PackedEnd alone;
  const size_t appended = packed.Bytes.size() - packed.Image;
  EXPECT_EQ(ParsePackedEnd(packed.Bytes.data() + packed.Image, appended, &alone, &why),
            TrailerPart::None);
}

TEST(PackedEnd, SumBlockHasTheDocumentedBytes) {
  const SmallPacked packed = PackSmall();
  const uint8_t* const appended = packed.Bytes.data() + packed.Image;
  const size_t parts = packed.Zeros + packed.Record + packed.Sums + packed.List;
  const uint8_t* const block = appended + parts;
  // Reads width bytes little-endian by starting at the highest byte and shifting the lower ones
  // in.
  auto load = [](const uint8_t* p, int width) {
    uint32_t v = 0;
    while (width-- > 0) v = v << 8 | p[width];
    return v;
  };
  // The sum block, field by field: the front length (zeros and record) in 4 bytes, the sums and
  // list lengths in 2 bytes each, a CRC-32 over all appended parts plus those 8 length bytes, a
  // CRC-32 of the block's first 12 bytes, and an 8-byte tag.
  EXPECT_EQ(load(block, 4), packed.Zeros + packed.Record);
  EXPECT_EQ(load(block + 4, 2), packed.Sums);
  EXPECT_EQ(load(block + 6, 2), packed.List);
  EXPECT_EQ(load(block + 8, 4), Crc32Update(0, appended, parts + 8));
  EXPECT_EQ(load(block + 12, 4), Crc32Update(0, block, 12));
  EXPECT_EQ(std::memcmp(block + 16, "HvTail\x1A\x00", 8), 0);
}

// Every byte that pack appends, changed to each other value in turn, is refused, and the part
// it belongs to is named: the zeros and the record, the sums, the list, the sum block. The
// image in front of them is not looked at.
TEST(PackedEnd, EveryChangedByteIsRefusedAndItsPartNamed) {
  const SmallPacked packed = PackSmall();
  struct Span {
    size_t Bytes;
    TrailerPart Part;
  };
  // The spans lie end to end from the file's start, so at visits every byte once, and each span
  // names the part that a change there must be blamed on.
  const Span spans[] = {
      {packed.Image, TrailerPart::None},
      {packed.Zeros + packed.Record, TrailerPart::ProductRecord},
      {packed.Sums, TrailerPart::VolumeSums},
      {packed.List, TrailerPart::FileList},
      {TrailerSumBytes, TrailerPart::Sum},
  };
  size_t at = 0, refused = 0;
  for (const Span& span : spans) {
    for (const size_t end = at + span.Bytes; at < end; ++at) {
      for (int change = 1; change < 256; ++change) {
        std::vector<uint8_t> bytes = packed.Bytes;
        bytes[at] ^= static_cast<uint8_t>(change);
        PackedEnd parts;
        std::string why;
        const TrailerPart part = ParsePackedEnd(bytes.data(), bytes.size(), &parts, &why);
        // ASSERT ends the test at the first wrong byte, since each byte is tried 255 times.
        ASSERT_EQ(part, span.Part) << "byte " << at << " changed by " << change;
        if (part == TrailerPart::FileList) {
          ASSERT_FALSE(why.empty()) << at;
        }
        // Image bytes add nothing here, so the total must be 255 for every appended byte.
        refused += part != TrailerPart::None;
      }
    }
  }
  EXPECT_EQ(refused, 255 * (packed.Bytes.size() - packed.Image));
}

// The faults that first met the lack of a sum: a file's name, offset or size changed within the
// list's rules, and a product record whose tag changed, which read as a program without one.
TEST(PackedEnd, ChangesThatKeepEachPartsOwnRulesAreRefused) {
  const SmallPacked packed = PackSmall();
  // The list starts TrailerSumBytes plus its own length before the end; the record's tag is taken
  // to end where the sums begin.
  const size_t list = packed.Bytes.size() - TrailerSumBytes - packed.List;
  const size_t recordTag = list - packed.Sums - ProductRecordTagBytes;
  struct Change {
    const char* Label;
    size_t At;
    uint8_t Value;
    TrailerPart Part;
    const char* Why;
  };
  // Within the list, list + 1 is the first name's first letter, list + 15 is a zero byte past
  // 'readme.txt', list + 20 is its offset and list + 24 is its size. These edits keep the list
  // valid by its own rules, so only the sum over the parts catches them, and the reason says the
  // sums do not match. Changing a tag to 'h' makes that part look absent. An empty Why matches any
  // reason.
  const Change changes[] = {
      {"readme.txt made seadme.txt", list + 1, 's', TrailerPart::FileList, "do not match"},
      {"an entry's offset", list + 20, 0x85, TrailerPart::FileList, "do not match"},
      {"an entry's size", list + 24, 31, TrailerPart::FileList, "do not match"},
      {"a stray byte behind a name", list + 15, 'x', TrailerPart::FileList, "do not match"},
      {"the record's tag", recordTag, 'h', TrailerPart::ProductRecord, ""},
      {"the sums' tag", list - 8, 'h', TrailerPart::VolumeSums, ""},
      {"the sum block's tag", packed.Bytes.size() - 8, 'h', TrailerPart::Sum, ""},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.Label);
    std::vector<uint8_t> bytes = packed.Bytes;
    // Guards that each change really alters the byte.
    ASSERT_NE(bytes[c.At], c.Value);
    bytes[c.At] = c.Value;
    PackedEnd end;
    std::string why;
    EXPECT_EQ(ParsePackedEnd(bytes.data(), bytes.size(), &end, &why), c.Part);
    EXPECT_NE(why.find(c.Why), std::string::npos) << why;
  }
}

// The sum block as the reader finds it: there, missing (a program as built, or a list packed
// without one), or damaged.
struct SumBlockCase {
  const char* Label;
  TrailerSumResult Result;
  void (*Edit)(std::vector<uint8_t>& bytes);  // on PackSmall's bytes
};
void PrintTo(const SumBlockCase& c, std::ostream* os) { *os << c.Label; }

// Stores value at the block's offset at, width bytes, and makes the block's own CRC match.
void StoreInBlock(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
  uint8_t* const block = bytes.data() + bytes.size() - TrailerSumBytes;
  for (int i = 0; i < width; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * i));
  // The block's own CRC covers its first 12 bytes: the three lengths and the parts' CRC.
  const uint32_t crc = Crc32Update(0, block, 12);
  for (int i = 0; i < 4; ++i) block[12 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// The 'front longer' row first inserts PackedFrontMaxBytes zeros, so the file really holds that
// many bytes and the refusal comes from the limit, not from a short file. The other limits are:
// sums at most VolumeSumsMaxBytes, and a list from TrailerFooterBytes to TrailerMaxBytes. 'a
// changed length' hits the sums length at block offset 4, and 'a changed own CRC' hits the own
// CRC's last byte.
const SumBlockCase SumBlockCases[] = {
    {"as written", TrailerSumResult::Ok, [](std::vector<uint8_t>&) {}},
    {"a program as built", TrailerSumResult::Missing,
     [](std::vector<uint8_t>& b) { b.assign(100, 0); }},
    {"a list without a block", TrailerSumResult::Missing,
     [](std::vector<uint8_t>& b) { b.resize(b.size() - TrailerSumBytes); }},
    {"a changed tag", TrailerSumResult::Damaged,
     [](std::vector<uint8_t>& b) { b[b.size() - 3] ^= 0x04; }},
    {"a changed length", TrailerSumResult::Damaged,
     [](std::vector<uint8_t>& b) { b[b.size() - 20] ^= 0x04; }},
    {"a changed own CRC", TrailerSumResult::Damaged,
     [](std::vector<uint8_t>& b) { b[b.size() - 9] ^= 0x80; }},
    {"more counted than the file holds", TrailerSumResult::Damaged,
     [](std::vector<uint8_t>& b) { StoreInBlock(b, 0, static_cast<uint32_t>(b.size()), 4); }},
    {"a front longer than a record can be", TrailerSumResult::Damaged,
     [](std::vector<uint8_t>& b) {
       b.insert(b.begin(), PackedFrontMaxBytes, 0);
       StoreInBlock(b, 0, PackedFrontMaxBytes + 1, 4);
     }},
    {"sums longer than four volumes'", TrailerSumResult::Damaged,
     [](std::vector<uint8_t>& b) { StoreInBlock(b, 4, VolumeSumsMaxBytes + 8, 2); }},
    {"a list shorter than its footer", TrailerSumResult::Damaged,
     [](std::vector<uint8_t>& b) { StoreInBlock(b, 6, TrailerFooterBytes - 1, 2); }},
    {"a list longer than 255 entries'", TrailerSumResult::Damaged,
     [](std::vector<uint8_t>& b) { StoreInBlock(b, 6, TrailerMaxBytes + TrailerRecordBytes, 2); }},
};

class SumBlockTable : public testing::TestWithParam<SumBlockCase> {};

TEST_P(SumBlockTable, ReaderTellsSoundMissingAndDamagedApart) {
  std::vector<uint8_t> bytes = PackSmall().Bytes;
  GetParam().Edit(bytes);
  PackedLengths lengths;
  // Every row keeps at least one block's worth of bytes, so the pointer below stays inside the
  // vector.
  ASSERT_GE(bytes.size(), static_cast<size_t>(TrailerSumBytes));
  // ReadTrailerSum gets the block and the whole length, and refuses counted parts that do not fit
  // in that length.
  EXPECT_EQ(ReadTrailerSum(bytes.data() + bytes.size() - TrailerSumBytes, bytes.size(), &lengths),
            GetParam().Result);
  // Whatever is not a sound block, the whole reader refuses as the block's fault.
  PackedEnd end;
  std::string why;
  const TrailerPart part = ParsePackedEnd(bytes.data(), bytes.size(), &end, &why);
  EXPECT_EQ(part, GetParam().Result == TrailerSumResult::Ok ? TrailerPart::None : TrailerPart::Sum);
}

INSTANTIATE_TEST_SUITE_P(Table, SumBlockTable, testing::ValuesIn(SumBlockCases));

TEST(DamagedDiskMessage, NamesTheDiskAndTheFile) {
  // The disk number and path go into a fixed sentence, with a CRLF before the request to insert
  // another copy.
  EXPECT_EQ(DamagedDiskMessage(2, "A:\\Pelworth.002"),
            "Disk number 2 is damaged: A:\\Pelworth.002 does not hold the bytes it was made "
            "with.\r\nPlease insert another copy of disk number 2 and choose Retry, or choose "
            "Cancel to end Setup.");
}

}  // namespace
