// Writing the LZH stream: bits most significant first, symbols by the adaptive tree (counted
// after each, as the decoder counts them), positions by the fixed code plus 6 verbatim bits. The
// encoder's output stage; tests use it to make streams of chosen symbols.
#pragma once
#include <cstdint>
#include <vector>

#include "lzh/lzh_tree.h"

// Bits go out most significant first; Bits holds Count pending bits at its bottom.
struct LzhBitWriter {
  std::vector<uint8_t>* Out;
  uint64_t Bits;
  unsigned Count;
};

inline void LzhPutBits(LzhBitWriter& w, uint32_t value, unsigned n) {
  w.Bits = (w.Bits << n) | value;
  w.Count += n;
  while (w.Count >= 8) {
    w.Count -= 8;
    w.Out->push_back(static_cast<uint8_t>(w.Bits >> w.Count));
  }
}

inline void LzhFlushBits(LzhBitWriter& w) {
  if (w.Count > 0) w.Out->push_back(static_cast<uint8_t>(w.Bits << (8 - w.Count)));
  w.Count = 0;
}

// Sends symbol s with the tree's current code (the path from the root to its leaf), then counts
// it, as the decoder does after reading it.
inline void LzhPutSymbol(LzhTree& tree, LzhBitWriter& w, unsigned s) {
  uint32_t code = 0;
  unsigned length = 0;
  for (unsigned n = tree.Parent[LzhLeafMark + s]; n != LzhRoot; n = tree.Parent[n]) {
    code |= (n & 1u) << length;
    ++length;
  }
  LzhPutBits(w, code, length);
  LzhTreeUpdate(tree, s);
}

// The fixed code of each upper value, inverted from the decoder's tables.
struct LzhPositionCode {
  uint8_t Code[64];
  uint8_t Length[64];
};

constexpr LzhPositionCode MakeLzhPositionCode() {
  LzhPositionCode pc{};
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned u = LzhPositionDecodeTable.Upper[b];
    const unsigned len = LzhPositionDecodeTable.CodeLength[b];
    pc.Code[u] = static_cast<uint8_t>(b >> (8 - len));
    pc.Length[u] = static_cast<uint8_t>(len);
  }
  return pc;
}

constexpr LzhPositionCode LzhPositionEncodeTable = MakeLzhPositionCode();

inline void LzhPutPosition(LzhBitWriter& w, unsigned p) {
  const unsigned u = p >> LzhPositionLowBits;
  LzhPutBits(w, LzhPositionEncodeTable.Code[u], LzhPositionEncodeTable.Length[u]);
  LzhPutBits(w, p & ((1u << LzhPositionLowBits) - 1), LzhPositionLowBits);
}
