/*
 * Checks the pure text builders of the setup log: a line with its zero-padded local time, the
 * suffix that names a Windows error, and the texts for file events and registry writes.
 */
#include "system/log_pure.h"

#include <gtest/gtest.h>

TEST(LogLineText, PutsTheZeroPaddedLocalTimeBeforeTheTextAndEndsWithCrLf) {
  EXPECT_EQ("2026-01-02 03:04:05  Copying disk 1\r\n",
            LogLineText({2026, 1, 2, 3, 4, 5}, "Copying disk 1"));
  // An empty message still gets the two blanks after the time and the closing CR LF.
  EXPECT_EQ("1999-12-31 23:59:59  \r\n", LogLineText({1999, 12, 31, 23, 59, 59}, ""));
}

TEST(WindowsErrorText, NamesTheCodeInDecimal) {
  EXPECT_EQ(" (Windows error 112)", WindowsErrorText(112));
  EXPECT_EQ(" (Windows error 4294967295)", WindowsErrorText(0xFFFFFFFFu));
}

TEST(LogLineText, KeepsAMessageWithLineBreaksOnOneLine) {
  // Each run of line breaks becomes one blank: the single break after "A:" and the double one
  // before "Next" both turn into one space.
  EXPECT_EQ("2026-01-02 03:04:05  Setup cannot open A: the file is missing. Next\r\n",
            LogLineText({2026, 1, 2, 3, 4, 5},
                        "Setup cannot open A:\r\nthe file is missing.\r\n\r\nNext"));
  // A lone LF and a trailing lone CR each become a blank as well.
  EXPECT_EQ("2026-01-02 03:04:05  a b \r\n", LogLineText({2026, 1, 2, 3, 4, 5}, "a\nb\r"));
}

TEST(FileEventText, GivesTheEventThePathAndTheSizeInBytes) {
  EXPECT_EQ("File written: C:\\APPS\\MG\\Pelworth.Exe (1134000 bytes)",
            FileEventText(PvLogFileWritten, "C:\\APPS\\MG\\Pelworth.Exe", 1134000));
  EXPECT_EQ("Volume copied: A:\\Pelworth.001 (0 bytes)",
            FileEventText(PvLogVolumeCopied, "A:\\Pelworth.001", 0));
  EXPECT_EQ("File written: C:\\big (5000000000 bytes)",
            FileEventText(PvLogFileWritten, "C:\\big", 5000000000u));
}

TEST(RegistryValueText, GivesKeyNameAndData) {
  EXPECT_EQ("Registry value written: HKEY_LOCAL_MACHINE\\Software\\X, NoModify = 1",
            RegistryValueText("HKEY_LOCAL_MACHINE\\Software\\X", "NoModify", "1"));
}
