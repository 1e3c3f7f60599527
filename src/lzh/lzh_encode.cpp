#include "lzh/lzh_encode.h"

#include <algorithm>
#include <cmath>

#include "lzh/lzh_stream_writer.h"

namespace {

constexpr unsigned HashBits = 15;
constexpr unsigned TreeDepth = 256;        // nodes visited per position, at most
constexpr size_t BlockBytes = 4096;        // input sent at a time with one price table
constexpr size_t LookaheadBytes = 1024;    // parsed past a block's end, not sent with it
// Keeps positions to 0-4094, and a position's tree slot apart from that of the one 4096 back.
constexpr unsigned FarthestMatch = LzhWindowBytes - 1;
constexpr size_t ProgressStep = size_t{1} << 16;         // bytes between progress calls

inline unsigned Hash3(const uint8_t* p) {
  const uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
  return (v * 2654435761u) >> (32 - HashBits);
}

// One candidate of the match finder: the nearest earlier copy that is Length bytes long.
struct Match {
  uint16_t Length;
  uint16_t Distance;  // bytes back, 1 to 4095; the position sent is Distance - 1
};

// Binary search trees over the last 4095 bytes, one per hash of 3 bytes. Each tree orders its
// positions by the (up to 60) bytes that start there and keeps newer positions nearer the root,
// so the walk from the root to a new position's place meets, for every match length, the
// nearest earlier position that offers it.
struct MatchFinder {
  std::vector<int32_t> Head;  // [hash]: the newest position, the root of its tree; -1: none
  std::vector<int32_t> Son;   // [2 * (position mod 4096)]: smaller subtree, [+ 1]: greater
};

// Puts position i at the root of its tree, splitting the old tree into the new root's two
// subtrees on the way down. With out given, lists the matches met: the nearest of each length,
// each longer and farther than the one before, at most 60 bytes and not past data[size].
// Returns how many.
inline unsigned TreeInsert(MatchFinder& mf, const uint8_t* data, size_t size, size_t i,
                           Match* out) {
  if (size - i < LzhShortestMatch) return 0;
  const unsigned limit = static_cast<unsigned>(std::min<size_t>(LzhLongestMatch, size - i));
  const uint8_t* const cur = data + i;
  const unsigned h = Hash3(cur);
  int32_t cand = mf.Head[h];
  mf.Head[h] = static_cast<int32_t>(i);
  int32_t* smaller = &mf.Son[2 * (i & LzhWindowMask)];     // where the next smaller one goes
  int32_t* greater = &mf.Son[2 * (i & LzhWindowMask) + 1];  // where the next greater one goes
  // Every position under smallerLen (greaterLen) shares its first bytes with cur.
  unsigned smallerLen = 0;
  unsigned greaterLen = 0;
  unsigned best = LzhShortestMatch - 1;
  unsigned count = 0;
  for (unsigned depth = 0;; ++depth) {
    // Children are older than their parents: past the window, the whole subtree is.
    if (cand < 0 || i - static_cast<size_t>(cand) > FarthestMatch || depth == TreeDepth) {
      *smaller = *greater = -1;
      return count;
    }
    int32_t* const pair = &mf.Son[2 * (static_cast<size_t>(cand) & LzhWindowMask)];
    const uint8_t* const from = data + cand;
    unsigned len = std::min(smallerLen, greaterLen);
    if (from[len] == cur[len]) {
      while (++len < limit && from[len] == cur[len]) {
      }
      if (len > best) {
        best = len;
        if (out != nullptr) {
          out[count++] = {static_cast<uint16_t>(len), static_cast<uint16_t>(i - cand)};
        }
      }
      if (len == limit) {
        // Equal as far as the tree looks: the new position takes the old one's place.
        *smaller = pair[0];
        *greater = pair[1];
        return count;
      }
    }
    if (from[len] < cur[len]) {
      *smaller = cand;
      smaller = pair + 1;
      cand = *smaller;
      smallerLen = len;
    } else {
      *greater = cand;
      greater = pair;
      cand = *greater;
      greaterLen = len;
    }
  }
}

// Prices are in sixteenths of a bit.
constexpr uint32_t PriceScale = 16;

// What each symbol costs now: the mean of its code length (its depth in the adaptive tree) and
// of -log2 of its share of the root's weight. The depth is what the next use costs; the share
// says where the code is heading, and breaks the many ties between whole-bit depths. Parents
// have higher indices than their children, so one pass from the root down gives every depth.
void SymbolPrices(const LzhTree& tree, uint32_t* price) {
  uint8_t depth[LzhNodeCount];
  depth[LzhRoot] = 0;
  const double root = tree.Weight[LzhRoot];
  for (unsigned n = LzhRoot + 1; n-- > 0;) {
    const unsigned c = tree.Child[n];
    if (c >= LzhLeafMark) {
      const double share = std::log2(root / tree.Weight[n]);
      price[c - LzhLeafMark] =
          static_cast<uint32_t>(PriceScale * (share + depth[n]) / 2 + 0.5);
    } else {
      depth[c] = depth[c + 1] = static_cast<uint8_t>(depth[n] + 1);
    }
  }
}

constexpr uint32_t PositionPrice(unsigned position) {
  return PriceScale *
         (LzhPositionEncodeTable.Length[position >> LzhPositionLowBits] + LzhPositionLowBits);
}

// The matches of a run of positions, found once each, kept until the parse has passed them.
struct MatchCache {
  size_t Base;                  // first position held
  size_t End;                   // positions below End have been searched
  std::vector<Match> List;      // position Base + k has List[First[k] .. First[k + 1])
  std::vector<uint32_t> First;  // End - Base + 1 entries
};

// Searches every position from mc.End up to end.
void FindMatchesUpTo(MatchFinder& mf, const uint8_t* data, size_t size, size_t end,
                     MatchCache& mc) {
  Match found[LzhLongestMatch];
  for (; mc.End < end; ++mc.End) {
    const unsigned count = TreeInsert(mf, data, size, mc.End, found);
    mc.List.insert(mc.List.end(), found, found + count);
    mc.First.push_back(static_cast<uint32_t>(mc.List.size()));
  }
}

// Forgets the matches of the positions below base.
void DropMatchesBelow(size_t base, MatchCache& mc) {
  const size_t k = base - mc.Base;
  const uint32_t first = mc.First[k];
  mc.List.erase(mc.List.begin(), mc.List.begin() + first);
  mc.First.erase(mc.First.begin(), mc.First.begin() + static_cast<std::ptrdiff_t>(k));
  for (uint32_t& f : mc.First) f -= first;
  mc.Base = base;
}

// A parse step packs the cost of reaching a position (in price units) above the length of the
// last symbol (1 for a literal): the cheaper of two steps is then their minimum, which keeps
// the relaxation loop free of branches. The distance of a match is found again at the end.
// A span of 5 KB at under 400 units a byte stays far below 2^26 units.
constexpr unsigned StepLengthBits = 6;
constexpr uint32_t StepLengthMask = (1u << StepLengthBits) - 1;

// Chooses the symbols of data[start, start + n) by least total price, all matches taken from mc
// and cut at the span's end. chosen gets them last first.
void ParseSpan(const MatchCache& mc, const uint8_t* data, size_t start, size_t n,
               const uint32_t* price, std::vector<uint32_t>& step, std::vector<Match>& chosen) {
  uint32_t lengthStep[LzhLongestMatch + 1];
  for (unsigned len = LzhShortestMatch; len <= LzhLongestMatch; ++len) {
    const uint32_t p = price[LzhFirstLengthSymbol + len - LzhShortestMatch];
    lengthStep[len] = (p << StepLengthBits) | len;
  }
  step.assign(n + 1, UINT32_MAX);
  step[0] = 0;
  const Match* const list = mc.List.data();
  const uint32_t* const first = mc.First.data() + (start - mc.Base);
  for (size_t k = 0; k < n; ++k) {
    uint32_t* const s = &step[k];
    const uint32_t here = s[0] & ~StepLengthMask;
    s[1] = std::min(s[1], here + ((price[data[start + k]] << StepLengthBits) | 1u));
    const unsigned limit = static_cast<unsigned>(std::min<size_t>(LzhLongestMatch, n - k));
    unsigned len = LzhShortestMatch;
    for (const Match* m = list + first[k]; m != list + first[k + 1] && len <= limit; ++m) {
      const uint32_t base = here + (PositionPrice(m->Distance - 1u) << StepLengthBits);
      const unsigned top = std::min<unsigned>(m->Length, limit);
      for (; len <= top; ++len) s[len] = std::min(s[len], base + lengthStep[len]);
    }
  }
  chosen.clear();
  for (size_t k = n; k > 0;) {
    const unsigned len = step[k] & StepLengthMask;
    k -= len;
    uint16_t distance = 0;
    if (len > 1) {
      // The match of this length that the parse priced: the nearest that is long enough.
      const Match* m = list + first[k];
      while (m->Length < len) ++m;
      distance = m->Distance;
    }
    chosen.push_back({static_cast<uint16_t>(len), distance});
  }
}

// Parses data[start, parseEnd) with prices from the tree as it is now, and sends the symbols
// that start below end; the rest of the span only lets the parse see past end. Returns where
// the symbols sent stop.
size_t EncodeSpan(LzhTree& tree, LzhBitWriter& w, const MatchCache& mc, const uint8_t* data,
                  size_t start, size_t end, size_t parseEnd, std::vector<uint32_t>& step,
                  std::vector<Match>& chosen) {
  uint32_t price[LzhSymbolCount];
  SymbolPrices(tree, price);
  ParseSpan(mc, data, start, parseEnd - start, price, step, chosen);
  size_t i = start;
  for (size_t c = chosen.size(); c-- > 0 && i < end;) {
    const unsigned len = chosen[c].Length;
    if (len == 1) {
      LzhPutSymbol(tree, w, data[i]);
    } else {
      LzhPutSymbol(tree, w, LzhFirstLengthSymbol + len - LzhShortestMatch);
      LzhPutPosition(w, chosen[c].Distance - 1u);
    }
    i += len;
  }
  return i;
}

}  // namespace

