#include "lzh/lzh_decode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "lzh/lzh_tree.h"

namespace {

constexpr const char NoMemoryMessage[] = "LZH : Cannot get memory for dictionary tables";
constexpr const char FreeFailedMessage[] = "LZH : Error freeing memory for dictionary tables";
constexpr uint32_t GuardValue = 0x4C5A4821u;  // marks intact tables; checked before release

constexpr unsigned PrefixBits = 8;  // code bits looked up at once
constexpr unsigned PrefixCount = 1u << PrefixBits;
constexpr unsigned NodeBits = 10;   // a node number fits in 10 bits
constexpr unsigned NodeMask = (1u << NodeBits) - 1;
constexpr unsigned SlotMask = 0xFF;
constexpr unsigned SlotDepthShift = 8;

// Everything one decode needs, obtained in one piece at its start and released at its end.
// Beside the tree the decoder keeps what it knows of the tree's upper part, the nodes less than
// 8 levels below the root, so that it decodes most symbols with one lookup and counts them
// without walking up Parent. These tables follow the tree after every exchange that touches
// the upper part and after every rebuild; the tree itself changes exactly as LzhTreeUpdate
// changes it.
struct LzhDecoderState {
  uint32_t GuardBefore;               // GuardValue
  LzhTree Tree;                       // the adaptive Huffman code
  // By the next 8 bits of the stream: the leaf they reach, or else the node 8 levels down;
  // node | levels << NodeBits.
  uint16_t PrefixNode[PrefixCount];
  // By node: 0 below the upper part; else its slot | depth << SlotDepthShift, where the root's
  // slot is 1 and the children of slot h have slots 2h and 2h + 1.
  uint16_t UpperSlot[LzhNodeCount];
  // By slot: its node, that node's parent, and so on up to the root.
  uint16_t UpperPath[PrefixCount][PrefixBits];
  LzhPositionTables Position;         // the fixed code of a position's upper 6 bits
  uint8_t Ring[LzhWindowBytes];      // the last 4096 output bytes, by ring position
  uint32_t GuardAfter;                // GuardValue
};

// Marks the nodes below node n (at depth `depth`) as outside the upper part.
void ForgetBelow(LzhDecoderState& st, unsigned n, unsigned depth) {
  const unsigned ch = st.Tree.Child[n];
  if (ch >= LzhLeafMark || depth + 1 >= PrefixBits) return;
  for (unsigned b = 0; b < 2; ++b) {
    st.UpperSlot[ch + b] = 0;
    ForgetBelow(st, ch + b, depth + 1);
  }
}

// Records node n at slot h, depth `depth` (< 8), and the upper part below it: slots, paths and
// the prefixes that lead through it.
void LearnFrom(LzhDecoderState& st, unsigned n, unsigned h, unsigned depth) {
  st.UpperSlot[n] = static_cast<uint16_t>(h | depth << SlotDepthShift);
  uint16_t* const path = st.UpperPath[h];
  path[0] = static_cast<uint16_t>(n);
  if (h > 1) std::memcpy(path + 1, st.UpperPath[h >> 1], (PrefixBits - 1) * sizeof path[0]);
  const unsigned ch = st.Tree.Child[n];
  if (ch >= LzhLeafMark) {
    const unsigned span = 1u << (PrefixBits - depth);
    const unsigned first = (h - (1u << depth)) << (PrefixBits - depth);
    const uint16_t entry = static_cast<uint16_t>(n | depth << NodeBits);
    for (unsigned i = 0; i < span; ++i) st.PrefixNode[first + i] = entry;
    return;
  }
  for (unsigned b = 0; b < 2; ++b) {
    if (depth + 1 < PrefixBits) {
      LearnFrom(st, ch + b, 2 * h + b, depth + 1);
    } else {
      st.PrefixNode[2 * h + b - PrefixCount] =
          static_cast<uint16_t>((ch + b) | PrefixBits << NodeBits);
    }
  }
}

void LearnWholeTree(LzhDecoderState& st) {
  std::memset(st.UpperSlot, 0, sizeof st.UpperSlot);
  LearnFrom(st, LzhRoot, 1, 0);
}

// An exchange where c or l lies in the upper part: the two nodes keep their places, the
// subtrees below them trade places. Both sides are forgotten first: nodes of equal weight may
// sit at any depth, so either subtree may move down out of the upper part.
LZH_COLD void ExchangeInUpperPart(LzhDecoderState& st, unsigned c, unsigned l, unsigned k,
                                  unsigned slotC, unsigned slotL) {
  if (slotC != 0) ForgetBelow(st, c, slotC >> SlotDepthShift);
  if (slotL != 0) ForgetBelow(st, l, slotL >> SlotDepthShift);
  LzhTreeExchange(st.Tree, c, l, k);
  if (slotC != 0) LearnFrom(st, c, slotC & SlotMask, slotC >> SlotDepthShift);
  if (slotL != 0) LearnFrom(st, l, slotL & SlotMask, slotL >> SlotDepthShift);
}

inline void Exchange(LzhDecoderState& st, unsigned c, unsigned l, unsigned k) {
  const unsigned slotC = st.UpperSlot[c];
  const unsigned slotL = st.UpperSlot[l];
  if ((slotC | slotL) != 0) {
    ExchangeInUpperPart(st, c, l, k, slotC, slotL);
  } else {
    LzhTreeExchange(st.Tree, c, l, k);
  }
}

LZH_COLD void RebuildAndCount(LzhDecoderState& st, unsigned s) {
  LzhTreeRebuild(st.Tree);
  LearnWholeTree(st);
  LzhTreeCountUp(st.Tree, st.Tree.Parent[LzhLeafMark + s],
                 [&st](unsigned c, unsigned l, unsigned k) { Exchange(st, c, l, k); });
}

// LzhTreeUpdate for symbol s, whose leaf the decoder found at node n; deep: n is 8 or more
// levels down. Walks up Parent only below the upper part; there it counts the nodes of the
// stored path, which do not depend on one another, until one needs an exchange.
inline void CountSymbol(LzhDecoderState& st, unsigned s, unsigned n, bool deep) {
  LzhTree& t = st.Tree;
  if (t.Weight[LzhRoot] == LzhRebuildWeight) {
    RebuildAndCount(st, s);
    return;
  }
  auto exchange = [&st](unsigned c, unsigned l, unsigned k) { Exchange(st, c, l, k); };
  if (deep) {
    do {
      n = t.Parent[LzhTreeCount(t, n, exchange)];
    } while (st.UpperSlot[n] == 0);
  }
  const unsigned slot = st.UpperSlot[n];
  const uint16_t* const path = st.UpperPath[slot & SlotMask];
  const unsigned depth = slot >> SlotDepthShift;
  uint16_t* const weight = t.Weight;
  for (unsigned i = 0; i <= depth; ++i) {
    const unsigned c = path[i];
    if (weight[c] + 1u > weight[c + 1]) {
      LzhTreeCountUp(t, c, exchange);
      return;
    }
    ++weight[c];
  }
}

// The decoder's input and output one byte per call, as LzhDecode's callbacks take them; it
// goes on while *KeepGoing is not 0.
struct ByteCalls {
  static constexpr bool TakesRuns = false;  // Put for every byte
  ReadBytesProc Source;
  WriteBytesProc Sink;
  const int32_t* KeepGoing;

