// Where a window of a given size goes to sit in the middle of the screen. Each size is halved
// on its own with truncating division, so the origin can be one more than
// (screen - window) div 2 (an even screen and an odd window: 1024 and 301 give 362, not 361).
// No clamping: a window larger than the screen gets a negative position.
#pragma once
#include <cstdint>

inline int32_t CentredOrigin(int32_t screenSize, int32_t windowSize) {
  return screenSize / 2 - windowSize / 2;
}