// Parses span by span with prices from the adaptive code as it stands at each span's start:
// literals and lengths as SymbolPrices says, positions by the fixed code plus 6 bits.
std::vector<uint8_t> LzhEncode(const uint8_t* data, size_t size, EncodeProgressProc progress,
                               void* context, bool* stopped) {
  if (stopped != nullptr) *stopped = false;
  std::vector<uint8_t> out;
  out.reserve(size / 2 + 16);
  LzhTree tree;
  LzhTreeInit(tree);
  LzhBitWriter w{&out, 0, 0};
  MatchFinder mf{std::vector<int32_t>(size_t{1} << HashBits, -1),
                 std::vector<int32_t>(2 * LzhWindowBytes, -1)};
  MatchCache mc{0, 0, {}, {0}};
  std::vector<uint32_t> step;
  std::vector<Match> chosen;
  size_t nextReport = 0;
  for (size_t start = 0; start < size;) {
    if (progress != nullptr && start >= nextReport) {
      if (!progress(start, size, context)) {
        if (stopped != nullptr) *stopped = true;
        return {};
      }
      nextReport = start + ProgressStep;
    }
    size_t end = start + BlockBytes;
    size_t parseEnd = end + LookaheadBytes;
    if (parseEnd >= size) end = parseEnd = size;
    FindMatchesUpTo(mf, data, size, parseEnd, mc);
    start = EncodeSpan(tree, w, mc, data, start, end, parseEnd, step, chosen);
    DropMatchesBelow(start, mc);
  }
  LzhFlushBits(w);
  if (progress != nullptr) progress(size, size, context);
  return out;
}
