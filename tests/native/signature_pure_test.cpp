#include "media/signature_pure.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Writes value little-endian into the width bytes at at.
void Store(std::vector<uint8_t>* bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
void Store16(std::vector<uint8_t>* bytes, size_t at, uint32_t value) { Store(bytes, at, value, 2); }
void Store32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) { Store(bytes, at, value, 4); }

constexpr size_t PeAt = 0x80;
constexpr uint32_t ImageEnd = 0xE00;  // the headers (0x400) and one section of 0xA00 bytes

// The headers of a program whose one section lies at 0x400 to 0xE00, with the security
// directory naming start and length. magic: 0x10B (PE32) or 0x20B (PE32+); directories: their
// count; optionalBytes: the optional header's size (0: all 16 directories).
struct Program {
  uint16_t Magic = 0x10B;
  uint32_t Directories = 16;
  uint32_t OptionalBytes = 0;
};

std::vector<uint8_t> Headers(const Program& p, uint32_t start, uint32_t length) {
  std::vector<uint8_t> bytes(0x400, 0);
  const bool plus = p.Magic == 0x20B;
  const size_t directories = plus ? 112 : 96;
  const uint32_t optionalBytes = p.OptionalBytes != 0 ? p.OptionalBytes : directories + 16 * 8;
  bytes[0] = 'M';
  bytes[1] = 'Z';
  Store32(&bytes, 0x3C, PeAt);
  bytes[PeAt] = 'P';
  bytes[PeAt + 1] = 'E';
  Store16(&bytes, PeAt + 4, plus ? 0x8664 : 0x014C);
  Store16(&bytes, PeAt + 6, 1);
  Store16(&bytes, PeAt + 20, optionalBytes);
  const size_t optional = PeAt + 24;
  Store16(&bytes, optional, p.Magic);
  Store32(&bytes, optional + 60, 0x400);
  Store32(&bytes, optional + (plus ? 108 : 92), p.Directories);
  // Entry 4 is written even where the header says it has none: it must not be read then.
  if (optional + directories + 40 <= bytes.size()) {
    Store32(&bytes, optional + directories + 32, start);
    Store32(&bytes, optional + directories + 36, length);
  }
  const size_t section = optional + optionalBytes;
  Store32(&bytes, section + 16, ImageEnd - 0x400);
  Store32(&bytes, section + 20, 0x400);
  return bytes;
}

struct DataEndCase {
  const char* Label;
  Program Shape;
  uint32_t Start, Length;  // the security directory
  uint64_t FileLength;
  DataEndResult Result;
  uint64_t End;  // when set
};
void PrintTo(const DataEndCase& c, std::ostream* os) { *os << c.Label; }

const Program Pe32;
const Program Pe32Plus{0x20B};

const DataEndCase DataEndCases[] = {
    {"unsigned", Pe32, 0, 0, 0x1235, DataEndResult::Unsigned, 0x1235},
    {"signed", Pe32, 0x1000, 0x800, 0x1800, DataEndResult::Signed, 0x1000},
    {"signed, right behind the image", Pe32, ImageEnd, 0x808, ImageEnd + 0x808,
     DataEndResult::Signed, ImageEnd},
    {"signed PE32+", Pe32Plus, 0x1000, 0x800, 0x1800, DataEndResult::Signed, 0x1000},
    {"unsigned PE32+", Pe32Plus, 0, 0, 0x1800, DataEndResult::Unsigned, 0x1800},
    {"four directories: no security entry", {0x10B, 4}, 0x10, 0x10, 0x1800,
     DataEndResult::Unsigned, 0x1800},
    {"optional header too short for the security entry", {0x10B, 16, 96 + 32}, 0x10, 0x10,
     0x1800, DataEndResult::Unsigned, 0x1800},
    {"table ends past the file's end", Pe32, 0x1000, 0x1000, 0x1800,
     DataEndResult::TableOutsideFile, 0},
    {"table starts past the file's end", Pe32, 0x2000, 0x8, 0x1800,
     DataEndResult::TableOutsideFile, 0},
    {"start and length overflow 32 bits", Pe32, 0xFFFFFFF8u, 0x1808, 0x1800,
     DataEndResult::TableOutsideFile, 0},
    {"bytes after the table", Pe32, 0x1000, 0x400, 0x1800, DataEndResult::TableNotAtEnd, 0},
    {"table in the section's data", Pe32, 0x800, 0x1000, 0x1800, DataEndResult::TableInImage, 0},
    {"table in the headers", Pe32, 0x100, 0x1700, 0x1800, DataEndResult::TableInImage, 0},
    {"length without a start", Pe32, 0, 0x1800, 0x1800, DataEndResult::TableInImage, 0},
    {"start not 8-byte aligned", Pe32, 0x1004, 0x7FC, 0x1800, DataEndResult::TableBadShape, 0},
    {"table shorter than one certificate", Pe32, 0x17F8, 4, 0x17FC,
     DataEndResult::TableBadShape, 0},
    {"start at the end, no length", Pe32, 0x1800, 0, 0x1800, DataEndResult::TableBadShape, 0},
    {"unknown optional header", {0x107}, 0x1000, 0x800, 0x1800, DataEndResult::NotProgram,
     0x1800},
};

