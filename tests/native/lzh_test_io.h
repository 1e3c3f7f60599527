// In-memory source and sink for driving LzhDecode in the codec's tests, with a record of the
// calls they got.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lzh/lzh_decode.h"
#include "lzh/lzh_stream_writer.h"

struct LzhTestIo {
  std::vector<uint8_t> Stream;  // what the source serves, then nothing
  size_t Served = 0;            // bytes handed out
  size_t Requests = 0;          // source calls, including those that got nothing
  std::vector<uint8_t> Output;  // what the sink took
  size_t ClearFlagAtOutput = SIZE_MAX;  // the sink clears KeepGoing after this many bytes
  int32_t KeepGoing = 1;        // the decoder's stop flag
  bool BadCount = false;        // a callback was called with a count other than 1
};

inline LzhTestIo* CurrentLzhTestIo = nullptr;

inline void LzhTestSource(uint8_t* buffer, uint16_t count, uint16_t* actual) {
  LzhTestIo& io = *CurrentLzhTestIo;
  ++io.Requests;
  if (count != 1) io.BadCount = true;
  if (io.Served < io.Stream.size()) {
    *buffer = io.Stream[io.Served++];
    *actual = 1;
  } else {
    *buffer = 0xA5;  // junk with no byte delivered: the decoder must not use it
    *actual = 0;
  }
}

inline void LzhTestSink(const uint8_t* buffer, uint16_t count, uint16_t* actual) {
  LzhTestIo& io = *CurrentLzhTestIo;
  if (count != 1) io.BadCount = true;
  io.Output.push_back(*buffer);
  *actual = 1;
  if (io.Output.size() == io.ClearFlagAtOutput) io.KeepGoing = 0;
}

// Decodes io.Stream with io.KeepGoing as the stop flag; the result is in io.Output.
inline void RunLzhDecode(LzhTestIo& io, int32_t total) {
  CurrentLzhTestIo = &io;
  EXPECT_EQ(LzhDecode(total, LzhTestSource, LzhTestSink, &io.KeepGoing), LzhResult::Done);
  CurrentLzhTestIo = nullptr;
}

inline std::vector<uint8_t> DecodeLzhStream(const std::vector<uint8_t>& stream, int32_t total) {
  LzhTestIo io;
  io.Stream = stream;
  RunLzhDecode(io, total);
  return io.Output;
}

inline std::vector<uint8_t> ReadLzhTestFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Deterministic test inputs.
inline std::vector<uint8_t> LzhTestText(size_t size) {
  static const char* const Words[] = {"the ", "setup ", "program ", "copies ", "files ",
                                       "to ", "a ", "directory ", "and ", "then\n", "disk ",
                                       "Marrowgate ", "licence, ", "of ", "every "};
  std::vector<uint8_t> v;
  uint32_t x = 12345;
  while (v.size() < size) {
    x = x * 1103515245u + 12345u;
    const char* w = Words[(x >> 16) % (sizeof Words / sizeof Words[0])];
    while (*w != 0 && v.size() < size) v.push_back(static_cast<uint8_t>(*w++));
  }
  return v;
}

inline std::vector<uint8_t> LzhTestRandom(size_t size, uint32_t seed) {
  std::vector<uint8_t> v(size);
  uint32_t x = seed;
  for (auto& b : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x >> 24);
  }
  return v;
}

// One symbol of a hand-made stream: a literal, or a match of Length bytes from Position.
struct LzhTestSymbol {
  unsigned Length;  // 0 for a literal
  unsigned Value;   // the literal byte, or the match position (0-4095)
};

inline std::vector<uint8_t> MakeLzhStream(const std::vector<LzhTestSymbol>& symbols) {
  std::vector<uint8_t> out;
  LzhTree tree;
  LzhTreeInit(tree);
  LzhBitWriter w{&out, 0, 0};
  for (const LzhTestSymbol& s : symbols) {
    if (s.Length == 0) {
      LzhPutSymbol(tree, w, s.Value);
    } else {
      LzhPutSymbol(tree, w, LzhFirstLengthSymbol + s.Length - LzhShortestMatch);
      LzhPutPosition(w, s.Value);
    }
  }
  LzhFlushBits(w);
  return out;
}
