// The progress meter painted on a real "IProgress" dialog, read back from a screen capture.
#include <gtest/gtest.h>

#include <cstdio>

#include "driver/screens_helpers.h"
#include "driver/system_helpers.h"
#include "run/profile.h"
#include "run/state.h"
#include "ui/conventions.h"
#include "ui/meter.h"

namespace {

constexpr UINT PaintNow = StartWorkMessage;  // from the test thread: paint done of total
constexpr UINT Finish = StartWorkMessage + 1;
constexpr uint32_t Red = 0xFF0000, White = 0xFFFFFF, Black = 0x000000;

// What the dialog thread records for the test thread.
struct Probe {
  int32_t Done = 0, Total = 1;
  MeterRule Rule = MeterRule::Always;
  DWORD GdiBefore = 0, GdiSetUp = 0, GdiAfter = 0;
  int32_t FlagAfterSetUp = -1;
} probe;

// A work dialog reduced to the meter: set-up on opening, updates on request, tear-down at the
// end, as the two work stages call them.
INT_PTR CALLBACK MeterDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      probe.GdiBefore = GdiObjectCount();
      ContinueFlag = 0;
      MeterSetUp(dialog);
      probe.FlagAfterSetUp = ContinueFlag;
      probe.GdiSetUp = GdiObjectCount();
      return 0;
    case PaintNow:
      UpdateWindow(dialog);  // the frame first, as the work's draining would have done
      MeterUpdate(probe.Done, probe.Total, probe.Rule);
      return 1;
    case Finish:
      MeterTearDown();
      probe.GdiAfter = GdiObjectCount();
      EndDialog(dialog, ContinueFlag);
      return 1;
    default:
      return 0;
  }
}

void Paint(HWND dialog, int32_t done, int32_t total, MeterRule rule) {
  probe.Done = done;
  probe.Total = total;
  probe.Rule = rule;
  SendMessageA(dialog, PaintNow, 0, 0);
}

TEST(Meter, HalfWayIsRedLeftOfTheEdgeAndWhiteRightOfItWithTheNumber) {
  ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  LastDrawnPercent = 0;
  Bar bar{};
  Screenshot shot;
  bool seen = false;
  const INT_PTR result = RunDrivenDialog("IProgress", MeterDialogProc, "Progress", [&](HWND dialog) {
    bar = BarOf(dialog);
    Paint(dialog, 1701000, ExpectedArchiveSize, MeterRule::Always);
    const int edge = bar.At.Left + MeterFilledWidth(1701000, ExpectedArchiveSize, bar.At.Width);
    shot = CaptureWhen([&](const Screenshot& s) {
      const int x = bar.Origin.x + edge, y = bar.Origin.y + bar.At.Top;
      return s.At(x - 1, y) == Red && s.At(x, y) == White;
    });
    SendMessageA(dialog, Finish, 0, 0);
  }, &seen);
  ASSERT_TRUE(seen);
  KeepScreenshot(shot, "meter_50");
  EXPECT_EQ(result, 1) << "ContinueFlag set to 1 by the set-up";
  EXPECT_EQ(probe.FlagAfterSetUp, 1);
  EXPECT_EQ(LastDrawnPercent, 50);

  const int ink = ExpectBarPicture(shot, bar, 1701000, ExpectedArchiveSize,
                                   [](uint32_t pixel) { return pixel == Black; });
  EXPECT_GT(ink, 20) << "the percentage text";
  const MeterGeometry& g = bar.At;
  EXPECT_NE(shot.At(bar.Origin.x + g.Right, bar.Origin.y + g.Top + 2), White)
      << "the white part stops before Right";

  if (probe.GdiBefore == 0) {
    std::printf("note: GetGuiResources gives no GDI count here; object balance not checked\n");
  } else {
    EXPECT_GT(probe.GdiSetUp, probe.GdiBefore) << "the count sees the meter's objects";
    EXPECT_EQ(probe.GdiAfter, probe.GdiBefore) << "every object released at tear-down";
  }
}

TEST(Meter, UpTo100RuleLeavesTheLastPaintedNumber) {
  ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  LastDrawnPercent = 0;
  Bar bar{};
  Screenshot full, past;
  RunDrivenDialog("IProgress", MeterDialogProc, "Progress", [&](HWND dialog) {
    bar = BarOf(dialog);
    Paint(dialog, ExpectedArchiveSize, ExpectedArchiveSize, MeterRule::WhenChangedUpTo100);
    full = CaptureWhen([&](const Screenshot& s) {
      return s.At(bar.Origin.x + bar.At.Right - 1, bar.Origin.y + bar.At.Top) == Red;
    });
    Paint(dialog, ExpectedArchiveSize + 200000, ExpectedArchiveSize,
          MeterRule::WhenChangedUpTo100);
    past = CaptureScreen();
    SendMessageA(dialog, Finish, 0, 0);
  }, nullptr);
  EXPECT_EQ(LastDrawnPercent, 100);
  const MeterGeometry& g = bar.At;
  for (int y = g.Top; y < g.Bottom; ++y) {
    for (int x = g.Left; x <= g.Right; ++x) {
      const int sx = bar.Origin.x + x, sy = bar.Origin.y + y;
      ASSERT_EQ(past.At(sx, sy), full.At(sx, sy)) << "nothing painted past 100%";
    }
  }
  // Red up to Right; the white rectangle, given from Right + 1 to Right, is normalised by GDI
  // and covers the column at Right itself.
  EXPECT_EQ(full.At(bar.Origin.x + g.Right - 1, bar.Origin.y + g.Top), Red) << "full bar";
}

}  // namespace
