#include "lzh/lzh_decode.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lzh/lzh_encode.h"
#include "lzh/lzh_tree.h"
#include "lzh_test_io.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(HV_FIXTURE_DIR) + "/lzh/" + name; }

// Streams made by jlha, an independent LHA implementation (method -lh1-, header cut off).
const char* const kJlhaFixtures[] = {"text.txt", "binary.bin", "skewed.bin"};

TEST(LzhDecode, DecodesJlhaStreams) {
  for (const char* name : kJlhaFixtures) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> original = ReadLzhTestFile(Fixture(name));
    LzhTestIo io;
    io.Stream = ReadLzhTestFile(Fixture(std::string(name) + ".lh1"));
    ASSERT_FALSE(original.empty());
    ASSERT_FALSE(io.Stream.empty());
    RunLzhDecode(io, static_cast<int32_t>(original.size()));
    EXPECT_EQ(io.Output, original);
    // One request past the last byte of the stream, none more; one byte per call both ways.
    EXPECT_EQ(io.Requests, io.Stream.size() + 1);
    EXPECT_FALSE(io.BadCount);
  }
}

TEST(LzhDecode, TruncatedStreamStillReachesTheTotal) {
  const std::vector<uint8_t> original = ReadLzhTestFile(Fixture("text.txt"));
  std::vector<uint8_t> stream = ReadLzhTestFile(Fixture("text.txt.lh1"));
  stream.resize(stream.size() / 2);
  const std::vector<uint8_t> out = DecodeLzhStream(stream, static_cast<int32_t>(original.size()));
  EXPECT_GE(out.size(), original.size());
  EXPECT_LE(out.size(), original.size() + kLzhLongestMatch - 1);
  // The first part, decoded from bytes that did come, is right.
  ASSERT_GE(out.size(), 1000u);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 1000, original.begin()));
}

TEST(LzhDecode, MissingBytesReadAsZero) {
  // The source reports nothing and leaves junk in the buffer; the decoder must use 0 bits.
  const std::vector<uint8_t> fromNothing = DecodeLzhStream({}, 1000);
  const std::vector<uint8_t> fromZeros = DecodeLzhStream(std::vector<uint8_t>(3000, 0), 1000);
  EXPECT_GE(fromNothing.size(), 1000u);
  EXPECT_EQ(fromNothing, fromZeros);
}

TEST(LzhDecode, TotalOfZeroOrLessCallsNeitherCallback) {
  for (int32_t total : {0, -1, INT32_MIN}) {
    SCOPED_TRACE(total);
    LzhTestIo io;
    io.Stream = ReadLzhTestFile(Fixture("text.txt.lh1"));
    RunLzhDecode(io, total);
    EXPECT_EQ(io.Requests, 0u);
    EXPECT_TRUE(io.Output.empty());
  }
}

TEST(LzhDecode, StopsAtOnceWhenContinueFlagIsClear) {
  LzhTestIo io;
  io.Stream = ReadLzhTestFile(Fixture("text.txt.lh1"));
  CurrentLzhTestIo = &io;
  ContinueFlag = 0;
  LzhDecode(100, LzhTestSource, LzhTestSink);
  CurrentLzhTestIo = nullptr;
  EXPECT_EQ(io.Requests, 0u);
  EXPECT_TRUE(io.Output.empty());
}

struct HandMadeCase {
  const char* Label;
  std::vector<LzhTestSymbol> Symbols;
  int32_t Total;
  std::string Expected;
};

void PrintTo(const HandMadeCase& c, std::ostream* os) { *os << c.Label; }

const HandMadeCase kHandMade[] = {
    // Before the first write the window holds spaces, the first byte goes to ring position 4036.
    {"MatchAtStartFromPosition0", {{5, 0}, {0, 'x'}}, 6, "     x"},
    {"MatchAtStartFromPosition4035", {{3, 4035}, {0, 'y'}}, 4, "   y"},
    {"MatchAtStartFromUnwrittenPositions", {{4, 4095}}, 4, "    "},
    // A match may read what it writes itself.
    {"OverlappingMatch", {{0, 'a'}, {0, 'b'}, {7, 1}}, 9, "ababababa"},
    {"FarPositionsUseEveryCodeLength",
     {{0, 'q'}, {3, 0}, {3, 64}, {3, 200}, {3, 1000}, {3, 2000}, {3, 4000}, {0, '!'}}, 20,
     "qqqq" + std::string(15, ' ') + "!"},
    // The last match runs past the total and is output whole.
    {"LastMatchRunsPastTheTotal", {{0, 'z'}, {60, 0}}, 2, std::string(61, 'z')},
};

class LzhHandMade : public ::testing::TestWithParam<HandMadeCase> {};

