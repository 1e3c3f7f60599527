/*
 * Tests the pure backdrop arithmetic: the row colours and solid bands of a vertical gradient, the
 * shadow colour chosen from a title's luminance, and where the logo sits. The worked cases build
 * each expected row independently with StepsDown and compare it with every row GradientRowColours
 * gives.
 */
#include "ui/backdrop_pure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace {

constexpr Colour Blue = 0x00FF0000;

// Blue sits in bits 16 to 23 of a Colour and red in the lowest byte, so BlueLevel(56) is
// 0x00380000.
Colour BlueLevel(int level) { return static_cast<Colour>(level) << 16; }

// Gradients to black on screens of the usual heights: the build-time profile's (blue 255) and
// one whose largest difference is in green, so that the step is green's to set.
struct WorkedCase {
  const char* Label;
  Colour Top;
  int32_t Height;
  int32_t RowsPerStep;  // rows per colour unit
  int32_t FirstBlack;   // first row painted in black
};
void PrintTo(const WorkedCase& c, std::ostream* os) { *os << c.Label; }

// The top colour with every channel moved down by steps units, none below 0.
Colour StepsDown(Colour top, int32_t steps) {
  Colour result = 0;
  for (int shift : {0, 8, 16}) {
    // Each channel is taken out by its shift, lowered and clamped at 0 on its own: 0x0064F028
    // moved down 50 steps gives red 0, green 190, blue 50.
    const int32_t level = std::max<int32_t>(0, static_cast<int32_t>((top >> shift) & 0xFF) - steps);
    result |= static_cast<Colour>(level) << shift;
  }
  return result;
}

class WorkedGradient : public ::testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedGradient, EveryRowHasItsStepColour) {
  const WorkedCase& c = GetParam();
  const std::vector<Colour> rows = GradientRowColours(c.Top, 0, c.Height);
  ASSERT_EQ(rows.size(), static_cast<size_t>(c.Height));
  for (int32_t y = 0; y < c.Height; ++y) {
    SCOPED_TRACE(y);
    // Row y lies y / RowsPerStep units below the top until FirstBlack. For h600, row 509 is 254
    // units down, which leaves blue 1, and row 510 is black.
    EXPECT_EQ(rows[y], y < c.FirstBlack ? StepsDown(c.Top, y / c.RowsPerStep) : 0u);
  }
  // The row just above FirstBlack must still have colour, so FirstBlack is the first black row and
  // not just some black row.
  EXPECT_NE(rows[c.FirstBlack - 1], 0u);
}

// For h768 with blue 255, 768 / 255 gives 3 rows per unit and 255 * 3 = 765 coloured rows. With
// green largest at 240, 240 * 3 = 720.
const WorkedCase WorkedCases[] = {
    {"h480", Blue, 480, 1, 255},
    {"h600", Blue, 600, 2, 510},
    {"h768", Blue, 768, 3, 765},
    // red 40, green 240, blue 100: 768 div 240 gives 3 rows per unit; green arrives last.
    {"green_largest_h768", 0x0064F028, 768, 3, 720},
};
INSTANTIATE_TEST_SUITE_P(ToBlack, WorkedGradient, ::testing::ValuesIn(WorkedCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(Gradient, ScreenLowerThanTheColourDistanceMovesEveryRow) {
  const std::vector<Colour> rows = GradientRowColours(Blue, 0, 200);
  // With 200 rows and a distance of 255, every row moves one unit, and the last row, 199, stays at
  // 255 - 199 = 56 without reaching black.
  for (int32_t y = 0; y < 200; ++y) EXPECT_EQ(rows[y], BlueLevel(255 - y)) << y;
  EXPECT_EQ(rows.back(), BlueLevel(56));
}

TEST(Gradient, EqualColoursAreOneSolidFill) {
  const std::vector<GradientBand> bands = GradientBands(0x00336699, 0x00336699, 768);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].Top, 0);
  EXPECT_EQ(bands[0].Bottom, 768);
  EXPECT_EQ(bands[0].BandColour, 0x00336699u);
}

TEST(Gradient, ChannelsMoveEachOnItsOwnTowardTheirEnd) {
  // red 10 -> 0, green 0 -> 4, blue 200 -> 200; maxDiff 10, rowsPerStep 2.
  const std::vector<Colour> rows = GradientRowColours(0x00C8000A, 0x00C80400, 25);
  auto rgb = [](int r, int g, int b) { return static_cast<Colour>(r | g << 8 | b << 16); };
  EXPECT_EQ(rows[0], rgb(10, 0, 200));
  EXPECT_EQ(rows[1], rgb(10, 0, 200));
  EXPECT_EQ(rows[2], rgb(9, 1, 200));
  EXPECT_EQ(rows[8], rgb(6, 4, 200));   // green has arrived and stays
  EXPECT_EQ(rows[19], rgb(1, 4, 200));
  EXPECT_EQ(rows[20], rgb(0, 4, 200));  // the bottom colour from here on
  EXPECT_EQ(rows[24], rgb(0, 4, 200));
}

TEST(Gradient, BandsCoverTheScreenWithoutGapsAndDifferFromTheirNeighbours) {
  const std::vector<GradientBand> bands = GradientBands(Blue, 0x000000FF, 600);
  ASSERT_FALSE(bands.empty());
  EXPECT_EQ(bands.front().Top, 0);
  EXPECT_EQ(bands.back().Bottom, 600);
  for (size_t i = 1; i < bands.size(); ++i) {
    EXPECT_EQ(bands[i].Top, bands[i - 1].Bottom);
    // Neighbouring bands must differ in colour, so consecutive rows of one colour have to share a
    // single band.
    EXPECT_NE(bands[i].BandColour, bands[i - 1].BandColour);
  }
}

TEST(Gradient, NoRowsGiveNoBands) { EXPECT_TRUE(GradientBands(Blue, 0, 0).empty()); }

struct ShadowCase {
  const char* Label;
  Colour Title;
  int32_t Luminance;
  Colour Shadow;
};
void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.Label; }

TEST(TitleShadow, FollowsTheTitlesLuminance) {
  const ShadowCase cases[] = {
      {"yellow", 0x0000FFFF, 227, BlackColour},
      {"white", 0x00FFFFFF, 255, BlackColour},
      {"black", 0x00000000, 0, WhiteColour},
      {"dark blue", 0x00800000, 14, WhiteColour},
      {"grey 128", 0x00808080, 128, BlackColour},
      {"127.65 rounds to 128", 0x0000A565, 128, BlackColour},  // 0.3*101 + 0.59*165
      {"127.36 rounds to 127", 0x0000A466, 127, WhiteColour},  // 0.3*102 + 0.59*164
  };
  for (const ShadowCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(Luminance(c.Title), c.Luminance);
    EXPECT_EQ(TitleShadowColour(c.Title), c.Shadow);
  }
}

TEST(Placement, LogoCentredAndAboveTheBottomEdge) {
  // 410 is 512 - 102, the same half-width that the 801 case subtracts from 400.
  EXPECT_EQ(LogoLeft(1024), 410);
  EXPECT_EQ(LogoLeft(801), 298);  // 400 - 102: the halving truncates
  EXPECT_EQ(LogoTop(768), 696);
  EXPECT_EQ(LogoTop(600) + LogoHeight, 600 - 6);
}

}  // namespace