  uint8_t Next() {
    uint8_t byte = 0;
    uint16_t actual = 0;
    Source(&byte, 1, &actual);
    return actual == 1 ? byte : 0;
  }
  // byte has just been stored in the ring before position next.
  void Put(uint8_t byte, const uint8_t*, unsigned) {
    uint16_t actual = 0;
    Sink(&byte, 1, &actual);
  }
  bool GoOn() const { return *KeepGoing != 0; }
};

constexpr uint32_t BlockInputBytes = 4096;  // bytes asked of a block source at once

// The decoder's input from a block source's blocks and its output as runs of the ring, handed
// over when the ring wraps and at the end (Finish).
struct BlockCalls {
  static constexpr bool TakesRuns = true;  // Put only where the ring wraps
  LzhBlockSource Source = nullptr;
  LzhBlockSink Sink = nullptr;
  void* Context = nullptr;
  int32_t Left = 0;      // bytes the sink may still get
  int64_t Consumed = 0;  // input bytes taken, 0s past the end included
  unsigned From = LzhFirstWritePosition;  // ring position of the first byte not handed over
  bool Stopped = false;
  const uint8_t* At = nullptr;   // next unread input byte
  const uint8_t* End = nullptr;  // behind the last unread input byte
  uint8_t Input[BlockInputBytes];

