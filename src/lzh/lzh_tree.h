// The pieces of the LZH stream that the decoder and the encoder share: the constants of the
// format, the adaptive Huffman tree (initial shape, update after every symbol, rebuild when the
// root's weight reaches 0x8000) and the fixed code for the upper 6 bits of a match position.
// Both sides run exactly this code, so their trees stay in step symbol by symbol.
#pragma once
#include <cstdint>
#include <cstring>

constexpr unsigned LzhWindowBytes = 4096;      // ring buffer size, bytes
constexpr unsigned LzhWindowMask = LzhWindowBytes - 1;
constexpr unsigned LzhLongestMatch = 60;       // bytes
constexpr unsigned LzhThreshold = 2;           // a match is at least 3 bytes
constexpr unsigned LzhShortestMatch = LzhThreshold + 1;
constexpr unsigned LzhSymbolCount = 314;       // 256 literals + 58 match lengths
constexpr unsigned LzhFirstLengthSymbol = 256; // symbol of a 3-byte match
constexpr unsigned LzhNodeCount = 2 * LzhSymbolCount - 1;  // 627 tree nodes
constexpr unsigned LzhRoot = LzhNodeCount - 1;             // node 626
constexpr unsigned LzhLeafMark = LzhNodeCount;  // Child[n] >= 627: n is the leaf of Child[n]-627
constexpr unsigned LzhRebuildWeight = 0x8000;
constexpr uint8_t LzhInitialFill = 0x20;       // ring content before the first write
constexpr unsigned LzhFirstWritePosition = LzhWindowBytes - LzhLongestMatch;  // 4036
constexpr unsigned LzhPositionLowBits = 6;     // sent verbatim after the upper part's code

constexpr unsigned LzhSearchStride = 4;  // weights the update's search skips at once

// The adaptive Huffman tree, nodes ordered by weight (Weight[0..626] non-decreasing). The two
// children of an internal node n are Child[n] and Child[n] + 1; Child[n] is always even, so a
// node's own index says whether it is a first (0 bit) or second (1 bit) child.
struct LzhTree {
  // + entries 627 on: sentinels 0xFFFF that end the update's search, one per node it may skip.
  uint16_t Weight[LzhNodeCount + LzhSearchStride];
  uint16_t Child[LzhNodeCount];       // first child, or 627 + symbol for a leaf
  uint16_t Parent[LzhNodeCount + LzhSymbolCount];  // node's parent; [627 + s]: leaf of s
};

// The tree every stream starts with: the leaves of symbols 0-313 in order, each of weight 1,
// paired up left to right.
inline void LzhTreeInit(LzhTree& t) {
  for (unsigned s = 0; s < LzhSymbolCount; ++s) {
    t.Weight[s] = 1;
    t.Child[s] = static_cast<uint16_t>(s + LzhLeafMark);
    t.Parent[s + LzhLeafMark] = static_cast<uint16_t>(s);
  }
  for (unsigned i = 0, j = LzhSymbolCount; j < LzhNodeCount; i += 2, ++j) {
    t.Weight[j] = static_cast<uint16_t>(t.Weight[i] + t.Weight[i + 1]);
    t.Child[j] = static_cast<uint16_t>(i);
    t.Parent[i] = t.Parent[i + 1] = static_cast<uint16_t>(j);
  }
  for (unsigned k = LzhNodeCount; k < LzhNodeCount + LzhSearchStride; ++k) t.Weight[k] = 0xFFFF;
  t.Parent[LzhRoot] = 0;
}

// Halves every leaf weight (rounding up) and builds the internal nodes again, each placed after
// all nodes of equal weight. The leaves keep their order, so their halved weights are sorted;
// the internal nodes come out in order of weight too (node n joins the two nodes at 2(n - 314)
// and 2(n - 314) + 1 of a sorted list), so the list is one merge of the two, a leaf going
// first where weights are equal. A node's place is final once it is merged: everything merged
// later weighs at least as much.
inline void LzhTreeRebuild(LzhTree& t) {
  uint16_t leafWeight[LzhSymbolCount];
  uint16_t leafChild[LzhSymbolCount];
  unsigned leaves = 0;
  for (unsigned i = 0; i < LzhNodeCount; ++i) {
    if (t.Child[i] >= LzhLeafMark) {
      leafWeight[leaves] = static_cast<uint16_t>((t.Weight[i] + 1u) / 2u);
      leafChild[leaves] = t.Child[i];
      ++leaves;
    }
  }
  unsigned a = 0;  // next leaf to place
  unsigned j = 0;  // next internal node to place, by the order it is made in: it joins 2j, 2j + 1
  for (unsigned q = 0; q < LzhNodeCount; ++q) {
    // Internal node j can be placed once both its children are (2j + 1 < q).
    const bool joinable = 2 * j + 1 < q;
    const unsigned f = joinable ? static_cast<unsigned>(t.Weight[2 * j]) + t.Weight[2 * j + 1] : 0;
    if (a < LzhSymbolCount && (!joinable || leafWeight[a] <= f)) {
      t.Weight[q] = leafWeight[a];
      t.Child[q] = leafChild[a];
      ++a;
    } else {
      t.Weight[q] = static_cast<uint16_t>(f);
      t.Child[q] = static_cast<uint16_t>(2 * j);
      ++j;
    }
  }
  for (unsigned i = 0; i < LzhNodeCount; ++i) {
    const unsigned k = t.Child[i];
    t.Parent[k] = static_cast<uint16_t>(i);
    if (k < LzhLeafMark) t.Parent[k + 1] = static_cast<uint16_t>(i);
  }
}

