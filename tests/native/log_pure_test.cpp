#include "system/log_pure.h"

#include <gtest/gtest.h>

TEST(LogLineText, PutsTheZeroPaddedLocalTimeBeforeTheTextAndEndsWithCrLf) {
  EXPECT_EQ("2026-01-02 03:04:05  Copying disk 1\r\n",
            LogLineText({2026, 1, 2, 3, 4, 5}, "Copying disk 1"));
  EXPECT_EQ("1999-12-31 23:59:59  \r\n", LogLineText({1999, 12, 31, 23, 59, 59}, ""));
}

TEST(WindowsErrorText, NamesTheCodeInDecimal) {
  EXPECT_EQ(" (Windows error 112)", WindowsErrorText(112));
  EXPECT_EQ(" (Windows error 4294967295)", WindowsErrorText(0xFFFFFFFFu));
}
