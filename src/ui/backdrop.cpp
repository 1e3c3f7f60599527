#include "ui/backdrop.h"

#include "run/profile.h"
#include "run/state.h"
#include "ui/backdrop_pure.h"

namespace {

void PaintGradient(HDC dc) {
  // Equal rows share one fill; each row still gets exactly its own colour.
  for (const GradientBand& band : GradientBands(TopColour, BottomColour, ScreenHeight)) {
    const RECT rows{0, band.Top, ScreenWidth, band.Bottom};
    // One brush per band, deleted as soon as its rectangle is filled.
    HBRUSH brush = CreateSolidBrush(band.BandColour);
    FillRect(dc, &rows, brush);
    DeleteObject(brush);
  }
}

// Only height, weight, italic and face are chosen; width 0 and the other zero fields leave the
// rest to the font mapper's defaults.
HFONT MakeFont(int32_t height, int32_t weight, DWORD italic, const char* face) {
  return CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, 0, 0, 0, 0, 0, face);
}

void PaintString(HDC dc, int32_t x, int32_t y, const std::string& text) {
  TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void PaintTitle(HDC dc) {
  HFONT font = MakeFont(TitleFontHeight, TitleFontWeight, 1, "Times New Roman");
  HGDIOBJ kept = SelectObject(dc, font);
  // The shadow is drawn first so that the title, drawn next, covers the part the two share.
  SetTextColor(dc, TitleShadowColour(TitleColour));
  PaintString(dc, ShadowX, ShadowY, BackdropTitle);
  SetTextColor(dc, TitleColour);
  PaintString(dc, TitleX, TitleY, BackdropTitle);
  // The previous font goes back into the DC before the new one is deleted, since GDI must not
  // delete a font that is still selected.
  SelectObject(dc, kept);
  DeleteObject(font);
}

void PaintLogo(HDC dc) {
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ kept = SelectObject(memory, LogoBitmap);
  BitBlt(dc, LogoLeft(ScreenWidth), LogoTop(ScreenHeight), LogoWidth, LogoHeight, memory, 0, 0,
         SRCCOPY);
  // The bitmap lives on (it belongs to the sequence); only the memory context goes.
  SelectObject(memory, kept);
  DeleteDC(memory);
}

void PaintCopyright(HDC dc) {
  HFONT font = MakeFont(SmallFontHeight, SmallFontWeight, 0, "Small");
  HGDIOBJ kept = SelectObject(dc, font);
  PaintString(dc, CopyrightLeft(ScreenWidth), CopyrightTop(ScreenHeight), CopyrightLine);
  SelectObject(dc, kept);
  DeleteObject(font);
}

}  // namespace

void PaintBackdrop() {
  HDC dc = GetDC(BackdropWindow);
  PaintGradient(dc);
  // TRANSPARENT keeps each string from filling its character cells over the gradient.
  SetBkMode(dc, TRANSPARENT);
  PaintTitle(dc);  // leaves the text colour at TitleColour for the copyright line
  PaintLogo(dc);
  PaintCopyright(dc);
  ReleaseDC(BackdropWindow, dc);
}

LRESULT CALLBACK BackdropWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
    case WM_CLOSE:
      PostMessageA(window, WM_QUIT, 0, 0);
      break;
    case WM_PAINT:
      PaintBackdrop();
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
