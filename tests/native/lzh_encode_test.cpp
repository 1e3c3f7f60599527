#include "lzh/lzh_encode.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lzh_test_io.h"

namespace {

struct RoundTripCase {
  const char* Label;
  std::vector<uint8_t> (*Make)();
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.Label; }

std::vector<uint8_t> Empty() { return {}; }
std::vector<uint8_t> OneByte() { return {'A'}; }
std::vector<uint8_t> TwoBytes() { return {0x00, 0xFF}; }
std::vector<uint8_t> Text() { return LzhTestText(20000); }
std::vector<uint8_t> Zeros() { return std::vector<uint8_t>(70000, 0); }
std::vector<uint8_t> Spaces() { return std::vector<uint8_t>(5000, ' '); }
std::vector<uint8_t> Random() { return LzhTestRandom(30000, 99); }
// Repeats exactly at the window's size: the best matches lie at the farthest position.
std::vector<uint8_t> Period4096() {
  std::vector<uint8_t> block = LzhTestRandom(4096, 7);
  std::vector<uint8_t> v;
  for (int i = 0; i < 6; ++i) v.insert(v.end(), block.begin(), block.end());
  return v;
}
// 1 MB of mixed content: the tree is rebuilt many times.
std::vector<uint8_t> Large() {
  std::vector<uint8_t> v;
  for (uint32_t seed = 1; v.size() < 1000000; ++seed) {
    std::vector<uint8_t> t = LzhTestText(50000 + seed * 1000);
    std::vector<uint8_t> r = LzhTestRandom(7000, seed);
    v.insert(v.end(), t.begin(), t.end());
    v.insert(v.end(), r.begin(), r.end());
  }
  v.resize(1000000);
  return v;
}

const RoundTripCase kRoundTrips[] = {
    {"Empty", Empty},   {"OneByte", OneByte}, {"TwoBytes", TwoBytes},
    {"Text", Text},     {"Zeros", Zeros},     {"Spaces", Spaces},
    {"Random", Random}, {"Period4096", Period4096}, {"Large1MB", Large},
};

class LzhRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(LzhRoundTrip, DecodesToTheInput) {
  const std::vector<uint8_t> input = GetParam().Make();
  const std::vector<uint8_t> stream = LzhEncode(input.data(), input.size());
  LzhTestIo io;
  io.Stream = stream;
  RunLzhDecode(io, static_cast<int32_t>(input.size()));
  EXPECT_EQ(io.Output, input);
  if (!input.empty()) {
    // Everything the encoder wrote is used, and the decoder asks once past the end.
    EXPECT_EQ(io.Served, stream.size());
    EXPECT_EQ(io.Requests, stream.size() + 1);
  } else {
    EXPECT_TRUE(stream.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, LzhRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(LzhEncode, CompressesRedundantInput) {
  const std::vector<uint8_t> zeros = Zeros();
  EXPECT_LT(LzhEncode(zeros.data(), zeros.size()).size(), zeros.size() / 40);
  const std::vector<uint8_t> text = Text();
  EXPECT_LT(LzhEncode(text.data(), text.size()).size(), text.size() / 3);
}

struct ProgressLog {
  std::vector<size_t> Done;
  size_t StopAt;
};

bool LogProgress(size_t done, size_t total, void* context) {
  auto* log = static_cast<ProgressLog*>(context);
  EXPECT_LE(done, total);
  log->Done.push_back(done);
  return done < log->StopAt;
}

TEST(LzhEncode, ReportsProgressForwardToTheEnd) {
  const std::vector<uint8_t> input = LzhTestText(300000);
  ProgressLog log{{}, SIZE_MAX};
  bool stopped = true;
  const std::vector<uint8_t> stream =
      LzhEncode(input.data(), input.size(), LogProgress, &log, &stopped);
  EXPECT_FALSE(stopped);
  ASSERT_GE(log.Done.size(), 2u);
  for (size_t i = 1; i < log.Done.size(); ++i) EXPECT_LT(log.Done[i - 1], log.Done[i]);
  EXPECT_EQ(log.Done.back(), input.size());
  EXPECT_EQ(DecodeLzhStream(stream, static_cast<int32_t>(input.size())), input);
}

TEST(LzhEncode, StopsWhenProgressSaysSo) {
  const std::vector<uint8_t> input = LzhTestText(300000);
  ProgressLog log{{}, 1};
  bool stopped = false;
  const std::vector<uint8_t> stream =
      LzhEncode(input.data(), input.size(), LogProgress, &log, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(stream.empty());
  EXPECT_LT(log.Done.back(), input.size());
}

}  // namespace