class DataEnd : public testing::TestWithParam<DataEndCase> {};

TEST_P(DataEnd, IsTheTablesStartOrTheFilesEndOrARefusal) {
  const DataEndCase& c = GetParam();
  const std::vector<uint8_t> headers = Headers(c.Shape, c.Start, c.Length);
  uint64_t end = 7;
  EXPECT_EQ(FindDataEnd(headers.data(), headers.size(), c.FileLength, &end), c.Result);
  const bool found = c.Result == DataEndResult::Unsigned || c.Result == DataEndResult::Signed ||
                     c.Result == DataEndResult::NotProgram;
  EXPECT_EQ(end, found ? c.End : 7u);
  EXPECT_EQ(std::string(DataEndProblem(c.Result)).empty(), found);
}

INSTANTIATE_TEST_SUITE_P(Programs, DataEnd, testing::ValuesIn(DataEndCases),
                         [](const testing::TestParamInfo<DataEndCase>& info) {
                           std::string name;
                           for (const char* p = info.param.Label; *p != '\0'; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A PE pointer near the end of the bytes given: the signature and the optional header's
// magic must lie within them, or the headers are no program's. Each buffer is exactly as long
// as given, so that a read past it shows under the sanitizers.
TEST(DataEndWithoutHeaders, APointerNearTheEndReadsNothingPastIt) {
  constexpr size_t Size = 0x100;
  for (size_t pe = Size - 30; pe <= Size - 4; ++pe) {
    SCOPED_TRACE(pe);
    std::vector<uint8_t> bytes(Size, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Store32(&bytes, 0x3C, static_cast<uint32_t>(pe));
    bytes[pe] = 'P';
    bytes[pe + 1] = 'E';
    if (pe + 26 <= Size) Store16(&bytes, pe + 24, 0x10B);
    const std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    uint64_t end = 7;
    EXPECT_EQ(FindDataEnd(exact.data(), exact.size(), 0x1000, &end), DataEndResult::NotProgram);
    EXPECT_EQ(end, 0x1000u);
  }
}

// Headers cut short or not there at all: the file's own length, whatever the bytes claim.
TEST(DataEndWithoutHeaders, IsTheFilesLength) {
  const std::vector<uint8_t> signedHeaders = Headers(Pe32, 0x1000, 0x800);
  struct Cut {
    const char* Label;
    std::vector<uint8_t> Bytes;
  };
  std::vector<Cut> cuts = {
      {"nothing", {}},
      {"no MZ", std::vector<uint8_t>(0x400, 'M')},
      {"DOS header only",
       std::vector<uint8_t>(signedHeaders.begin(), signedHeaders.begin() + 0x40)},
      {"no room for the section table",
       std::vector<uint8_t>(signedHeaders.begin(), signedHeaders.begin() + PeAt + 24 + 0xE0 + 39)},
  };
  cuts.push_back({"PE offset past the bytes", signedHeaders});
  Store32(&cuts.back().Bytes, 0x3C, 0xFFFFFFF0u);
  cuts.push_back({"no PE signature", signedHeaders});
  cuts.back().Bytes[PeAt] = 'X';
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.Label);
    uint64_t end = 0;
    EXPECT_EQ(FindDataEnd(cut.Bytes.data(), cut.Bytes.size(), 0x1800, &end),
              DataEndResult::NotProgram);
    EXPECT_EQ(end, 0x1800u);
  }
}

}  // namespace
