#include "ui/meter_pure.h"

int32_t LastDrawnPercent = 0;

namespace {

constexpr int ExtendedBits = 64;  // mantissa of the x87 extended format
constexpr int Real48Bits = 40;    // mantissa of the 6-byte real, leading bit included

enum class Rounding { HalfEven, HalfAway };

// An exact positive value (hi:lo) * 2^exp, hi's top bit set; sticky: nonzero bits below lo.
struct Exact {
  uint64_t Hi;
  uint64_t Lo;
  int Exp;
  bool Sticky;
};

// A rounded positive value mant * 2^exp, mant's top bit set.
struct Rounded {
  uint64_t Mant;
  int Exp;
};

// done / total for 0 < n, 0 < d < 2^32, as 128 quotient bits and a sticky bit.
Exact Quotient(uint64_t n, uint64_t d) {
  int k = 0;  // 2^k <= n / d < 2^(k + 1)
  while (n >= 2 * d) {
    d <<= 1;
    ++k;
  }
  while (n < d) {
    n <<= 1;
    --k;
  }
  Exact q{0, 0, k - 127, false};
  for (int i = 0; i < 128; ++i) {
    const uint64_t bit = n >= d ? 1 : 0;
    if (bit) n -= d;
    n <<= 1;
    q.Hi = q.Hi << 1 | q.Lo >> 63;
    q.Lo = q.Lo << 1 | bit;
  }
  q.Sticky = n != 0;
  return q;
}

// x to a mantissa of bits (1 .. 64) bits.
Rounded RoundTo(const Exact& x, int bits, Rounding mode) {
  const int drop = 64 - bits;  // bits of hi below the kept ones
  uint64_t kept;
  bool roundBit;
  bool rest;
  if (drop == 0) {
    kept = x.Hi;
    roundBit = (x.Lo >> 63) != 0;
    rest = (x.Lo << 1) != 0 || x.Sticky;
  } else {
    kept = x.Hi >> drop;
    roundBit = ((x.Hi >> (drop - 1)) & 1) != 0;
    rest = (x.Hi & ((uint64_t{1} << (drop - 1)) - 1)) != 0 || x.Lo != 0 || x.Sticky;
  }
  const bool up = mode == Rounding::HalfAway ? roundBit : roundBit && (rest || (kept & 1) != 0);
  int exp = x.Exp + 128 - bits;  // weight of kept's lowest bit
  if (up) {
    ++kept;
    if (kept == 0 || (bits < 64 && kept == uint64_t{1} << bits)) {  // carried out: 1.000...
      kept = uint64_t{1} << (bits - 1);
      ++exp;
    }
  }
  return {kept << drop, exp - drop};
}

Exact Widen(Rounded r) { return {r.Mant, 0, r.Exp - 64, false}; }

// r * m exactly, for 0 < m < 2^32.
Exact Multiply(Rounded r, uint64_t m) {
  const uint64_t low = (r.Mant & 0xFFFFFFFFu) * m;
  const uint64_t high = (r.Mant >> 32) * m;
  uint64_t lo = low + (high << 32);
  uint64_t hi = (high >> 32) + (lo < low ? 1 : 0);
  int exp = r.Exp;
  while ((hi >> 63) == 0) {  // normalise: at least 32 shifts, as hi < 2^32
    hi = hi << 1 | lo >> 63;
    lo <<= 1;
    --exp;
  }
  return {hi, lo, exp, false};
}

// To the nearest integer, halves to even; values here stay far below 2^62.
int64_t RoundToInteger(Rounded r) {
  if (r.Exp >= 0) return static_cast<int64_t>(r.Mant << r.Exp);
  const int shift = -r.Exp;
  if (shift > 64) return 0;  // below one half
  const uint64_t whole = shift == 64 ? 0 : r.Mant >> shift;
  const uint64_t fraction = shift == 64 ? r.Mant : r.Mant & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  const bool up = fraction > half || (fraction == half && (whole & 1) != 0);
  return static_cast<int64_t>(whole + (up ? 1 : 0));
}

uint64_t Magnitude(int32_t v) { return v < 0 ? uint64_t{0} - static_cast<int64_t>(v) : v; }

}  // namespace

int32_t MeterFilledWidth(int32_t done, int32_t total, int32_t width) {
  if (total <= 0) return width;
  if (done == 0 || width == 0) return 0;
  const Rounded ratio = RoundTo(Quotient(Magnitude(done), Magnitude(total)), ExtendedBits,
                                Rounding::HalfEven);
  const Rounded q = RoundTo(Widen(ratio), Real48Bits, Rounding::HalfAway);
  const Rounded product = RoundTo(Multiply(q, Magnitude(width)), ExtendedBits,
                                  Rounding::HalfEven);
  const Rounded filled = RoundTo(Widen(product), Real48Bits, Rounding::HalfAway);
  const int64_t pixels = RoundToInteger(filled);
  return static_cast<int32_t>((done < 0) != (width < 0) ? -pixels : pixels);
}

int32_t MeterPercent(int32_t done, int32_t total) {
  if (total <= 0) return 100;
  if (done == 0) return 0;
  const Rounded ratio = RoundTo(Quotient(Magnitude(done), Magnitude(total)), ExtendedBits,
                                Rounding::HalfEven);
  const Rounded percent = RoundTo(Multiply(ratio, 100), ExtendedBits, Rounding::HalfEven);
  const int64_t p = RoundToInteger(percent);
  return static_cast<int32_t>(done < 0 ? -p : p);
}

bool MeterShouldPaint(MeterRule rule, int32_t percent, int32_t lastDrawnPercent) {
  switch (rule) {
    case MeterRule::Always:
      return true;
    case MeterRule::WhenChanged:
      return percent != lastDrawnPercent;
    case MeterRule::WhenChangedUpTo100:
      return percent != lastDrawnPercent && percent <= 100;
  }
  return false;
}

std::string MeterText(int32_t percent) { return std::to_string(percent) + "%"; }

MeterGeometry MeterLayout(ScreenRect frame, ScreenRect dialog, int32_t cxBorder,
                          int32_t cyBorder, int32_t caption) {
  MeterGeometry g{};
  g.Left = frame.Left - dialog.Left - cxBorder;
  g.Top = frame.Top - dialog.Top - caption - cyBorder;
  g.Right = frame.Right - dialog.Left - cxBorder - 4;
  g.Bottom = frame.Bottom - dialog.Top - caption - cyBorder - 4;
  g.TextX = (g.Right - g.Left) / 2 + g.Left - 10;
  g.TextY = (g.Bottom - g.Top) / 2 + g.Top - 8;
  g.Width = g.Right - g.Left + 1;
  return g;
}
