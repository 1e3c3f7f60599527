#include "lzh/lzh_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "lzh/lzh_encode.h"
#include "lzh/lzh_tree.h"
#include "lzh_test_io.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(HV_FIXTURE_DIR) + "/lzh/" + name; }

// Streams made by jlha, an independent LHA implementation (method -lh1-, header cut off).
const char* const JlhaFixtures[] = {"text.txt", "binary.bin", "skewed.bin"};

TEST(LzhDecode, DecodesJlhaStreams) {
  for (const char* name : JlhaFixtures) {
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
  EXPECT_LE(out.size(), original.size() + LzhLongestMatch - 1);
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

TEST(LzhDecode, StopsAtOnceWhenItsFlagIsClear) {
  LzhTestIo io;
  io.Stream = ReadLzhTestFile(Fixture("text.txt.lh1"));
  io.KeepGoing = 0;
  RunLzhDecode(io, 100);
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

const HandMadeCase HandMade[] = {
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

INSTANTIATE_TEST_SUITE_P(Streams, LzhHandMade, ::testing::ValuesIn(HandMade),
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
  const int32_t keepGoing = 1;
  EXPECT_THROW((void)LzhDecode(10, [](uint8_t*, uint16_t, uint16_t*) { throw Boom{}; },
                         [](const uint8_t*, uint16_t, uint16_t*) {}, &keepGoing),
               Boom);
}

// The decoder as the format defines it: a 16-bit reader refilled while 8 bits or fewer are
// left, the tree walked one bit at a time, position bits taken one by one. It records its calls
// in order, a source request as -1 and an output byte as its value; LzhDecode must make the same
// calls in the same order. The sink clears the flag after clearFlagAt bytes.
std::vector<int> ReferenceCalls(const std::vector<uint8_t>& stream, int32_t total,
                                size_t clearFlagAt) {
  std::vector<int> calls;
  size_t served = 0;
  uint16_t buffer = 0;
  unsigned count = 0;
  auto refill = [&] {
    while (count <= 8) {
      calls.push_back(-1);
      const unsigned byte = served < stream.size() ? stream[served++] : 0;
      buffer = static_cast<uint16_t>(buffer | byte << (8 - count));
      count += 8;
    }
  };
  auto take = [&](unsigned n) {
    refill();
    const unsigned v = buffer >> (16 - n);
    buffer = static_cast<uint16_t>(buffer << n);
    count -= n;
    return v;
  };
  LzhTree tree;
  LzhTreeInit(tree);
  std::vector<uint8_t> ring(LzhWindowBytes, LzhInitialFill);
  unsigned r = LzhFirstWritePosition;
  int64_t produced = 0;
  bool go = true;
  auto out = [&](uint8_t byte) {
    calls.push_back(byte);
    ring[r] = byte;
    r = (r + 1) % LzhWindowBytes;
    if (static_cast<size_t>(++produced) == clearFlagAt) go = false;
  };
  while (produced < total && go) {
    unsigned c = tree.Child[LzhRoot];
    while (c < LzhLeafMark) c = tree.Child[c + take(1)];
    c -= LzhLeafMark;
    LzhTreeUpdate(tree, c);
    if (c < 256) {
      out(static_cast<uint8_t>(c));
      continue;
    }
    const unsigned b0 = take(8);
    unsigned b = b0;
    for (unsigned n = LzhPositionDecodeTable.CodeLength[b0] - 2; n > 0; --n) b = b * 2 + take(1);
    const unsigned p = LzhPositionDecodeTable.Upper[b0] * 64u + b % 64;
    const unsigned start = (r - p - 1) % LzhWindowBytes;
    for (unsigned k = 0; k < c - 253; ++k) out(ring[(start + k) % LzhWindowBytes]);
  }
  return calls;
}

// What DecoderCalls' callbacks work on.
struct CallRecord {
  const std::vector<uint8_t>* Stream;
  size_t Served;
  size_t BytesOut;
  size_t ClearFlagAt;
  std::vector<int> Calls;
  int32_t KeepGoing;  // the decoder's stop flag, cleared by the sink at ClearFlagAt
};
CallRecord* Record;

std::vector<int> DecoderCalls(const std::vector<uint8_t>& stream, int32_t total,
                              size_t clearFlagAt) {
  CallRecord record{&stream, 0, 0, clearFlagAt, {}, 1};
  Record = &record;
  const LzhResult result = LzhDecode(
      total,
      [](uint8_t* buffer, uint16_t, uint16_t* actual) {
        Record->Calls.push_back(-1);
        const bool more = Record->Served < Record->Stream->size();
        *actual = more ? 1 : 0;
        *buffer = more ? (*Record->Stream)[Record->Served++] : 0x5A;
      },
      [](const uint8_t* buffer, uint16_t, uint16_t* actual) {
        Record->Calls.push_back(*buffer);
        *actual = 1;
        if (++Record->BytesOut == Record->ClearFlagAt) Record->KeepGoing = 0;
      },
      &record.KeepGoing);
  Record = nullptr;
  EXPECT_EQ(result, LzhResult::Done);
  return record.Calls;
}

struct ReferenceCase {
  std::string Label;
  std::vector<uint8_t> Stream;
  int32_t Total;
  size_t ClearFlagAt;
};

// Symbols from a few that change every 2000 symbols, among rare others: the upper levels of
// the tree keep changing places. Literals and matches alike; *bytes: the length they decode to.
std::vector<uint8_t> ShiftingStream(unsigned symbols, int32_t* bytes) {
  std::vector<LzhTestSymbol> v;
  *bytes = 0;
  uint32_t x = 7;
  for (unsigned i = 0; i < symbols; ++i) {
    x = x * 1103515245u + 12345u;
    const unsigned base = (i / 2000) * 53 % LzhSymbolCount;
    const unsigned s = ((x >> 28) < 12 ? base + (x >> 9) % 5 : x >> 9) % LzhSymbolCount;
    if (s < LzhFirstLengthSymbol) {
      v.push_back({0, s});
      *bytes += 1;
    } else {
      v.push_back({s - LzhFirstLengthSymbol + LzhShortestMatch, (x >> 4) % LzhWindowBytes});
      *bytes += static_cast<int32_t>(v.back().Length);
    }
  }
  return MakeLzhStream(v);
}

TEST(LzhDecode, MakesTheSameCallsAsTheDefinition) {
  std::vector<ReferenceCase> cases;
  for (const char* name : JlhaFixtures) {
    const std::vector<uint8_t> original = ReadLzhTestFile(Fixture(name));
    cases.push_back({name, ReadLzhTestFile(Fixture(std::string(name) + ".lh1")),
                     static_cast<int32_t>(original.size()), SIZE_MAX});
  }
  const std::vector<uint8_t> text = LzhTestText(300000);
  cases.push_back({"our stream", LzhEncode(text.data(), text.size()), 300000, SIZE_MAX});
  int32_t shiftingBytes = 0;
  const std::vector<uint8_t> shifting = ShiftingStream(150000, &shiftingBytes);
  cases.push_back({"shifting symbols", shifting, shiftingBytes, SIZE_MAX});
  cases.push_back({"shifting symbols, flag cleared", shifting, shiftingBytes, 123457});
  // Random bytes read as a stream: random symbols, rebuilds, far matches.
  cases.push_back({"random bytes", LzhTestRandom(120000, 99), 600000, SIZE_MAX});
  cases.push_back({"random bytes, flag cleared", LzhTestRandom(5000, 5), 100000, 4321});
  cases.push_back({"stream ends early", LzhTestRandom(300, 8), 20000, SIZE_MAX});
  for (const ReferenceCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::vector<int> expected = ReferenceCalls(c.Stream, c.Total, c.ClearFlagAt);
    const std::vector<int> actual = DecoderCalls(c.Stream, c.Total, c.ClearFlagAt);
    ASSERT_EQ(actual.size(), expected.size());
    const auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin());
    EXPECT_TRUE(mismatch.first == actual.end())
        << "first difference at call " << (mismatch.first - actual.begin());
  }
}

// A block source over a stream in pieces of Piece bytes, and a sink that keeps what it gets.
struct BlockIo {
  const std::vector<uint8_t>* Stream = nullptr;
  size_t Piece = 0;
  size_t Served = 0;
  int EmptyAnswers = 0;          // 0s given at the end
  int StopAfterEmpty = INT_MAX;  // the empty answer that is a stop instead
  size_t SinkTakes = SIZE_MAX;  // bytes the sink takes before it refuses
  std::vector<uint8_t> Output;
};

int32_t BlockSource(void* context, uint8_t* buffer, uint32_t capacity) {
  BlockIo& io = *static_cast<BlockIo*>(context);
  const size_t n = std::min({io.Piece, static_cast<size_t>(capacity), io.Stream->size() - io.Served});
  if (n == 0) return ++io.EmptyAnswers == io.StopAfterEmpty ? -1 : 0;
  std::memcpy(buffer, io.Stream->data() + io.Served, n);
  io.Served += n;
  return static_cast<int32_t>(n);
}

BlockIo MakeBlockIo(const std::vector<uint8_t>& stream, size_t piece) {
  BlockIo io;
  io.Stream = &stream;
  io.Piece = piece;
  return io;
}

bool BlockSink(void* context, const uint8_t* bytes, uint32_t count) {
  BlockIo& io = *static_cast<BlockIo*>(context);
  if (io.Output.size() + count > io.SinkTakes) return false;
  io.Output.insert(io.Output.end(), bytes, bytes + count);
  return true;
}

TEST(LzhDecodeBlocks, GivesWhatLzhDecodeGivesForEveryBlockSize) {
  std::vector<ReferenceCase> cases;
  for (const char* name : JlhaFixtures) {
    const std::vector<uint8_t> original = ReadLzhTestFile(Fixture(name));
    cases.push_back({name, ReadLzhTestFile(Fixture(std::string(name) + ".lh1")),
                     static_cast<int32_t>(original.size()), 0});
  }
  cases.push_back({"ends early", LzhTestRandom(300, 8), 20000, 0});
  cases.push_back({"last match past the total", MakeLzhStream({{0, 'k'}, {40, 0}}), 10, 0});
  for (const ReferenceCase& c : cases) {
    LzhTestIo bytes;
    bytes.Stream = c.Stream;
    RunLzhDecode(bytes, c.Total);
    const int64_t produced = static_cast<int64_t>(bytes.Output.size());
    bytes.Output.resize(std::min(bytes.Output.size(), static_cast<size_t>(c.Total)));
    for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
      SCOPED_TRACE(c.Label + ", blocks of " + std::to_string(piece));
      BlockIo io = MakeBlockIo(c.Stream, piece);
      const LzhBlockResult result = LzhDecodeBlocks(c.Total, BlockSource, BlockSink, &io);
      EXPECT_FALSE(result.Stopped);
      EXPECT_EQ(result.Produced, produced);
      EXPECT_EQ(result.Consumed, static_cast<int64_t>(bytes.Requests));
      EXPECT_TRUE(io.Output == bytes.Output);
    }
  }
}

TEST(LzhDecodeBlocks, StopsWhenACallbackSaysSo) {
  const std::vector<uint8_t> stream = {0x42};
  BlockIo ended = MakeBlockIo(stream, 4096);
  ended.StopAfterEmpty = 2;  // the second request past the end, as the installer's source
  const LzhBlockResult past = LzhDecodeBlocks(INT32_MAX, BlockSource, BlockSink, &ended);
  EXPECT_TRUE(past.Stopped);
  EXPECT_EQ(past.Consumed, 3);
  EXPECT_LT(past.Produced, 100);

  const std::vector<uint8_t> text = LzhTestText(100000);
  const std::vector<uint8_t> encoded = LzhEncode(text.data(), text.size());
  BlockIo refused = MakeBlockIo(encoded, 4096);
  refused.SinkTakes = 20000;
  const LzhBlockResult full = LzhDecodeBlocks(100000, BlockSource, BlockSink, &refused);
  EXPECT_TRUE(full.Stopped);
  EXPECT_LE(refused.Output.size(), 20000u);
  EXPECT_LT(full.Produced, 20000 + 4096 + 60);
  EXPECT_TRUE(std::equal(refused.Output.begin(), refused.Output.end(), text.begin()));

  EXPECT_EQ(LzhDecodeBlocks(0, BlockSource, BlockSink, &refused).Consumed, 0);
}

}  // namespace
