#include "lzh/lzh_encode.h"

#include <algorithm>
#include <cmath>

#include "lzh/lzh_stream_writer.h"

namespace {

constexpr unsigned kHashBits = 15;
constexpr unsigned kTreeDepth = 256;        // nodes visited per position, at most
constexpr size_t kBlockBytes = 16384;       // input parsed at a time with one price table
// Keeps positions to 0-4094, and a position's tree slot apart from that of the one 4096 back.
constexpr unsigned kFarthestMatch = kLzhWindowBytes - 1;
constexpr size_t kProgressStep = size_t{1} << 16;         // bytes between progress calls

inline unsigned Hash3(const uint8_t* p) {
  const uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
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
  if (size - i < kLzhShortestMatch) return 0;
  const unsigned limit = static_cast<unsigned>(std::min<size_t>(kLzhLongestMatch, size - i));
  const uint8_t* const cur = data + i;
  const unsigned h = Hash3(cur);
  int32_t cand = mf.Head[h];
  mf.Head[h] = static_cast<int32_t>(i);
  int32_t* smaller = &mf.Son[2 * (i & kLzhWindowMask)];     // where the next smaller one goes
  int32_t* greater = &mf.Son[2 * (i & kLzhWindowMask) + 1];  // where the next greater one goes
  // Every position under smaller_len (greater_len) shares its first bytes with cur.
  unsigned smaller_len = 0;
  unsigned greater_len = 0;
  unsigned best = kLzhShortestMatch - 1;
  unsigned count = 0;
  for (unsigned depth = 0;; ++depth) {
    // Children are older than their parents: past the window, the whole subtree is.
    if (cand < 0 || i - static_cast<size_t>(cand) > kFarthestMatch || depth == kTreeDepth) {
      *smaller = *greater = -1;
      return count;
    }
    int32_t* const pair = &mf.Son[2 * (static_cast<size_t>(cand) & kLzhWindowMask)];
    const uint8_t* const from = data + cand;
    unsigned len = std::min(smaller_len, greater_len);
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
      smaller_len = len;
    } else {
      *greater = cand;
      greater = pair;
      cand = *greater;
      greater_len = len;
    }
  }
}

// Prices are in sixteenths of a bit.
constexpr uint32_t kPriceScale = 16;

// What each symbol costs now: the mean of its code length (its depth in the adaptive tree) and
// of -log2 of its share of the root's weight. The depth is what the next use costs; the share
// says where the code is heading, and breaks the many ties between whole-bit depths. Parents
// have higher indices than their children, so one pass from the root down gives every depth.
void SymbolPrices(const LzhTree& tree, uint32_t* price) {
  uint8_t depth[kLzhNodeCount];
  depth[kLzhRoot] = 0;
  const double root = tree.Weight[kLzhRoot];
  for (unsigned n = kLzhRoot + 1; n-- > 0;) {
    const unsigned c = tree.Child[n];
    if (c >= kLzhLeafMark) {
      const double share = std::log2(root / tree.Weight[n]);
      price[c - kLzhLeafMark] =
          static_cast<uint32_t>(kPriceScale * (share + depth[n]) / 2 + 0.5);
    } else {
      depth[c] = depth[c + 1] = static_cast<uint8_t>(depth[n] + 1);
    }
  }
}

constexpr uint32_t PositionPrice(unsigned position) {
  return kPriceScale *
         (kLzhPositionCode.Length[position >> kLzhPositionLowBits] + kLzhPositionLowBits);
}

// The parse of one block: for every position, the cheapest way found to reach it.
struct ParseStep {
  uint32_t Cost;      // bits from the block's start
  uint16_t Length;    // of the last symbol: 1 for a literal, else a match
  uint16_t Distance;  // of that match
};

