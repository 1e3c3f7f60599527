#include "lzh/lzh_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

// The tree as the format defines it, written plainly and slowly, one step per line of its
// definition: what the shared, faster update must match node for node after every symbol.
struct RefTree {
  uint16_t Weight[LzhNodeCount + 1];
  uint16_t Child[LzhNodeCount];
  uint16_t Parent[LzhNodeCount + LzhSymbolCount];
};

void RefInit(RefTree& t) {
  for (unsigned s = 0; s < 314; ++s) {
    t.Weight[s] = 1;
    t.Child[s] = static_cast<uint16_t>(s + 627);
    t.Parent[s + 627] = static_cast<uint16_t>(s);
  }
  unsigned i = 0;
  for (unsigned j = 314; j <= 626; ++j) {
    t.Weight[j] = static_cast<uint16_t>(t.Weight[i] + t.Weight[i + 1]);
    t.Child[j] = static_cast<uint16_t>(i);
    t.Parent[i] = t.Parent[i + 1] = static_cast<uint16_t>(j);
    i += 2;
  }
  t.Weight[627] = 0xFFFF;
  t.Parent[626] = 0;
}

void RefRebuild(RefTree& t) {
  unsigned j = 0;
  for (unsigned i = 0; i <= 626; ++i) {
    if (t.Child[i] >= 627) {
      t.Weight[j] = static_cast<uint16_t>((t.Weight[i] + 1) / 2);
      t.Child[j] = t.Child[i];
      ++j;
    }
  }
  unsigned i = 0;
  for (j = 314; j <= 626; ++j) {
    const unsigned f = t.Weight[i] + t.Weight[i + 1];
    t.Weight[j] = static_cast<uint16_t>(f);
    unsigned k = j - 1;
    while (f < t.Weight[k]) --k;
    ++k;
    for (unsigned m = j; m > k; --m) {
      t.Weight[m] = t.Weight[m - 1];
      t.Child[m] = t.Child[m - 1];
    }
    t.Weight[k] = static_cast<uint16_t>(f);
    t.Child[k] = static_cast<uint16_t>(i);
    i += 2;
  }
  for (i = 0; i <= 626; ++i) {
    const unsigned k = t.Child[i];
    t.Parent[k] = static_cast<uint16_t>(i);
    if (k < 627) t.Parent[k + 1] = static_cast<uint16_t>(i);
  }
}

void RefUpdate(RefTree& t, unsigned s) {
  if (t.Weight[626] == 0x8000) RefRebuild(t);
  unsigned c = t.Parent[627 + s];
  do {
    const unsigned k = ++t.Weight[c];
    if (k > t.Weight[c + 1]) {
      unsigned l = c + 1;
      while (k > t.Weight[l + 1]) ++l;
      t.Weight[c] = t.Weight[l];
      t.Weight[l] = static_cast<uint16_t>(k);
      const unsigned i = t.Child[c];
      t.Parent[i] = static_cast<uint16_t>(l);
      if (i < 627) t.Parent[i + 1] = static_cast<uint16_t>(l);
      const unsigned j = t.Child[l];
      t.Child[l] = static_cast<uint16_t>(i);
      t.Parent[j] = static_cast<uint16_t>(c);
      if (j < 627) t.Parent[j + 1] = static_cast<uint16_t>(c);
      t.Child[c] = static_cast<uint16_t>(j);
      c = l;
    }
    c = t.Parent[c];
  } while (c != 0);
}

bool SameTree(const LzhTree& a, const RefTree& b) {
  return std::memcmp(a.Weight, b.Weight, sizeof b.Weight) == 0 &&
         std::memcmp(a.Child, b.Child, sizeof b.Child) == 0 &&
         std::memcmp(a.Parent, b.Parent, sizeof b.Parent) == 0;
}

// Symbol sequences that drive the tree in different ways.
enum class Mix { Uniform, ShiftingHotSet, OneSymbol, Geometric };

struct SequenceCase {
  const char* Label;
  Mix Kind;
  unsigned Symbols;
  uint32_t Seed;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.Label; }

unsigned NextSymbol(const SequenceCase& c, uint32_t& x, unsigned index) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  switch (c.Kind) {
    case Mix::Uniform:
      return x % LzhSymbolCount;
    case Mix::ShiftingHotSet: {
      // A few symbols take most of the stream and change every 3000 symbols, so nodes near the
      // root keep changing places; the rest come rarely and sit deep.
      const unsigned base = (index / 3000) * 37 % LzhSymbolCount;
      return (x >> 28) < 13 ? (base + (x >> 8) % 6) % LzhSymbolCount : x % LzhSymbolCount;
    }
    case Mix::OneSymbol:
      return 200;
    case Mix::Geometric: {
      unsigned s = 0;
      while (s < LzhSymbolCount - 1 && (x & (1u << (s % 32))) != 0) ++s;
      return (s * 41 + (x >> 24)) % LzhSymbolCount;
    }
  }
  return 0;
}

const SequenceCase Sequences[] = {
    {"Uniform", Mix::Uniform, 300000, 1},
    {"ShiftingHotSet", Mix::ShiftingHotSet, 400000, 2},
    {"OneSymbol", Mix::OneSymbol, 100000, 3},
    {"Geometric", Mix::Geometric, 300000, 4},
};

class LzhTreeSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(LzhTreeSequence, UpdateMatchesTheDefinitionAfterEverySymbol) {
  const SequenceCase& c = GetParam();
  LzhTree fast;
  RefTree ref;
  LzhTreeInit(fast);
  RefInit(ref);
  ASSERT_TRUE(SameTree(fast, ref));
  uint32_t x = c.Seed * 2654435761u + 1;
  unsigned rebuilds = 0;
  for (unsigned i = 0; i < c.Symbols; ++i) {
    const unsigned s = NextSymbol(c, x, i);
    if (ref.Weight[LzhRoot] == LzhRebuildWeight) ++rebuilds;
    LzhTreeUpdate(fast, s);
    RefUpdate(ref, s);
    ASSERT_TRUE(SameTree(fast, ref)) << "after symbol " << i << " (" << s << ")";
  }
  EXPECT_GE(rebuilds, 3u);
}

INSTANTIATE_TEST_SUITE_P(Mixes, LzhTreeSequence, ::testing::ValuesIn(Sequences),
                         [](const auto& info) { return std::string(info.param.Label); });

// The tree's order and links: weights non-decreasing, every first child even, children and
// parents pointing at each other, each symbol at exactly one leaf.
void ExpectTreeConsistent(const LzhTree& t) {
  for (unsigned n = 0; n + 1 < LzhNodeCount; ++n) ASSERT_LE(t.Weight[n], t.Weight[n + 1]);
  std::vector<int> seen(LzhSymbolCount, 0);
  for (unsigned n = 0; n < LzhNodeCount; ++n) {
    const unsigned c = t.Child[n];
    if (c >= LzhLeafMark) {
      ASSERT_LT(c - LzhLeafMark, LzhSymbolCount);
      ASSERT_EQ(t.Parent[c], n);
      ++seen[c - LzhLeafMark];
    } else {
      ASSERT_EQ(c % 2, 0u);
      ASSERT_EQ(t.Parent[c], n);
      ASSERT_EQ(t.Parent[c + 1], n);
      ASSERT_EQ(t.Weight[n], t.Weight[c] + t.Weight[c + 1]);
    }
  }
  for (int count : seen) ASSERT_EQ(count, 1);
}

TEST(LzhTree, RebuildsBeforeTheUpdateAfterTheRootReaches0x8000) {
  LzhTree t;
  LzhTreeInit(t);
  ExpectTreeConsistent(t);
  uint32_t x = 1;
  unsigned updates = 0;
  while (t.Weight[LzhRoot] < LzhRebuildWeight) {
    x = x * 1103515245u + 12345u;
    // Skewed: low symbols far more often, so the tree changes shape.
    const unsigned s = ((x >> 16) % 7 == 0) ? (x >> 8) % LzhSymbolCount : (x >> 20) % 9;
    LzhTreeUpdate(t, s);
    ++updates;
    if (updates % 1000 == 0) ExpectTreeConsistent(t);
  }
  // The update that made the root reach 0x8000 did not rebuild.
  EXPECT_EQ(t.Weight[LzhRoot], LzhRebuildWeight);
  EXPECT_EQ(updates, LzhRebuildWeight - LzhSymbolCount);
  ExpectTreeConsistent(t);
  unsigned halved = 0;
  for (unsigned n = 0; n < LzhNodeCount; ++n) {
    if (t.Child[n] >= LzhLeafMark) halved += (t.Weight[n] + 1u) / 2u;
  }
  // The next one does, first: every leaf halved, rounding up, then the new symbol counted.
  LzhTreeUpdate(t, 5);
  ExpectTreeConsistent(t);
  EXPECT_EQ(t.Weight[LzhRoot], halved + 1);
}

TEST(LzhTree, PositionTablesFollowTheFixedCode) {
  // Spot values of the published tables, and the code's shape: it fills 256 slots exactly.
  EXPECT_EQ(LzhPositionDecodeTable.CodeLength[0x00], 3);
  EXPECT_EQ(LzhPositionDecodeTable.Upper[0x1F], 0);
  EXPECT_EQ(LzhPositionDecodeTable.Upper[0x20], 1);
  EXPECT_EQ(LzhPositionDecodeTable.Upper[0x4F], 3);
  EXPECT_EQ(LzhPositionDecodeTable.CodeLength[0x50], 5);
  EXPECT_EQ(LzhPositionDecodeTable.Upper[0x8F], 11);
  EXPECT_EQ(LzhPositionDecodeTable.Upper[0x90], 12);
  EXPECT_EQ(LzhPositionDecodeTable.Upper[0xC0], 24);
  EXPECT_EQ(LzhPositionDecodeTable.CodeLength[0xEF], 7);
  EXPECT_EQ(LzhPositionDecodeTable.Upper[0xEF], 47);
  EXPECT_EQ(LzhPositionDecodeTable.CodeLength[0xF0], 8);
  EXPECT_EQ(LzhPositionDecodeTable.Upper[0xFF], 63);
  for (unsigned b = 1; b < 256; ++b) {
    EXPECT_GE(LzhPositionDecodeTable.Upper[b], LzhPositionDecodeTable.Upper[b - 1]);
    EXPECT_GE(LzhPositionDecodeTable.CodeLength[b], LzhPositionDecodeTable.CodeLength[b - 1]);
  }
}

}  // namespace
