// What the Screens tests share beyond the driver: the backdrop put up as the setup sequence
// does, message pumping for a while, colour conversion, the GDI object count and the check of a
// backdrop capture. Header-only: it calls into hv_win, which comes before the driver library
// on the link line.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "run/profile.h"
#include "run/state.h"
#include "ui/backdrop.h"
#include "ui/backdrop_pure.h"
#include "ui/conventions.h"
#include "ui/meter_pure.h"

// Dispatches this thread's messages for about ms milliseconds.
inline void PumpFor(int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(20);
  }
}

// Reads the screen size into ScreenWidth/ScreenHeight, loads the "logo" bitmap into
// LogoBitmap, registers "HVSetUp" (no brush, cursor or icon) and creates the backdrop over the
// whole screen as BackdropWindow, then lets it paint. The class and bitmap stay registered /
// loaded for the process, as in the installer.
inline HWND OpenBackdrop() {
  ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!LogoBitmap) LogoBitmap = LoadBitmapA(instance, "logo");
  WNDCLASSA wc = {};
  wc.lpfnWndProc = BackdropWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = "HVSetUp";
  RegisterClassA(&wc);  // fails harmlessly when a previous test registered it
  BackdropWindow = CreateWindowExA(0, "HVSetUp", "", WS_POPUP | WS_VISIBLE, 0, 0, ScreenWidth,
                                   ScreenHeight, nullptr, nullptr, instance, nullptr);
  PumpFor(500);
  return BackdropWindow;
}

// Destroys the backdrop and drops the WM_QUIT it posts, so no later modal loop sees it.
inline void CloseBackdrop() {
  DestroyWindow(BackdropWindow);
  BackdropWindow = nullptr;
  PumpMessages();
}

// A COLORREF (0x00BBGGRR) as the capture's pixel (0x00RRGGBB).
inline uint32_t PixelOf(uint32_t colourRef) {
  return (colourRef & 0xFF) << 16 | (colourRef & 0xFF00) | (colourRef >> 16 & 0xFF);
}

// GDI objects of this process; 0 where the system does not count them.
inline DWORD GdiObjectCount() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

// Saves the capture as screens/<name>.bmp of the build for people to look at.
inline void KeepScreenshot(const Screenshot& shot, const std::string& name) {
  const std::string dir = WinePath(HV_BINARY_DIR "/screens");
  CreateDirectoryA(dir.c_str(), nullptr);
  SaveBmp(shot, dir + "\\" + name + ".bmp");
}

// Checks a capture of the backdrop alone against the profile: every row's gradient colour in
// columns where nothing else is drawn (x 5 over the whole height, x ScreenWidth - 5 above the
// copyright line), the yellow title with a black shadow pixel near it, and the logo's light
// grey corners at its place with the gradient just outside them.
inline void ExpectBackdropPicture(const Screenshot& shot) {
  ASSERT_EQ(shot.Width, ScreenWidth);
  ASSERT_EQ(shot.Height, ScreenHeight);
  const std::vector<Colour> rows = GradientRowColours(TopColour, BottomColour, ScreenHeight);
  int wrongRows = 0;
  for (int y = 0; y < ScreenHeight; ++y) {
    const uint32_t want = PixelOf(rows[y]);
    const bool rightClear = y < CopyrightTop(ScreenHeight);
    if (shot.At(5, y) != want || (rightClear && shot.At(ScreenWidth - 5, y) != want)) {
      if (++wrongRows <= 5) {
        ADD_FAILURE() << "row " << y << ": want " << std::hex << want << ", left "
                      << shot.At(5, y) << ", right " << shot.At(ScreenWidth - 5, y);
      }
    }
  }
  EXPECT_EQ(wrongRows, 0);

  const uint32_t title = PixelOf(TitleColour);
  const uint32_t shadow = PixelOf(TitleShadowColour(TitleColour));
  int titlePixels = 0, shadowPixels = 0;
  for (int y = TitleY; y < TitleY + 60; ++y) {
    for (int x = TitleX; x < TitleX + 500; ++x) {
      titlePixels += shot.At(x, y) == title;
      shadowPixels += shot.At(x, y) == shadow;
    }
  }
  EXPECT_GT(titlePixels, 200) << "the title in its colour";
  EXPECT_GT(shadowPixels, 50) << "the shadow beside it";
  EXPECT_EQ(shot.At(ShadowX - 3, ShadowY + 10), PixelOf(rows[ShadowY + 10])) << "left of both";

  const int left = LogoLeft(ScreenWidth), top = LogoTop(ScreenHeight);
  const int right = left + LogoWidth - 1, bottom = top + LogoHeight - 1;
  const uint32_t ground = 0xC0C0C0;
  for (POINT p : {POINT{left, top}, POINT{right, top}, POINT{left, bottom}, POINT{right, bottom}}) {
    EXPECT_EQ(shot.At(p.x, p.y), ground) << "logo corner " << p.x << "," << p.y;
  }
  EXPECT_EQ(shot.At(left - 1, top), PixelOf(rows[top])) << "left of the logo";
  EXPECT_EQ(shot.At(right + 1, bottom), PixelOf(rows[bottom])) << "right of the logo";
  EXPECT_EQ(shot.At(left, top - 1), PixelOf(rows[top - 1])) << "above the logo";
  EXPECT_EQ(shot.At(right, bottom + 1), PixelOf(rows[bottom + 1])) << "below the logo";
}

// Where the meter lies in a work dialog (of any process): laid out from the frame control 101
// and the dialog's rectangle as MeterSetUp does, in client coordinates, with the client area's
// top left on the screen.
struct Bar {
  MeterGeometry At;
  POINT Origin;
};

inline Bar BarOf(HWND dialog) {
  const RECT frame = WindowRect(GetDlgItem(dialog, 101)), outer = WindowRect(dialog);
  Bar bar;
  bar.At = MeterLayout({frame.left, frame.top, frame.right, frame.bottom},
                       {outer.left, outer.top, outer.right, outer.bottom},
                       GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER),
                       GetSystemMetrics(SM_CYCAPTION));
  bar.Origin = {0, 0};
  ClientToScreen(dialog, &bar.Origin);
  return bar;
}

// Checks a capture of the meter's bar with done of total painted: red left of the filled edge,
// white from it on, the edge itself on the top row named on its own. The percentage's place (40
// pixels from its origin, wider than "100%" in 16-pixel Arial) is left out of that; its pixels
// that isInk accepts are counted and the count given.
template <typename InkTest>
int ExpectBarPicture(const Screenshot& shot, const Bar& bar, int32_t done, int32_t total,
                     InkTest isInk) {
  constexpr uint32_t Red = 0xFF0000, White = 0xFFFFFF;
  const MeterGeometry& g = bar.At;
  const int edge = g.Left + MeterFilledWidth(done, total, g.Width);
  auto at = [&](int x, int y) { return shot.At(bar.Origin.x + x, bar.Origin.y + y); };
  const int textEnd = g.TextX + 40;
  int wrong = 0, ink = 0;
  for (int y = g.Top; y < g.Bottom; ++y) {
    for (int x = g.Left; x < g.Right; ++x) {
      if (x >= g.TextX && x < textEnd) {
        ink += isInk(at(x, y));
        continue;
      }
      const uint32_t want = x < edge ? Red : White;
      if (at(x, y) != want && ++wrong <= 5)
        ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << at(x, y) << " not "
                      << want;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(at(edge - 1, g.Top), Red) << "the filled edge, top row";
  EXPECT_EQ(at(edge, g.Top), White);
  return ink;
}
