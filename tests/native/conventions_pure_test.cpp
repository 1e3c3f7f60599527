#include "ui/conventions_pure.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct CentreCase {
  int32_t Screen;
  int32_t Window;
  int32_t Origin;
};
void PrintTo(const CentreCase& c, std::ostream* os) {
  *os << "window " << c.Window << " on screen " << c.Screen;
}

TEST(CentredOrigin, HalvesScreenAndWindowEachOnItsOwn) {
  const CentreCase cases[] = {
      {1024, 301, 362},  // 512 - 150: one right of (1024 - 301) div 2 = 361
      {1024, 300, 362},
      {1023, 301, 361},  // odd and odd: 511 - 150, the same as (1023 - 301) div 2
      {1023, 300, 361},
      {768, 201, 284},   // 384 - 100
      {640, 700, -30},   // larger than the screen: no clamping
  };
  for (const CentreCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(CentredOrigin(c.Screen, c.Window), c.Origin);
  }
}

}  // namespace
