// The progress meter's arithmetic, free of GDI so that it is tested natively.
//
// The bar and the number are defined by the arithmetic of the x87 floating-point unit and of
// the 6-byte real ("Real48": a 40-bit mantissa with its leading bit, rounded half away from
// zero on storing). Both are reproduced here with integers only, bit for bit, so the result
// does not hang on the compiler's or the run time's floating-point settings (the i686 and
// x86_64 Windows builds and the native build all agree):
//
//   filled  = RoundHalfEven( Real48( Ext(Real48( Ext(done / total) )) * Width ) )
//   percent = RoundHalfEven( Ext( Ext(done / total) * 100 ) )
//
// Ext() is rounding to a 64-bit mantissa, halves to even. An exact rational
// round(done * 100 / total) would agree with the percentage except where done * 100 / total
// is exactly a half-integer: there the extended quotient's own rounding error decides which
// side the product falls on (17010 of 3402000 gives exactly 0.5 and, here, 0).
#pragma once
#include <cstdint>
#include <string>

enum class MeterRule { Always, WhenChanged, WhenChangedUpTo100 };

// The percentage shown by the last paint; 0 at process start. Process-wide: set-up does not
// reset it, so the unpack stage starts from the copy stage's last value. Written by MeterUpdate.
extern int32_t LastDrawnPercent;

// Pixels of the bar's red part. done and total are byte counts (done >= 0); a total of 0 or
// less counts as finished (full bar) rather than dividing by zero.
int32_t MeterFilledWidth(int32_t done, int32_t total, int32_t width);
// The whole-number percentage, above 100 when done exceeds total; 100 for a total of 0 or less.
int32_t MeterPercent(int32_t done, int32_t total);
// Whether an update with this percentage paints under the rule.
bool MeterShouldPaint(MeterRule rule, int32_t percent, int32_t lastDrawnPercent);
// "57%": the number without filling, then the sign.
std::string MeterText(int32_t percent);

// Where the bar lies in the dialog's client area, from the screen rectangles of the frame
// control and of the dialog (before the dialog is moved) and the border and caption metrics.
struct ScreenRect {
  int32_t Left, Top, Right, Bottom;
};
struct MeterGeometry {
  int32_t Left, Top, Right, Bottom;
  int32_t Width;         // right - left + 1
  int32_t TextX, TextY;  // where the percentage text starts
};
MeterGeometry MeterLayout(ScreenRect frame, ScreenRect dialog, int32_t cxBorder,
                          int32_t cyBorder, int32_t caption);