TEST_P(LzhHandMade, DecodesAsExpected) {
  const HandMadeCase& c = GetParam();
  const std::vector<uint8_t> out = DecodeLzhStream(MakeLzhStream(c.Symbols), c.Total);
  EXPECT_EQ(std::string(out.begin(), out.end()), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Streams, LzhHandMade, ::testing::ValuesIn(kHandMade),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(LzhDecode, ClearedFlagInAMatchEndsAfterTheMatch) {
  LzhTestIo io;
  io.Stream = MakeLzhStream({{0, 'k'}, {40, 0}, {0, 'm'}, {0, 'n'}});
  io.ClearFlagAtOutput = 10;  // inside the match, which makes bytes 2 to 41
  RunLzhDecode(io, 43);
  EXPECT_EQ(std::string(io.Output.begin(), io.Output.end()), std::string(41, 'k'));
  // Nothing was read for a further symbol: the bits read so far cover the match alone.
  LzhTestIo whole;
  whole.Stream = MakeLzhStream({{0, 'k'}, {40, 0}});
  RunLzhDecode(whole, 41);
  EXPECT_EQ(io.Requests, whole.Requests);
}

TEST(LzhDecode, ExceptionFromACallbackPassesThrough) {
  struct Boom {};
  ContinueFlag = 1;
  EXPECT_THROW(LzhDecode(10, [](uint8_t*, uint16_t, uint16_t*) { throw Boom{}; },
                         [](const uint8_t*, uint16_t, uint16_t*) {}),
               Boom);
}

// The tree's order and links after every update: weights non-decreasing, every first child
// even, children and parents pointing at each other, each symbol at exactly one leaf.
void ExpectTreeConsistent(const LzhTree& t) {
  for (unsigned n = 0; n + 1 < kLzhNodeCount; ++n) ASSERT_LE(t.Weight[n], t.Weight[n + 1]);
  std::vector<int> seen(kLzhSymbolCount, 0);
  for (unsigned n = 0; n < kLzhNodeCount; ++n) {
    const unsigned c = t.Child[n];
    if (c >= kLzhLeafMark) {
      ASSERT_LT(c - kLzhLeafMark, kLzhSymbolCount);
      ASSERT_EQ(t.Parent[c], n);
      ++seen[c - kLzhLeafMark];
    } else {
      ASSERT_EQ(c % 2, 0u);
      ASSERT_EQ(t.Parent[c], n);
      ASSERT_EQ(t.Parent[c + 1], n);
      ASSERT_EQ(t.Weight[n], t.Weight[c] + t.Weight[c + 1]);
    }
  }
  for (int count : seen) ASSERT_EQ(count, 1);
}

TEST(LzhTree, RebuildsBeforeTheUpdateAfterTheRootReaches0x8000) {
  LzhTree t;
  LzhTreeInit(t);
  ExpectTreeConsistent(t);
  uint32_t x = 1;
  unsigned updates = 0;
  while (t.Weight[kLzhRoot] < kLzhRebuildWeight) {
    x = x * 1103515245u + 12345u;
    // Skewed: low symbols far more often, so the tree changes shape.
    const unsigned s = ((x >> 16) % 7 == 0) ? (x >> 8) % kLzhSymbolCount : (x >> 20) % 9;
    LzhTreeUpdate(t, s);
    ++updates;
    if (updates % 1000 == 0) ExpectTreeConsistent(t);
  }
  // The update that made the root reach 0x8000 did not rebuild.
  EXPECT_EQ(t.Weight[kLzhRoot], kLzhRebuildWeight);
  EXPECT_EQ(updates, kLzhRebuildWeight - kLzhSymbolCount);
  ExpectTreeConsistent(t);
  unsigned halved = 0;
  for (unsigned n = 0; n < kLzhNodeCount; ++n) {
    if (t.Child[n] >= kLzhLeafMark) halved += (t.Weight[n] + 1u) / 2u;
  }
  // The next one does, first: every leaf halved, rounding up, then the new symbol counted.
  LzhTreeUpdate(t, 5);
  ExpectTreeConsistent(t);
  EXPECT_EQ(t.Weight[kLzhRoot], halved + 1);
}

TEST(LzhTree, PositionTablesFollowTheFixedCode) {
  // Spot values of the published tables, and the code's shape: it fills 256 slots exactly.
  EXPECT_EQ(kLzhPositionTables.CodeLength[0x00], 3);
  EXPECT_EQ(kLzhPositionTables.Upper[0x1F], 0);
  EXPECT_EQ(kLzhPositionTables.Upper[0x20], 1);
  EXPECT_EQ(kLzhPositionTables.Upper[0x4F], 3);
  EXPECT_EQ(kLzhPositionTables.CodeLength[0x50], 5);
  EXPECT_EQ(kLzhPositionTables.Upper[0x8F], 11);
  EXPECT_EQ(kLzhPositionTables.Upper[0x90], 12);
  EXPECT_EQ(kLzhPositionTables.Upper[0xC0], 24);
  EXPECT_EQ(kLzhPositionTables.CodeLength[0xEF], 7);
  EXPECT_EQ(kLzhPositionTables.Upper[0xEF], 47);
  EXPECT_EQ(kLzhPositionTables.CodeLength[0xF0], 8);
  EXPECT_EQ(kLzhPositionTables.Upper[0xFF], 63);
  for (unsigned b = 1; b < 256; ++b) {
    EXPECT_GE(kLzhPositionTables.Upper[b], kLzhPositionTables.Upper[b - 1]);
    EXPECT_GE(kLzhPositionTables.CodeLength[b], kLzhPositionTables.CodeLength[b - 1]);
  }
}

}  // namespace
