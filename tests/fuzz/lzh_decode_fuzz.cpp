// libFuzzer target: LzhDecode over any stream. The first two bytes choose the total (0 to
// 65535), the rest is the stream. The decoder must stay inside its tables (ASan and UBSan watch)
// and produce from total to total + 59 bytes, one byte per callback.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lzh/lzh_decode.h"

namespace {

const uint8_t* In;
size_t InLeft;
size_t Produced;

void Source(uint8_t* buffer, uint16_t count, uint16_t* actual) {
  if (count != 1) std::abort();
  if (InLeft > 0) {
    *buffer = *In++;
    --InLeft;
    *actual = 1;
  } else {
    *actual = 0;
  }
}

void Sink(const uint8_t*, uint16_t count, uint16_t*) {
  if (count != 1) std::abort();
  ++Produced;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t total = data[0] | (data[1] << 8);
  In = data + 2;
  InLeft = size - 2;
  Produced = 0;
  const int32_t keepGoing = 1;
  if (LzhDecode(total, Source, Sink, &keepGoing) != LzhResult::Done) std::abort();
  if (Produced < static_cast<size_t>(total) || Produced > static_cast<size_t>(total) + 59) {
    std::abort();
  }
  return 0;
}
