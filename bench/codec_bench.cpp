// Speed of LzhEncode and LzhDecode on a corpus file, and of LzhDecode on another encoder's
// stream of the same corpus. Usage: codec_bench CORPUS [OTHER_STREAM] [benchmark options].
// The decoder runs with the cheapest callbacks: one byte from memory, one byte to memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lzh/lzh_decode.h"
#include "lzh/lzh_encode.h"

namespace {

// Filled in main before any benchmark runs: the corpus, its LzhEncode stream, and the optional
// other encoder's stream.
std::vector<uint8_t> Corpus;
std::vector<uint8_t> OurStream;
std::vector<uint8_t> OtherStream;

// The read and write cursors that DecodeInto sets and the two callbacks advance; being globals,
// they allow one decode at a time.
const uint8_t* InPos;
const uint8_t* InEnd;
uint8_t* OutPos;
uint8_t* OutEnd;

// Hands the decoder one byte per call whatever it asks for, and reports 0 bytes once the stream is
// used up.
void MemorySource(uint8_t* buffer, uint16_t, uint16_t* actual) {
  if (InPos < InEnd) {
    *buffer = *InPos++;
    *actual = 1;
  } else {
    *actual = 0;
  }
}

// Past OutEnd a byte is dropped but still reported as taken, so OutPos stops at OutEnd.
void MemorySink(const uint8_t* buffer, uint16_t, uint16_t* actual) {
  if (OutPos < OutEnd) *OutPos++ = *buffer;
  *actual = 1;
}

// Decodes stream into out (sized for the corpus plus a last match's overrun); bytes made.
size_t DecodeInto(const std::vector<uint8_t>& stream, std::vector<uint8_t>& out) {
  InPos = stream.data();
  InEnd = stream.data() + stream.size();
  OutPos = out.data();
  OutEnd = out.data() + out.size();
  const int32_t keepGoing = 1;
  if (LzhDecode(static_cast<int32_t>(Corpus.size()), MemorySource, MemorySink, &keepGoing) !=
      LzhResult::Done)
    return 0;
  return static_cast<size_t>(OutPos - out.data());
}

void BM_Encode(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> s = LzhEncode(Corpus.data(), Corpus.size());
    benchmark::DoNotOptimize(s.data());
  }
  // Throughput is counted in corpus bytes per run: 50 iterations on a 2 MB corpus report 100 MB
  // processed.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Corpus.size()));
  state.counters["compressed_bytes"] = static_cast<double>(OurStream.size());
  state.counters["input_bytes"] = static_cast<double>(Corpus.size());
}

void DecodeBench(benchmark::State& state, const std::vector<uint8_t>& stream) {
  // Allocated once outside the timed loop, so each iteration times only the decode.
  std::vector<uint8_t> out(Corpus.size() + 64);
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeInto(stream, out));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Corpus.size()));
  state.counters["compressed_bytes"] = static_cast<double>(stream.size());
}

void BM_DecodeOurs(benchmark::State& state) { DecodeBench(state, OurStream); }
void BM_DecodeOther(benchmark::State& state) { DecodeBench(state, OtherStream); }

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream f(path, std::ios::binary);
  // A path that cannot be opened yields an empty vector rather than an error.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

bool DecodesToCorpus(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> out(Corpus.size() + 64);
  // A failed decode makes the size 0, so the comparison fails for any corpus that is not empty.
  out.resize(DecodeInto(stream, out));
  return out == Corpus;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: codec_bench CORPUS [OTHER_STREAM] [benchmark options]\n");
    return 2;
  }
  Corpus = ReadFile(argv[1]);
  int firstOption = 2;
  // A second argument not starting with '-' is the other stream; firstOption then skips it so that
  // only benchmark options are passed on.
  if (argc >= 3 && argv[2][0] != '-') {
    OtherStream = ReadFile(argv[2]);
    firstOption = 3;
  }
  OurStream = LzhEncode(Corpus.data(), Corpus.size());
  // Both streams are checked before their benchmarks are registered, so a timing never stands for
  // a wrong decode.
  if (!DecodesToCorpus(OurStream)) {
    std::fprintf(stderr, "codec_bench: our stream does not decode to the corpus\n");
    return 1;
  }
  benchmark::RegisterBenchmark("BM_Encode", BM_Encode)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_DecodeOurs", BM_DecodeOurs)->Unit(benchmark::kMillisecond);
  // An empty or missing other-stream file registers no BM_DecodeOther and gives no error.
  if (!OtherStream.empty()) {
    if (!DecodesToCorpus(OtherStream)) {
      std::fprintf(stderr, "codec_bench: the other stream does not decode to the corpus\n");
      return 1;
    }
    benchmark::RegisterBenchmark("BM_DecodeOther", BM_DecodeOther)->Unit(benchmark::kMillisecond);
  }
  // argv[0] plus the remaining options, so Initialize sees no corpus or stream path.
  std::vector<char*> args{argv[0]};
  for (int i = firstOption; i < argc; ++i) args.push_back(argv[i]);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
