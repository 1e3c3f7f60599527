#include "ui/meter_pure.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>
#include <random>

namespace {

constexpr int32_t Archive = 3402000;  // the copy stage's total

// Expected values come from an independent model with exact fractions, and where it matters
// from the x87 unit itself (the cross-check below).
struct PercentCase {
  const char* Label;
  int32_t Done, Total, Percent;
};
void PrintTo(const PercentCase& c, std::ostream* os) { *os << c.Label; }

TEST(MeterPercent, RoundsTheExtendedQuotientTimes100HalfToEven) {
  const PercentCase cases[] = {
      {"0.5 goes down to even", 17010, Archive, 0},
      {"1.5 goes up to even", 51030, Archive, 2},
      {"all copied", Archive, Archive, 100},
      {"unpack 2048 of 3000", 2048, 3000, 68},
      {"first of three volumes", 1134000, Archive, 33},
      {"second of three volumes", 2268000, Archive, 67},
      {"more than the total", 3538080, Archive, 104},
      {"nothing yet", 0, Archive, 0},
      // Exact halves: the extended quotient's rounding error decides, against the
      // exact rational's halves-to-even.
      {"29.5 lands below the half", 1003590, Archive, 29},
      {"106.5 lands above the half", 3623130, Archive, 107},
      {"105.5 lands below the half", 1055, 1000, 105},
      {"total 0 counts as finished", 0, 0, 100},
  };
  for (const PercentCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(MeterPercent(c.Done, c.Total), c.Percent);
  }
}

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
// Here long double is the x87 extended format with halves-to-even rounding: the integer
// emulation must give what the unit gives, near halves included.
TEST(MeterPercent, AgreesWithTheX87Unit) {
  std::mt19937 random(20231);
  std::uniform_int_distribution<int32_t> totals(1, 0x7FFFFFFF);
  for (int i = 0; i < 200000; ++i) {
    const int32_t total = i % 2 ? totals(random) : static_cast<int32_t>(totals(random) % 5000000 + 1);
    int32_t done;
    if (i % 3 == 0) {  // done * 100 / total close to or exactly a half-integer
      const int64_t half = std::uniform_int_distribution<int64_t>(0, 219)(random);
      done = static_cast<int32_t>(std::min<int64_t>((2 * half + 1) * total / 200, 0x7FFFFFFF));
    } else {
      done = std::uniform_int_distribution<int32_t>(0, total)(random);
    }
    volatile long double quotient = static_cast<long double>(done) / total;
    volatile long double percent = quotient * 100;
    ASSERT_EQ(MeterPercent(done, total), static_cast<int32_t>(std::llrint(percent)))
        << done << " of " << total;
  }
}
#endif

struct WidthCase {
  const char* Label;
  int32_t Done, Total, Width, Filled;
};
void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.Label; }

TEST(MeterFilledWidth, RoundsTheReal48ProductHalfToEven) {
  const WidthCase cases[] = {
      {"all of a 161 bar: edge at Right + 1", Archive, Archive, 161, 161},
      {"0.805 px", 17010, Archive, 161, 1},
      {"a third", 1134000, Archive, 161, 54},
      {"two thirds", 2268000, Archive, 161, 107},
      {"unpack 2048 of 3000", 2048, 3000, 161, 110},
      {"past the end: beyond Right", 3538080, Archive, 161, 167},
      {"nothing yet", 0, Archive, 161, 0},
      // Where the two 6-byte roundings move the product across a half (exact rational: 4, 32, 449).
      {"6-byte real rounds 3.5- down", 8500945, 459051030, 189, 3},
      {"6-byte real rounds 31.5- up", 692634901, 593687058, 27, 31},
      {"6-byte real rounds 449.5- up", 1978684807, 1377816117, 313, 450},
      // 0.725 is stored a little high, and q * 20 then lies exactly half a 6-byte unit above
      // 14.5: rounding that half away from zero keeps it above the half (halves to even would
      // store 14.5 and give 14).
      {"6-byte real's tie above 14.5 rounds away", 725, 1000, 20, 15},
      {"total 0 counts as finished", 5, 0, 161, 161},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(MeterFilledWidth(c.Done, c.Total, c.Width), c.Filled);
  }
}

