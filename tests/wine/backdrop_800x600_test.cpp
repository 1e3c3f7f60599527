// The backdrop on an 800 x 600 screen (rowsPerStep 2, the logo at x 298), from a real capture.
#include <gtest/gtest.h>

#include "driver/screens_helpers.h"
#include "run/state.h"

namespace {

TEST(Backdrop, PaintsGradientTitleAndLogoOn800x600) {
  ASSERT_NE(OpenBackdrop(), nullptr);
  ASSERT_EQ(ScreenWidth, 800) << "run in a session with an 800x600 screen";
  ASSERT_EQ(ScreenHeight, 600);
  const Screenshot shot = CaptureScreen();
  KeepScreenshot(shot, "backdrop_800x600");
  ExpectBackdropPicture(shot);
  CloseBackdrop();
}

}  // namespace