#if defined(__GNUC__)
#define LZH_ALWAYS_INLINE inline __attribute__((always_inline))
#define LZH_COLD __attribute__((noinline, cold))
#else
#define LZH_ALWAYS_INLINE inline
#define LZH_COLD
#endif

// The rebuild is rare (once per ~32000 symbols): kept out of the hot loops.
LZH_COLD inline void LzhTreeRebuildCold(LzhTree& t) { LzhTreeRebuild(t); }

// Exchanges the contents of nodes c and l (weight, children, the children's links back); c has
// just reached weight k and l, the last node below k, gets it.
LZH_ALWAYS_INLINE void LzhTreeExchange(LzhTree& t, unsigned c, unsigned l, unsigned k) {
  uint16_t* const child = t.Child;
  uint16_t* const parent = t.Parent;
  t.Weight[c] = t.Weight[l];
  t.Weight[l] = static_cast<uint16_t>(k);
  const unsigned i = child[c];
  parent[i] = static_cast<uint16_t>(l);
  if (i < LzhLeafMark) parent[i + 1] = static_cast<uint16_t>(l);
  const unsigned j = child[l];
  child[l] = static_cast<uint16_t>(i);
  parent[j] = static_cast<uint16_t>(c);
  if (j < LzhLeafMark) parent[j + 1] = static_cast<uint16_t>(c);
  child[c] = static_cast<uint16_t>(j);
}

// Adds 1 to the weight of node c; when that puts it above the node after it, exchanges it with
// the last node of lower weight, so that the weights stay in order. Returns where the node now
// is. exchange(c, l, k) must call LzhTreeExchange(t, c, l, k): a caller that keeps tables beside
// the tree learns there of every change of its shape.
template <typename Exchange>
LZH_ALWAYS_INLINE unsigned LzhTreeCount(LzhTree& t, unsigned c, Exchange exchange) {
  const unsigned k = ++t.Weight[c];
  if (k > t.Weight[c + 1]) {
    unsigned l = c + 1;
    // Weights are sorted: when the one LzhSearchStride places on is below k, so are those
    // between. The sentinels from Weight[627] on end both searches.
    while (k > t.Weight[l + LzhSearchStride]) l += LzhSearchStride;
    while (k > t.Weight[l + 1]) ++l;
    exchange(c, l, k);
    c = l;
  }
  return c;
}

// Counts node c and every node above it, up to the root.
template <typename Exchange>
LZH_ALWAYS_INLINE void LzhTreeCountUp(LzhTree& t, unsigned c, Exchange exchange) {
  do {
    c = t.Parent[LzhTreeCount(t, c, exchange)];
  } while (c != 0);  // the root's parent entry is 0
}

// Counts one more occurrence of symbol s: rebuilds first when the root has reached 0x8000, then
// adds 1 to every node from s's leaf up to the root, moving a node past the nodes of lower
// weight when it outgrows them.
LZH_ALWAYS_INLINE void LzhTreeUpdate(LzhTree& t, unsigned s) {
  if (t.Weight[LzhRoot] == LzhRebuildWeight) LzhTreeRebuildCold(t);
  LzhTreeCountUp(t, t.Parent[LzhLeafMark + s],
                 [&t](unsigned c, unsigned l, unsigned k) { LzhTreeExchange(t, c, l, k); });
}

// The fixed code of a position's upper 6 bits, indexed by the first 8 bits of the position code:
// how many of those bits the code takes (3 to 8) and which upper value it stands for.
struct LzhPositionTables {
  uint8_t CodeLength[256];
  uint8_t Upper[256];
};

// Fills t with them. The installer's decoder does so at run time into its own tables, which
// keeps 512 bytes out of its program file.
constexpr void LzhFillPositionTables(LzhPositionTables& t) {
  // Codes of each length, shortest first: 1 of 3 bits, 3 of 4, 8 of 5, 12 of 6, 24 of 7, 16 of 8.
  constexpr unsigned CodesOfLength[9] = {0, 0, 0, 1, 3, 8, 12, 24, 16};
  unsigned b = 0;
  unsigned upper = 0;
  for (unsigned len = 3; len <= 8; ++len) {
    for (unsigned n = 0; n < CodesOfLength[len]; ++n, ++upper) {
      for (unsigned k = 0; k < (256u >> len); ++k, ++b) {
        t.CodeLength[b] = static_cast<uint8_t>(len);
        t.Upper[b] = static_cast<uint8_t>(upper);
      }
    }
  }
}

constexpr LzhPositionTables MakeLzhPositionTables() {
  LzhPositionTables t{};
  LzhFillPositionTables(t);
  return t;
}

constexpr LzhPositionTables LzhPositionDecodeTable = MakeLzhPositionTables();
