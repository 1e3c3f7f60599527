#include "ui/backdrop_pure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct Channels {
  int32_t r, g, b;
};

Channels Split(Colour c) {
  return {static_cast<int32_t>(c & 0xFF), static_cast<int32_t>((c >> 8) & 0xFF),
          static_cast<int32_t>((c >> 16) & 0xFF)};
}

Colour Join(Channels c) {
  return static_cast<Colour>(c.r) | static_cast<Colour>(c.g) << 8 |
         static_cast<Colour>(c.b) << 16;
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
  const int32_t maxDiff = std::max({std::abs(current.r - end.r), std::abs(current.b - end.b),
                                    std::abs(current.g - end.g)});
  if (maxDiff == 0) {
    bands.push_back({0, height, topColour});
    return bands;
  }
  const int32_t rowsPerStep = height / maxDiff;
  int32_t counter = 0;
  for (int32_t y = 0; y < height; ++y) {
    const Colour colour = Join(current);
    if (!bands.empty() && bands.back().colour == colour) {
      bands.back().bottom = y + 1;
    } else {
      bands.push_back({y, y + 1, colour});
    }
    ++counter;
    if (counter >= rowsPerStep) {
      counter = 0;
      current = {StepToward(current.r, end.r), StepToward(current.g, end.g),
                 StepToward(current.b, end.b)};
    }
  }
  return bands;
}

std::vector<Colour> GradientRowColours(Colour topColour, Colour bottomColour, int32_t height) {
  std::vector<Colour> rows;
  for (const GradientBand& band : GradientBands(topColour, bottomColour, height)) {
    rows.insert(rows.end(), static_cast<size_t>(band.bottom - band.top), band.colour);
  }
  return rows;
}

int32_t Luminance(Colour colour) {
  const Channels c = Split(colour);
  return static_cast<int32_t>(std::lround(0.3 * c.r + 0.59 * c.g + 0.11 * c.b));
}

Colour TitleShadowColour(Colour titleColour) {
  return Luminance(titleColour) < 128 ? WhiteColour : BlackColour;
}