// Chooses the symbols of data[start, end) by least total price (prices from the tree as it is at
// the block's start), then sends them.
void EncodeBlock(LzhTree& tree, LzhBitWriter& w, MatchFinder& mf, const uint8_t* data,
                 size_t size, size_t start, size_t end, std::vector<ParseStep>& steps,
                 std::vector<Match>* choices) {
  uint32_t price[kLzhSymbolCount];
  SymbolPrices(tree, price);
  const size_t n = end - start;
  steps.assign(n + 1, ParseStep{UINT32_MAX, 0, 0});
  steps[0].Cost = 0;
  Match matches[kLzhLongestMatch];
  for (size_t k = 0; k < n; ++k) {
    const size_t i = start + k;
    const uint32_t here = steps[k].Cost;
    const uint32_t lit = here + price[data[i]];
    if (lit < steps[k + 1].Cost) steps[k + 1] = {lit, 1, 0};
    const unsigned limit = static_cast<unsigned>(std::min<size_t>(kLzhLongestMatch, end - i));
    // The trees see the whole input; the block's parse cuts matches at its end.
    unsigned found = TreeInsert(mf, data, size, i, matches);
    for (unsigned m = 0; m < found; ++m) {
      if (matches[m].Length >= limit) {
        matches[m].Length = static_cast<uint16_t>(limit);
        found = m + 1;
      }
    }
    unsigned len = kLzhShortestMatch;
    for (unsigned m = 0; m < found; ++m) {
      const uint32_t base = here + PositionPrice(matches[m].Distance - 1u);
      for (; len <= matches[m].Length; ++len) {
        const uint32_t cost = base + price[kLzhFirstLengthSymbol + len - kLzhShortestMatch];
        if (cost < steps[k + len].Cost) {
          steps[k + len] = {cost, static_cast<uint16_t>(len), matches[m].Distance};
        }
      }
    }
    if (found > 0 && matches[found - 1].Length == kLzhLongestMatch) {
      // A longest possible match is taken as it stands; the bytes it covers only go into the
      // trees. Costs little and saves the parse of long runs.
      for (unsigned j = 1; j < kLzhLongestMatch; ++j) TreeInsert(mf, data, size, i + j, nullptr);
      k += kLzhLongestMatch - 1;
    }
  }
  // Walk back from the end to find the chosen steps, then send them in order.
  std::vector<Match>& chosen = *choices;
  chosen.clear();
  for (size_t k = n; k > 0; k -= steps[k].Length) chosen.push_back({steps[k].Length, steps[k].Distance});
  size_t i = start;
  for (size_t c = chosen.size(); c-- > 0;) {
    const unsigned len = chosen[c].Length;
    if (len == 1) {
      LzhPutSymbol(tree, w, data[i]);
    } else {
      LzhPutSymbol(tree, w, kLzhFirstLengthSymbol + len - kLzhShortestMatch);
      LzhPutPosition(w, chosen[c].Distance - 1u);
    }
    i += len;
  }
}

}  // namespace

// Parses block by block with prices from the adaptive code as it stands at each block's start:
// literals and lengths as SymbolPrices says, positions by the fixed code plus 6 bits.
std::vector<uint8_t> LzhEncode(const uint8_t* data, size_t size, EncodeProgressProc progress,
                               void* context, bool* stopped) {
  if (stopped != nullptr) *stopped = false;
  std::vector<uint8_t> out;
  out.reserve(size / 2 + 16);
  LzhTree tree;
  LzhTreeInit(tree);
  LzhBitWriter w{&out, 0, 0};
  MatchFinder mf{std::vector<int32_t>(size_t{1} << kHashBits, -1),
                 std::vector<int32_t>(2 * kLzhWindowBytes, -1)};
  std::vector<ParseStep> steps;
  std::vector<Match> choices;
  size_t next_report = 0;
  for (size_t start = 0; start < size; start += kBlockBytes) {
    if (progress != nullptr && start >= next_report) {
      if (!progress(start, size, context)) {
        if (stopped != nullptr) *stopped = true;
        return {};
      }
      next_report = start + kProgressStep;
    }
    EncodeBlock(tree, w, mf, data, size, start, std::min(size, start + kBlockBytes), steps,
                &choices);
  }
  LzhFlushBits(w);
  if (progress != nullptr) progress(size, size, context);
  return out;
}