  LZH_COLD uint8_t Refill() {
    const int32_t got = Stopped ? 0 : Source(Context, Input, BlockInputBytes);
    if (got < 0) Stopped = true;
    if (got <= 0) return 0;
    At = Input + 1;
    End = Input + got;
    return Input[0];
  }
  uint8_t Next() {
    ++Consumed;
    return At != End ? *At++ : Refill();
  }
  void Hand(const uint8_t* ring, unsigned to) {
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(to - From), Left);
    if (count > 0 && !Stopped && !Sink(Context, ring + From, static_cast<uint32_t>(count))) {
      Stopped = true;
    }
    Left -= count > 0 ? count : 0;
    From = to & LzhWindowMask;
  }
  void Put(uint8_t, const uint8_t* ring, unsigned next) {
    if (next == 0) Hand(ring, LzhWindowBytes);
  }
  void Finish(const uint8_t* ring, unsigned next) {
    if (next != From) Hand(ring, next);
  }
  bool GoOn() const { return !Stopped; }
};

// The bit reader: bits holds count unread bits at its top (bit 31 is the next one). It asks the
// source for exactly the bytes a 16-bit reader refilled while 8 bits or fewer are left would
// ask for, in the same order between the same sink calls: before taking n more bits it holds
// n + 8 (so between symbols 8 to 16). Bits of one symbol may be taken together, with the
// refill that taking them one by one would have made done first.
template <class Io>
struct BitReader {
  uint32_t Bits;
  unsigned Count;
  Io* Calls;
};

template <class Io>
inline void Fetch(BitReader<Io>& in) {
  in.Bits |= static_cast<uint32_t>(in.Calls->Next()) << (24 - in.Count);
  in.Count += 8;
}

template <class Io>
inline unsigned TakeBits(BitReader<Io>& in, unsigned n) {
  const unsigned v = in.Bits >> (32 - n);
  in.Bits <<= n;
  in.Count -= n;
  return v;
}

// Looks up the first 8 bits, then walks on one bit per level if they end above a leaf. Returns
// the symbol; n is its leaf, deep whether that lies 8 or more levels down.
template <class Io>
inline unsigned DecodeSymbol(const LzhDecoderState& st, BitReader<Io>& in, unsigned& n,
                             bool& deep) {
  const uint16_t* const child = st.Tree.Child;
  if (in.Count < 8) Fetch(in);  // only before the first symbol
  const unsigned entry = st.PrefixNode[in.Bits >> (32 - PrefixBits)];
  const unsigned levels = entry >> NodeBits;
  if (in.Count < levels + 8) Fetch(in);
  in.Bits <<= levels;
  in.Count -= levels;
  deep = levels == PrefixBits;
  n = entry & NodeMask;
  unsigned c = child[n];
  while (c < LzhLeafMark) {
    if (in.Count <= 8) Fetch(in);
    n = c + TakeBits(in, 1);
    c = child[n];
  }
  return c - LzhLeafMark;
}

// The fixed code's 3 to 8 bits, then the 6 low bits verbatim, taken together.
template <class Io>
inline unsigned DecodePosition(const LzhPositionTables& table, BitReader<Io>& in) {
  const unsigned b0 = in.Bits >> 24;  // 8 bits are always there between symbols
  const unsigned used = table.CodeLength[b0] + LzhPositionLowBits;
  while (in.Count < used + 8) Fetch(in);
  const unsigned low = TakeBits(in, used) & ((1u << LzhPositionLowBits) - 1);
  return (static_cast<unsigned>(table.Upper[b0]) << LzhPositionLowBits) | low;
}

