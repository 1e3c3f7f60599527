/*
 * Paints the progress bar straight onto a work dialog's client device context. MeterSetUp takes
 * the context, works out where the bar lies, and creates the pens, brushes and font. MeterUpdate
 * paints the red part, the white rest and the percentage. MeterTearDown selects the context's
 * original objects back, deletes the meter's own and releases the context. All three share
 * TheMeter, so calls go set-up, updates, tear-down; while TheMeter.Dialog is null, updates and
 * tear-down do nothing.
 */
#include "ui/meter.h"

#include "ui/conventions.h"

namespace {

constexpr int FrameControl = 101;
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);

// The one meter: set up by a work dialog, updated by its work, torn down at the end.
struct Meter {
  HWND Dialog;     // the stage dialog whose client DC this is
  HDC Dc;
  MeterGeometry At;
  HPEN RedPen, WhitePen;
  HBRUSH RedBrush, WhiteBrush;
  HFONT Font;
  HGDIOBJ PreviousPen, PreviousBrush, PreviousFont;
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
  m.Dialog = dialog;
  m.Dc = GetDC(dialog);
  // Both rectangles are read before CentreOnScreen moves the dialog.
  m.At = MeterLayout(ScreenRectOf(GetDlgItem(dialog, FrameControl)), ScreenRectOf(dialog),
                     GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER),
                     GetSystemMetrics(SM_CYCAPTION));
  m.RedPen = CreatePen(PS_SOLID, 1, Red);
  m.WhitePen = CreatePen(PS_SOLID, 1, White);
  m.PreviousPen = SelectObject(m.Dc, m.RedPen);
  m.RedBrush = CreateSolidBrush(Red);
  m.WhiteBrush = CreateSolidBrush(White);
  m.PreviousBrush = SelectObject(m.Dc, m.RedBrush);
  CentreOnScreen(dialog);
  ContinueFlag = 1;
  // Transparent, so the percentage is drawn over the red and white paint without erasing the
  // pixels behind it.
  SetBkMode(m.Dc, TRANSPARENT);
  // Height 16 in logical units; every other field zero takes the default.
  m.Font = CreateFontA(16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  m.PreviousFont = SelectObject(m.Dc, m.Font);
  SetTextColor(m.Dc, RGB(0, 0, 0));
}

void MeterUpdate(int32_t done, int32_t total, MeterRule rule) {
  Meter& m = TheMeter;
  if (m.Dialog == nullptr) return;  // work without a window (/VERYSILENT)
  // edge is the first column of the white part: Left 10, Width 200 and done 50 of 100 give 100
  // filled pixels, so edge is 110.
  const int32_t edge = m.At.Left + MeterFilledWidth(done, total, m.At.Width);
  const int32_t percent = MeterPercent(done, total);
  // When no paint is needed, nothing changes: the bar and the text stay as last painted, and
  // LastDrawnPercent keeps its value.
  if (!MeterShouldPaint(rule, percent, LastDrawnPercent)) return;
  SelectObject(m.Dc, m.RedBrush);
  SelectObject(m.Dc, m.RedPen);
  // Rectangle outlines with the selected pen and fills with the selected brush, so both are
  // switched together for each part.
  Rectangle(m.Dc, m.At.Left, m.At.Top, edge, m.At.Bottom);
  LastDrawnPercent = percent;
  SelectObject(m.Dc, m.WhiteBrush);
  SelectObject(m.Dc, m.WhitePen);
  Rectangle(m.Dc, edge, m.At.Top, m.At.Right, m.At.Bottom);
  const std::string text = MeterText(percent);
  TextOutA(m.Dc, m.At.TextX, m.At.TextY, text.c_str(), static_cast<int>(text.size()));
}

void MeterTearDown() {
  Meter& m = TheMeter;
  if (m.Dialog == nullptr) return;
  // The context's own objects go back in before DeleteObject, because a pen, brush or font still
  // selected into a context is not deleted.
  SelectObject(m.Dc, m.PreviousFont);
  DeleteObject(m.Font);
  SelectObject(m.Dc, m.PreviousPen);
  SelectObject(m.Dc, m.PreviousBrush);
  DeleteObject(m.RedPen);
  DeleteObject(m.WhitePen);
  DeleteObject(m.RedBrush);
  DeleteObject(m.WhiteBrush);
  ReleaseDC(m.Dialog, m.Dc);
  // Back to all zero, so later MeterUpdate and MeterTearDown calls do nothing until the next
  // set-up.
  TheMeter = Meter{};
}