TEST(MeterFilledWidth, StaysWithinHalfAPixelOfTheExactProduct) {
  std::mt19937 random(7);
  for (int i = 0; i < 100000; ++i) {
    const int32_t total = std::uniform_int_distribution<int32_t>(1, 0x7FFFFFFF)(random);
    const int32_t done = std::uniform_int_distribution<int32_t>(0, total)(random);
    const int32_t width = std::uniform_int_distribution<int32_t>(1, 1000)(random);
    const double exact = static_cast<double>(done) * width / total;
    ASSERT_LE(std::fabs(MeterFilledWidth(done, total, width) - exact), 0.5 + 1e-6)
        << done << " of " << total << " on " << width;
  }
}

struct RuleCase {
  const char* Label;
  MeterRule Rule;
  int32_t Percent, LastDrawn;
  bool Paints;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.Label; }

TEST(MeterShouldPaint, DecidesByTheRule) {
  const RuleCase cases[] = {
      {"Always, unchanged", MeterRule::Always, 40, 40, true},
      {"Always, past 100", MeterRule::Always, 104, 100, true},
      {"WhenChanged, changed", MeterRule::WhenChanged, 41, 40, true},
      {"WhenChanged, equal to the last stage's value", MeterRule::WhenChanged, 100, 100, false},
      {"WhenChanged, going down", MeterRule::WhenChanged, 0, 100, true},
      {"UpTo100, changed", MeterRule::WhenChangedUpTo100, 67, 33, true},
      {"UpTo100, reaching 100", MeterRule::WhenChangedUpTo100, 100, 99, true},
      {"UpTo100, past 100", MeterRule::WhenChangedUpTo100, 101, 100, false},
      {"UpTo100, unchanged", MeterRule::WhenChangedUpTo100, 67, 67, false},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(MeterShouldPaint(c.Rule, c.Percent, c.LastDrawn), c.Paints);
  }
}

TEST(MeterText, NumberWithoutFillingThenPercentSign) {
  EXPECT_EQ(MeterText(0), "0%");
  EXPECT_EQ(MeterText(7), "7%");
  EXPECT_EQ(MeterText(104), "104%");
}

TEST(MeterLayout, BarInsideTheFrameInClientCoordinates) {
  // A dialog at (100, 50), its frame control 30 px in and 60 px down, 246 x 20 px.
  const MeterGeometry g = MeterLayout({130, 110, 376, 130}, {100, 50, 400, 170}, 1, 1, 18);
  EXPECT_EQ(g.Left, 29);     // 130 - 100 - 1
  EXPECT_EQ(g.Top, 41);      // 110 - 50 - 18 - 1
  EXPECT_EQ(g.Right, 271);   // 376 - 100 - 1 - 4
  EXPECT_EQ(g.Bottom, 57);   // 130 - 50 - 18 - 1 - 4
  EXPECT_EQ(g.Width, 243);
  EXPECT_EQ(g.TextX, 140);   // 242 / 2 + 29 - 10
  EXPECT_EQ(g.TextY, 41);    // 16 / 2 + 41 - 8
}

TEST(MeterLayout, RightMinusLeft160GivesWidth161) {
  const MeterGeometry g = MeterLayout({10, 10, 174, 30}, {0, 0, 200, 100}, 1, 1, 0);
  EXPECT_EQ(g.Right - g.Left, 160);
  EXPECT_EQ(g.Width, 161);
  EXPECT_EQ(g.Left + MeterFilledWidth(Archive, Archive, g.Width), g.Right + 1);
}

}  // namespace
