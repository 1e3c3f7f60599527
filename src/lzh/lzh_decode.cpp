#include "lzh/lzh_decode.h"

#include <new>

#include "lzh/lzh_tree.h"
#include "ui/continue_flag.h"

namespace {

constexpr const char kNoMemoryMessage[] = "LZH : Cannot get memory for dictionary tables";
constexpr const char kFreeFailedMessage[] = "LZH : Error freeing memory for dictionary tables";
constexpr uint32_t kGuardValue = 0x4C5A4821u;  // marks intact tables; checked before release

// Everything one decode needs, obtained in one piece at its start and released at its end.
struct LzhDecoderState {
  uint32_t GuardBefore;               // kGuardValue
  LzhTree Tree;                       // the adaptive Huffman code
  uint8_t Ring[kLzhWindowBytes];      // the last 4096 output bytes, by ring position
  uint32_t GuardAfter;                // kGuardValue
};

// The bit reader: Bits holds Count unread bits at its top (bit 31 is the next one). It is
// refilled a byte at a time while 8 bits or fewer are left, exactly as a 16-bit reader would be,
// so the source sees the same requests in the same order.
struct BitReader {
  uint32_t Bits;
  unsigned Count;
  ReadBytesProc Source;
};

inline uint8_t NextSourceByte(ReadBytesProc source) {
  uint8_t byte = 0;
  uint16_t actual = 0;
  source(&byte, 1, &actual);
  return actual == 1 ? byte : 0;
}

// Makes at least `need` (9 to 14) bits valid.
inline void Refill(BitReader& in, unsigned need) {
  while (in.Count < need) {
    in.Bits |= static_cast<uint32_t>(NextSourceByte(in.Source)) << (24 - in.Count);
    in.Count += 8;
  }
}

inline unsigned TakeBits(BitReader& in, unsigned n) {
  const unsigned v = in.Bits >> (32 - n);
  in.Bits <<= n;
  in.Count -= n;
  return v;
}

// Walks the tree from the root, one bit per level, then counts the symbol in the tree.
inline unsigned DecodeSymbol(LzhTree& tree, BitReader& in) {
  const uint16_t* const child = tree.Child;
  unsigned c = child[kLzhRoot];
  while (c < kLzhLeafMark) {
    if (in.Count <= 8) Refill(in, 9);
    c = child[c + TakeBits(in, 1)];
  }
  const unsigned s = c - kLzhLeafMark;
  LzhTreeUpdate(tree, s);
  return s;
}

// 8 bits, then 1 to 6 more as the fixed code says; the low 6 bits of the result are verbatim.
// Taking the extra bits together after making n + 8 valid asks the source for the same bytes as
// taking them one at a time would.
inline unsigned DecodePosition(BitReader& in) {
  Refill(in, 9);
  const unsigned b0 = TakeBits(in, 8);
  const unsigned extra = kLzhPositionTables.CodeLength[b0] - 2u;
  Refill(in, extra + 8);
  const unsigned b = (b0 << extra) | TakeBits(in, extra);
  return (static_cast<unsigned>(kLzhPositionTables.Upper[b0]) << kLzhPositionLowBits) |
         (b & ((1u << kLzhPositionLowBits) - 1));
}

inline void Emit(WriteBytesProc sink, uint8_t byte) {
  uint16_t actual = 0;
  sink(&byte, 1, &actual);
}

// The decode loop over state that is ready (initial tree, filled ring).
void DecodeLoop(LzhDecoderState& st, int32_t total, ReadBytesProc source,
                WriteBytesProc sink) {
  BitReader in{0, 0, source};
  uint8_t* const ring = st.Ring;
  unsigned r = kLzhFirstWritePosition;
  // 64 bits: a last match may run up to 59 bytes past a total near the 32-bit limit.
  int64_t produced = 0;
  while (produced < total && ContinueFlag != 0) {
    const unsigned c = DecodeSymbol(st.Tree, in);
    if (c < kLzhFirstLengthSymbol) {
      const uint8_t byte = static_cast<uint8_t>(c);
      Emit(sink, byte);
      ring[r] = byte;
      r = (r + 1) & kLzhWindowMask;
      ++produced;
    } else {
      const unsigned p = DecodePosition(in);
      unsigned from = (r - p - 1) & kLzhWindowMask;
      const unsigned length = c - kLzhFirstLengthSymbol + kLzhShortestMatch;
      for (unsigned k = 0; k < length; ++k) {
        const uint8_t byte = ring[from];
        Emit(sink, byte);
        ring[r] = byte;
        r = (r + 1) & kLzhWindowMask;
        from = (from + 1) & kLzhWindowMask;
      }
      produced += length;
    }
  }
}

}  // namespace

// Reads ContinueFlag before every symbol; a callback's exception passes through after the
// tables are released. Ring positions 4036-4095 start as 0x20 like the rest, so a malformed
// stream that copies from them early reads spaces (the same as LHA's all-space window).
void LzhDecode(int32_t total, ReadBytesProc source, WriteBytesProc sink) {
  LzhDecoderState* st = new (std::nothrow) LzhDecoderState;
  if (st == nullptr) throw ElzhException(kNoMemoryMessage);
  st->GuardBefore = st->GuardAfter = kGuardValue;
  LzhTreeInit(st->Tree);
  std::memset(st->Ring, kLzhInitialFill, sizeof st->Ring);
  try {
    DecodeLoop(*st, total, source, sink);
  } catch (...) {
    delete st;
    throw;
  }
  const bool intact = st->GuardBefore == kGuardValue && st->GuardAfter == kGuardValue;
  delete st;
  if (!intact) throw ElzhException(kFreeFailedMessage);
}
