// The driver's eyes: a screen capture must show what a window really painted, or every
// screenshot check built on it proves nothing.
#include <gtest/gtest.h>

#include "driver/driver.h"

namespace {

// Each WM_PAINT fills the whole client area with RGB(0, 200, 0), whatever part was invalidated,
// and deletes the brush once it has drawn, so repeated paints leave no GDI object behind; every
// other message goes to the default handling.
LRESULT CALLBACK PaintGreen(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
    RECT r;
    GetClientRect(window, &r);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    EndPaint(window, &ps);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(Driver, CaptureShowsWhatAWindowPainted) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PaintGreen;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "HVDriverProbe";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "HVDriverProbe", "probe", WS_POPUP | WS_VISIBLE, 100, 120, 50,
                                40, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  // Pumps messages for about 20 × 25 ms = 500 ms, so that the window has had its WM_PAINT before
  // the screen is captured.
  for (int i = 0; i < 20; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(25);
  }
  Screenshot shot = CaptureScreen();
  ASSERT_GT(shot.Width, 200);
  // The popup spans x 100..149 and y 120..159, so (120, 140) lies inside, (149, 159) is its last
  // pixel and (151, 161) lies just outside; RGB(0, 200, 0) reads back as 0x00C800, with red in the
  // high byte.
  EXPECT_EQ(shot.At(120, 140), 0x00C800u);
  EXPECT_EQ(shot.At(149, 159), 0x00C800u);
  EXPECT_NE(shot.At(151, 161), 0x00C800u);
  DestroyWindow(window);
}

TEST(Driver, WinePathMapsUnixPathsToDriveZ) {
  // A path that starts with a slash goes below Z: with its slashes turned into backslashes; a path
  // that already has a drive letter comes back unchanged.
  EXPECT_EQ(WinePath("/work/x/y.exe"), "Z:\\work\\x\\y.exe");
  EXPECT_EQ(WinePath("C:\\a"), "C:\\a");
}

}  // namespace
