// libFuzzer target: LzhDecode over any stream. The first two bytes choose the total (0 to
// 65535), the rest is the stream. The decoder must stay inside its tables (ASan and UBSan watch)
// and produce from total to total + 59 bytes, one byte per callback. LzhDecodeBlocks then
// decodes the same stream, served in blocks of a size that the total also chooses: it must
// give the same bytes (the first total of them), produce as many and take as many input bytes
// as the one-byte calls asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lzh/lzh_decode.h"

namespace {

const uint8_t* In;
size_t InLeft;
size_t Requests;
std::vector<uint8_t> Bytes;        // what the one-byte sink got
std::vector<uint8_t> BlockBytes;   // what the block sink got
uint32_t BlockSize;

void Source(uint8_t* buffer, uint16_t count, uint16_t* actual) {
  if (count != 1) std::abort();
  ++Requests;
  if (InLeft > 0) {
    *buffer = *In++;
    --InLeft;
    *actual = 1;
  } else {
    *actual = 0;
  }
}

void Sink(const uint8_t* buffer, uint16_t count, uint16_t*) {
  if (count != 1) std::abort();
  Bytes.push_back(*buffer);
}

int32_t BlockSource(void*, uint8_t* buffer, uint32_t capacity) {
  uint32_t n = capacity < BlockSize ? capacity : BlockSize;
  if (n > InLeft) n = static_cast<uint32_t>(InLeft);
  for (uint32_t i = 0; i < n; ++i) buffer[i] = In[i];
  In += n;
  InLeft -= n;
  return static_cast<int32_t>(n);
}

bool BlockSink(void*, const uint8_t* bytes, uint32_t count) {
  if (count == 0 || count > 4096) std::abort();
  BlockBytes.insert(BlockBytes.end(), bytes, bytes + count);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t total = data[0] | (data[1] << 8);
  In = data + 2;
  InLeft = size - 2;
  Requests = 0;
  Bytes.clear();
  const int32_t keepGoing = 1;
  if (LzhDecode(total, Source, Sink, &keepGoing) != LzhResult::Done) std::abort();
  const size_t produced = Bytes.size();
  if (produced < static_cast<size_t>(total) || produced > static_cast<size_t>(total) + 59) {
    std::abort();
  }

  In = data + 2;
  InLeft = size - 2;
  BlockBytes.clear();
  BlockSize = 1 + static_cast<uint32_t>(total) % 4099;
  const LzhBlockResult blocks = LzhDecodeBlocks(total, BlockSource, BlockSink, nullptr);
  if (blocks.Result != LzhResult::Done || blocks.Stopped) std::abort();
  if (blocks.Produced != static_cast<int64_t>(produced)) std::abort();
  if (blocks.Consumed != static_cast<int64_t>(Requests)) std::abort();
  if (BlockBytes.size() != static_cast<size_t>(total)) std::abort();
  for (size_t i = 0; i < BlockBytes.size(); ++i) {
    if (BlockBytes[i] != Bytes[i]) std::abort();
  }
  return 0;
}
