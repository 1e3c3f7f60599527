/*
 * Colours are handled as a packed value with red in the low byte, green next and blue above it
 * (Split and Join). GradientBands walks the rows once, moving each channel one unit toward the
 * bottom colour after every rowsPerStep rows, and merges neighbouring rows of equal colour into
 * one band. GradientRowColours expands those bands to one colour per row. Luminance weights the
 * channels so that the title shadow contrasts with the title.
 */
#include "ui/backdrop_pure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct Channels {
  int32_t R, G, B;
};

Channels Split(Colour c) {
  return {static_cast<int32_t>(c & 0xFF), static_cast<int32_t>((c >> 8) & 0xFF),
          static_cast<int32_t>((c >> 16) & 0xFF)};
}

Colour Join(Channels c) {
  return static_cast<Colour>(c.R) | static_cast<Colour>(c.G) << 8 |
         static_cast<Colour>(c.B) << 16;
}

// One unit toward the end value; a channel already there stays.
int32_t StepToward(int32_t value, int32_t end) {
  if (value < end) return std::min(255, value + 1);
  if (value > end) return std::max(0, value - 1);
  return value;
}

}  // namespace

std::vector<GradientBand> GradientBands(Colour topColour, Colour bottomColour, int32_t height) {
  std::vector<GradientBand> bands;
  if (height <= 0) return bands;
  Channels current = Split(topColour);
  const Channels end = Split(bottomColour);
  const int32_t maxDiff = std::max({std::abs(current.R - end.R), std::abs(current.B - end.B),
                                    std::abs(current.G - end.G)});
  if (maxDiff == 0) {
    bands.push_back({0, height, topColour});
    return bands;
  }
  // Example: height 768 from (0,0,255) to (255,0,0) gives maxDiff 255 and rowsPerStep 3, so step k
  // covers rows 3k to 3k+2 and rows 765 to 767 hold the bottom colour.
  const int32_t rowsPerStep = height / maxDiff;
  int32_t counter = 0;
  for (int32_t y = 0; y < height; ++y) {
    const Colour colour = Join(current);
    if (!bands.empty() && bands.back().BandColour == colour) {
      bands.back().Bottom = y + 1;
    } else {
      bands.push_back({y, y + 1, colour});
    }
    ++counter;
    if (counter >= rowsPerStep) {
      counter = 0;
      current = {StepToward(current.R, end.R), StepToward(current.G, end.G),
                 StepToward(current.B, end.B)};
    }
  }
  return bands;
}

std::vector<Colour> GradientRowColours(Colour topColour, Colour bottomColour, int32_t height) {
  std::vector<Colour> rows;
  for (const GradientBand& band : GradientBands(topColour, bottomColour, height)) {
    rows.insert(rows.end(), static_cast<size_t>(band.Bottom - band.Top), band.BandColour);
  }
  return rows;
}

int32_t Luminance(Colour colour) {
  const Channels c = Split(colour);
  // The weights add up to 1, so the result stays within 0..255; pure blue gives 28, and so a white
  // shadow.
  return static_cast<int32_t>(std::lround(0.3 * c.R + 0.59 * c.G + 0.11 * c.B));
}

Colour TitleShadowColour(Colour titleColour) {
  return Luminance(titleColour) < 128 ? WhiteColour : BlackColour;
}
