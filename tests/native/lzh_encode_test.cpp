#include "lzh/lzh_encode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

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
// A block repeated with one byte changed in every copy, at a different place each time: the
// parse takes many longest matches whole, each ending just short of a change or at one.
std::vector<uint8_t> RepeatsWithEdits() {
  const std::vector<uint8_t> block = LzhTestRandom(300, 11);
  std::vector<uint8_t> v;
  for (size_t copy = 0; copy < 80; ++copy) {
    v.insert(v.end(), block.begin(), block.end());
    v[v.size() - 1 - (copy * 37) % block.size()] ^= 0x5A;
  }
  return v;
}
// Records "KEY" + 2 bytes + newline with rising keys, every 700th with key 0: that one sorts
// below all the others in the window, which lie in a chain in the match finder's tree, so its
// walk is cut short and the tree loses the rest.
std::vector<uint8_t> RisingKeys() {
  std::vector<uint8_t> v;
  for (unsigned k = 0; k < 8000; ++k) {
    const unsigned key = (k % 700 == 699) ? 0 : k + 1;
    for (uint8_t b : {uint8_t{'K'}, uint8_t{'E'}, uint8_t{'Y'}, static_cast<uint8_t>(key >> 8),
                      static_cast<uint8_t>(key), uint8_t{'\n'}}) {
      v.push_back(b);
    }
  }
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

const RoundTripCase RoundTrips[] = {
    {"Empty", Empty},   {"OneByte", OneByte}, {"TwoBytes", TwoBytes},
    {"Text", Text},     {"Zeros", Zeros},     {"Spaces", Spaces},
    {"Random", Random}, {"Period4096", Period4096}, {"RepeatsWithEdits", RepeatsWithEdits},
    {"RisingKeys", RisingKeys}, {"Large1MB", Large},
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

INSTANTIATE_TEST_SUITE_P(Inputs, LzhRoundTrip, ::testing::ValuesIn(RoundTrips),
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

// An LHA archive (header level 0) holding one file stored with method -lh1-.
std::vector<uint8_t> Lh1Archive(const std::vector<uint8_t>& original,
                                const std::vector<uint8_t>& stream) {
  uint16_t crc = 0;  // CRC-16 as LHA computes it: polynomial 0xA001, bits low first
  for (uint8_t b : original) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  auto le32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int k = 0; k < 4; ++k) v.push_back(static_cast<uint8_t>(x >> (8 * k)));
  };
  const std::string name = "data.bin";
  std::vector<uint8_t> h = {0, 0, '-', 'l', 'h', '1', '-'};
  le32(h, static_cast<uint32_t>(stream.size()));
  le32(h, static_cast<uint32_t>(original.size()));
  le32(h, 0x2C210000);  // 2002-01-01 00:00, DOS date and time
  h.push_back(0x20);    // attribute: archive
  h.push_back(0);       // header level
  h.push_back(static_cast<uint8_t>(name.size()));
  h.insert(h.end(), name.begin(), name.end());
  h.push_back(static_cast<uint8_t>(crc));
  h.push_back(static_cast<uint8_t>(crc >> 8));
  h[0] = static_cast<uint8_t>(h.size() - 2);
  uint8_t sum = 0;
  for (size_t i = 2; i < h.size(); ++i) sum = static_cast<uint8_t>(sum + h[i]);
  h[1] = sum;
  h.insert(h.end(), stream.begin(), stream.end());
  h.push_back(0);  // end of archive
  return h;
}

std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) {
    *status = -1;
    return out;
  }
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

// lhasa, an independent LHA implementation, checks our stream's CRC and gives back the input.
TEST(LzhEncode, LhasaAcceptsOurStreams) {
  if (access("/usr/bin/lhasa", X_OK) != 0) GTEST_SKIP() << "lhasa is not installed";
  const RoundTripCase cases[] = {{"Text", Text},
                                 {"Spaces", Spaces},
                                 {"Period4096", Period4096},
                                 {"RepeatsWithEdits", RepeatsWithEdits},
                                 {"Large1MB", Large}};
  const std::string path = std::string(HV_BINARY_DIR) + "/lzh_lhasa_" +
                           std::to_string(getpid()) + ".lzh";
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::vector<uint8_t> input = c.Make();
    const std::vector<uint8_t> archive = Lh1Archive(input, LzhEncode(input.data(), input.size()));
    {
      std::ofstream f(path, std::ios::binary);
      f.write(reinterpret_cast<const char*>(archive.data()),
              static_cast<std::streamsize>(archive.size()));
    }
    int status = 0;
    const std::string report = RunCommand("/usr/bin/lhasa -t '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("Tested"), std::string::npos) << report;
    EXPECT_EQ(report.find("CRC"), std::string::npos) << report;
    const std::string printed = RunCommand("/usr/bin/lhasa -pq '" + path + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(printed == std::string(input.begin(), input.end()));
  }
  std::remove(path.c_str());
}

}  // namespace
