// The backdrop's arithmetic, free of GDI: the rows of the colour gradient, the title's shadow
// colour and where the title, logo and copyright line go.
#pragma once
#include <cstdint>
#include <vector>
#include "run/profile.h"

// Rows top .. bottom - 1 painted in one colour.
struct GradientBand {
  int32_t Top;
  int32_t Bottom;
  Colour BandColour;
};

// The gradient from topColour down a screen of height rows, as runs of equal rows. Row 0 has
// topColour; after every rowsPerStep rows (height div the largest channel difference; 0 acts
// as 1) each channel not yet at bottomColour moves one unit toward it. Equal colours give one
// band over the whole height; a height of 0 or less gives none.
std::vector<GradientBand> GradientBands(Colour topColour, Colour bottomColour, int32_t height);
// The same gradient, one colour per row.
std::vector<Colour> GradientRowColours(Colour topColour, Colour bottomColour, int32_t height);

// 0.3 red + 0.59 green + 0.11 blue, rounded to the nearest integer.
int32_t Luminance(Colour colour);
// White under a title of luminance below 128, black otherwise.
Colour TitleShadowColour(Colour titleColour);

constexpr Colour WhiteColour = 0x00FFFFFF;
constexpr Colour BlackColour = 0x00000000;

// Placement (pixels, window coordinates). The shadow lies 2 right of and 3 below the title.
constexpr int32_t TitleX = 22, TitleY = 25;
constexpr int32_t ShadowX = 24, ShadowY = 28;
constexpr int32_t TitleFontHeight = 44, TitleFontWeight = 900;
constexpr int32_t SmallFontHeight = 12, SmallFontWeight = 900;
constexpr int32_t LogoWidth = 204, LogoHeight = 66;  // pixels of the "logo" bitmap
// Centred horizontally (the halving truncates), lower edge 6 pixels above the screen's bottom.
inline int32_t LogoLeft(int32_t screenWidth) { return screenWidth / 2 - LogoWidth / 2; }
inline int32_t LogoTop(int32_t screenHeight) { return screenHeight - 72; }
inline int32_t CopyrightLeft(int32_t screenWidth) { return screenWidth - 250; }
inline int32_t CopyrightTop(int32_t screenHeight) { return screenHeight - 20; }
