// The backdrop on a 1024 x 768 screen, from a real capture.
#include <gtest/gtest.h>

#include "driver/screens_helpers.h"
#include "run/state.h"
#include "ui/backdrop.h"

namespace {

TEST(Backdrop, PaintsGradientTitleAndLogoOn1024x768) {
  ASSERT_NE(OpenBackdrop(), nullptr);
  ASSERT_EQ(ScreenWidth, 1024);
  ASSERT_EQ(ScreenHeight, 768);
  const Screenshot shot = CaptureScreen();
  KeepScreenshot(shot, "backdrop_1024x768");
  ExpectBackdropPicture(shot);
  CloseBackdrop();
}

TEST(Backdrop, PaintingLeavesNoGdiObjectBehind) {
  ASSERT_NE(OpenBackdrop(), nullptr);
  const DWORD before = GdiObjectCount();
  if (before == 0) {
    CloseBackdrop();  // the next test opens its own
    GTEST_SKIP() << "this system does not count GDI objects";
  }
  for (int i = 0; i < 3; ++i) PaintBackdrop();
  EXPECT_EQ(GdiObjectCount(), before);
  CloseBackdrop();
}

int CountQuits() {
  int quits = 0;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) quits += msg.message == WM_QUIT;
  return quits;
}

TEST(Backdrop, CloseDestroysTheWindowAndLeavesAQuit) {
  HWND backdrop = OpenBackdrop();
  ASSERT_NE(backdrop, nullptr);
  SendMessageA(backdrop, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(backdrop));
  // Two are posted (next test); Wine discards what was posted to a window before it was
  // destroyed, so only the one from WM_DESTROY is sure to be found here.
  EXPECT_GE(CountQuits(), 1);
  BackdropWindow = nullptr;
}

DWORD WINAPI CloseFromAnotherThread(void* window) {
  // DefWindowProc's DestroyWindow is refused on another thread's window, so the window and
  // every message posted to it stay, and each post of the procedure can be counted.
  BackdropWindowProc(static_cast<HWND>(window), WM_CLOSE, 0, 0);
  BackdropWindowProc(static_cast<HWND>(window), WM_DESTROY, 0, 0);
  return 0;
}

TEST(Backdrop, CloseAndDestroyEachPostAQuit) {
  HWND backdrop = OpenBackdrop();
  ASSERT_NE(backdrop, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, CloseFromAnotherThread, backdrop, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  ASSERT_TRUE(IsWindow(backdrop));
  EXPECT_EQ(CountQuits(), 2);
  CloseBackdrop();
}

}  // namespace
