#include "ui/meter.h"

#include "ui/conventions.h"

namespace {

constexpr int FrameControl = 101;
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);

// The one meter: set up by a work dialog, updated by its work, torn down at the end.
struct Meter {
  HWND dialog;     // the stage dialog whose client DC this is
  HDC dc;
  MeterGeometry at;
  HPEN redPen, whitePen;
  HBRUSH redBrush, whiteBrush;
  HFONT font;
  HGDIOBJ previousPen, previousBrush, previousFont;
};
Meter TheMeter{};

ScreenRect ScreenRectOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

void MeterSetUp(HWND dialog) {
  Meter& m = TheMeter;
  m.dialog = dialog;
  m.dc = GetDC(dialog);
  // Both rectangles are read before CentreOnScreen moves the dialog.
  m.at = MeterLayout(ScreenRectOf(GetDlgItem(dialog, FrameControl)), ScreenRectOf(dialog),
                     GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER),
                     GetSystemMetrics(SM_CYCAPTION));
  m.redPen = CreatePen(PS_SOLID, 1, Red);
  m.whitePen = CreatePen(PS_SOLID, 1, White);
  m.previousPen = SelectObject(m.dc, m.redPen);
  m.redBrush = CreateSolidBrush(Red);
  m.whiteBrush = CreateSolidBrush(White);
  m.previousBrush = SelectObject(m.dc, m.redBrush);
  CentreOnScreen(dialog);
  ContinueFlag = 1;
  SetBkMode(m.dc, TRANSPARENT);
  m.font = CreateFontA(16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  m.previousFont = SelectObject(m.dc, m.font);
  SetTextColor(m.dc, RGB(0, 0, 0));
}

void MeterUpdate(int32_t done, int32_t total, MeterRule rule) {
  Meter& m = TheMeter;
  const int32_t edge = m.at.left + MeterFilledWidth(done, total, m.at.width);
  const int32_t percent = MeterPercent(done, total);
  if (!MeterShouldPaint(rule, percent, LastDrawnPercent)) return;
  SelectObject(m.dc, m.redBrush);
  SelectObject(m.dc, m.redPen);
  Rectangle(m.dc, m.at.left, m.at.top, edge, m.at.bottom);
  LastDrawnPercent = percent;
  SelectObject(m.dc, m.whiteBrush);
  SelectObject(m.dc, m.whitePen);
  Rectangle(m.dc, edge, m.at.top, m.at.right, m.at.bottom);
  const std::string text = MeterText(percent);
  TextOutA(m.dc, m.at.textX, m.at.textY, text.c_str(), static_cast<int>(text.size()));
}

void MeterTearDown() {
  Meter& m = TheMeter;
  SelectObject(m.dc, m.previousFont);
  DeleteObject(m.font);
  SelectObject(m.dc, m.previousPen);
  SelectObject(m.dc, m.previousBrush);
  DeleteObject(m.redPen);
  DeleteObject(m.whitePen);
  DeleteObject(m.redBrush);
  DeleteObject(m.whiteBrush);
  ReleaseDC(m.dialog, m.dc);
  TheMeter = Meter{};
}