// The decode loop over state that is ready (initial tree and tables, filled ring); gives the
// bytes produced.
template <class Io>
int64_t DecodeLoop(LzhDecoderState& st, int32_t total, Io& io) {
  BitReader<Io> in{0, 0, &io};
  uint8_t* const ring = st.Ring;
  unsigned r = LzhFirstWritePosition;
  // 64 bits: a last match may run up to 59 bytes past a total near the 32-bit limit.
  int64_t produced = 0;
  while (produced < total && io.GoOn()) {
    unsigned leaf = 0;
    bool deep = false;
    const unsigned c = DecodeSymbol(st, in, leaf, deep);
    CountSymbol(st, c, leaf, deep);
    if (c < LzhFirstLengthSymbol) {
      const uint8_t byte = static_cast<uint8_t>(c);
      ring[r] = byte;
      r = (r + 1) & LzhWindowMask;
      io.Put(byte, ring, r);
      ++produced;
    } else {
      const unsigned p = DecodePosition(st.Position, in);
      unsigned from = (r - p - 1) & LzhWindowMask;
      const unsigned length = c - LzhFirstLengthSymbol + LzhShortestMatch;
      produced += length;
      // Where neither side reaches the ring's end and the output is taken in runs, the copy
      // needs no wrap; it stays byte by byte, front to back, as a match may overlap itself.
      if (Io::TakesRuns && r + length < LzhWindowBytes && from + length <= LzhWindowBytes) {
        uint8_t* const to = ring + r;
        const uint8_t* const at = ring + from;
        for (unsigned k = 0; k < length; ++k) to[k] = at[k];
        r += length;
        continue;
      }
      for (unsigned k = 0; k < length; ++k) {
        const uint8_t byte = ring[from];
        ring[r] = byte;
        r = (r + 1) & LzhWindowMask;
        io.Put(byte, ring, r);
        from = (from + 1) & LzhWindowMask;
      }
    }
  }
  if constexpr (std::is_same_v<Io, BlockCalls>) io.Finish(ring, r);
  return produced;
}

// Obtains the tables, runs the loop over io and releases them, whichever way it ended (a
// callback's exception included); *produced gives the bytes decoded.
template <class Io>
LzhResult Decode(int32_t total, Io& io, int64_t* produced) {
  struct Tables {
    LzhDecoderState* St = new (std::nothrow) LzhDecoderState;
    ~Tables() { delete St; }
  } tables;
  LzhDecoderState* const st = tables.St;
  *produced = 0;
  if (st == nullptr) return LzhResult::NoMemory;
  st->GuardBefore = st->GuardAfter = GuardValue;
  LzhTreeInit(st->Tree);
  LzhFillPositionTables(st->Position);
  LearnWholeTree(*st);
  std::memset(st->Ring, LzhInitialFill, sizeof st->Ring);
  *produced = DecodeLoop(*st, total, io);
  const bool intact = st->GuardBefore == GuardValue && st->GuardAfter == GuardValue;
  return intact ? LzhResult::Done : LzhResult::TablesDamaged;
}

}  // namespace

const char* LzhResultMessage(LzhResult result) {
  switch (result) {
    case LzhResult::NoMemory: return NoMemoryMessage;
    case LzhResult::TablesDamaged: return FreeFailedMessage;
    case LzhResult::Done: break;
  }
  return "";
}

// Reads *keepGoing before every symbol. Ring positions 4036-4095 start as 0x20 like the rest,
// so a malformed stream that copies from them early reads spaces (the same as LHA's all-space
// window).
LzhResult LzhDecode(int32_t total, ReadBytesProc source, WriteBytesProc sink,
                    const int32_t* keepGoing) {
  ByteCalls io{source, sink, keepGoing};
  int64_t produced = 0;
  return Decode(total, io, &produced);
}

LzhBlockResult LzhDecodeBlocks(int32_t total, LzhBlockSource source, LzhBlockSink sink,
                               void* context) {
  if (total <= 0) return LzhBlockResult{LzhResult::Done, 0, 0, false};
  // On the heap with its input block, beside the tables.
  std::unique_ptr<BlockCalls> io(new (std::nothrow) BlockCalls);
  if (!io) return LzhBlockResult{LzhResult::NoMemory, 0, 0, false};
  io->Source = source;
  io->Sink = sink;
  io->Context = context;
  io->Left = total;
  int64_t produced = 0;
  const LzhResult result = Decode(total, *io, &produced);
  return LzhBlockResult{result, produced, io->Consumed, io->Stopped};
}
