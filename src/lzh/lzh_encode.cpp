#include "lzh/lzh_encode.h"

#include <algorithm>

#include "lzh/lzh_stream_writer.h"

namespace {

constexpr unsigned kHashBits = 15;
constexpr unsigned kChainDepth = 64;

inline unsigned Hash3(const uint8_t* p) {
  const uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::vector<uint8_t> LzhEncode(const uint8_t* data, size_t size, EncodeProgressProc progress,
                               void* context, bool* stopped) {
  if (stopped != nullptr) *stopped = false;
  std::vector<uint8_t> out;
  out.reserve(size / 2 + 16);
  LzhTree tree;
  LzhTreeInit(tree);
  LzhBitWriter w{&out, 0, 0};
  std::vector<int32_t> head(size_t{1} << kHashBits, -1);
  std::vector<int32_t> prev(kLzhWindowBytes, -1);
  auto insert = [&](size_t i) {
    if (i + kLzhShortestMatch > size) return;
    const unsigned h = Hash3(data + i);
    prev[i & kLzhWindowMask] = head[h];
    head[h] = static_cast<int32_t>(i);
  };
  size_t next_report = 0;
  size_t i = 0;
  while (i < size) {
    if (progress != nullptr && i >= next_report) {
      if (!progress(i, size, context)) {
        if (stopped != nullptr) *stopped = true;
        return {};
      }
      next_report = i + (size_t{1} << 16);
    }
    unsigned best_len = 0;
    size_t best_from = 0;
    const size_t limit = std::min<size_t>(kLzhLongestMatch, size - i);
    if (limit >= kLzhShortestMatch) {
      int32_t cand = head[Hash3(data + i)];
      for (unsigned depth = 0; cand >= 0 && depth < kChainDepth; ++depth) {
        const size_t from = static_cast<size_t>(cand);
        if (i - from >= kLzhWindowBytes) break;
        unsigned len = 0;
        while (len < limit && data[from + len] == data[i + len]) ++len;
        if (len > best_len) {
          best_len = len;
          best_from = from;
          if (len == limit) break;
        }
        const int32_t next = prev[from & kLzhWindowMask];
        if (next >= cand) break;
        cand = next;
      }
    }
    if (best_len >= kLzhShortestMatch) {
      LzhPutSymbol(tree, w, kLzhFirstLengthSymbol + best_len - kLzhShortestMatch);
      LzhPutPosition(w, static_cast<unsigned>(i - best_from - 1));
      for (unsigned k = 0; k < best_len; ++k) insert(i + k);
      i += best_len;
    } else {
      LzhPutSymbol(tree, w, data[i]);
      insert(i);
      ++i;
    }
  }
  LzhFlushBits(w);
  if (progress != nullptr) progress(size, size, context);
  return out;
}
