/*
 * Checks the pure parts of an uninstall entry. UninstallEntryValues fills a fixed array of named
 * values from one UninstallEntryFacts, and the tests read the slots by position, so the order of
 * the array is part of what they check. CommandProgramPath and QuotedArgument are each checked
 * against a table of input and output strings. A SCOPED_TRACE on every row makes a failure name
 * its input.
 */
#include "system/uninstall_pure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

UninstallEntryFacts SampleFacts(const std::string& dir, int64_t unpacked) {
  // A backslash is added unless the folder is longer than two characters and already ends in one.
  // So "C:\X" becomes "C:\X\", "C:\" stays as it is, and "D:" becomes "D:\", and the program paths
  // are joined with exactly one separator.
  const std::string base = dir.size() > 2 && dir.back() == '\\' ? dir : dir + "\\";
  // The last fact is 64 'a's, which comes back unchanged as RecordSha256.
  return {"Marrowgate", "1.0", "Halverdane Software Ltd.", dir, base + "Pelworth.Exe",
          base + "UnInstal.Exe", unpacked, std::string(64, 'a')};
}

// One expected slot: Text is compared only for a Text value and Number only for a Number value, so
// the unused field is left as "" or 0.
struct ExpectedValue {
  const char* Name;
  EntryValueKind Kind;
  const char* Text;
  uint32_t Number;
};

TEST(UninstallEntryValues, AreTheCompleteEntryWithTheQuotedPath) {
  UninstallEntryValue values[UninstallEntryValueCount];
  UninstallEntryValues(SampleFacts("C:\\Program Files\\Marrowgate", 3402000), values);
  const EntryValueKind text = EntryValueKind::Text;
  const EntryValueKind number = EntryValueKind::Number;
  const ExpectedValue expected[UninstallEntryValueCount] = {
      {"DisplayName", text, "Marrowgate", 0},
      {"UnInstallString", text, "\"C:\\Program Files\\Marrowgate\\UnInstal.Exe\"", 0},
      {"QuietUninstallString", text, "\"C:\\Program Files\\Marrowgate\\UnInstal.Exe\" /SILENT", 0},
      {"DisplayIcon", text, "C:\\Program Files\\Marrowgate\\Pelworth.Exe", 0},
      {"DisplayVersion", text, "1.0", 0},
      {"Publisher", text, "Halverdane Software Ltd.", 0},
      {"InstallLocation", text, "C:\\Program Files\\Marrowgate", 0},
      {"EstimatedSize", number, "", 3323},  // 3402000 / 1024 = 3322.3, rounded up
      {"NoModify", number, "", 1},
      {"NoRepair", number, "", 1},
      {"RecordSha256", text, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0},
  };
  // The slots are compared index by index, so a value that is right but in the wrong slot fails
  // under that slot's name.
  for (int i = 0; i < UninstallEntryValueCount; ++i) {
    SCOPED_TRACE(expected[i].Name);
    EXPECT_STREQ(values[i].Name, expected[i].Name);
    EXPECT_EQ(values[i].Kind, expected[i].Kind);
    if (expected[i].Kind == text) {
      EXPECT_EQ(values[i].Text, expected[i].Text);
    } else {
      EXPECT_EQ(values[i].Number, expected[i].Number);
    }
  }
}

struct LocationCase {
  const char* Typed;
  const char* Location;
};

// A trailing backslash is dropped from the typed folder, but a bare root like "C:\" keeps its own;
// slot 6 is InstallLocation in the order checked above.
TEST(UninstallEntryValues, InstallLocationDropsATrailingBackslashButNotARoots) {
  const LocationCase cases[] = {
      {"C:\\X\\", "C:\\X"}, {"C:\\X", "C:\\X"}, {"C:\\", "C:\\"}, {"D:", "D:"},
  };
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    UninstallEntryValue values[UninstallEntryValueCount];
    UninstallEntryValues(SampleFacts(c.Typed, 1), values);
    EXPECT_EQ(values[6].Text, c.Location);
  }
}

struct SizeCase {
  int64_t Bytes;
  uint32_t Kilobytes;
};

TEST(UninstallEntryValues, EstimatedSizeIsWholeKilobytesRoundedUp) {
  // Sizes are rounded up: 1025 bytes gives 2, and 2147483647 / 1024 = 2097151.999 gives 2097152;
  // zero bytes stays 0.
  const SizeCase cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {2147483647, 2097152}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.Bytes);
    UninstallEntryValue values[UninstallEntryValueCount];
    UninstallEntryValues(SampleFacts("C:\\X", c.Bytes), values);
    EXPECT_EQ(values[7].Number, c.Kilobytes);
  }
}

struct CommandCase {
  const char* Command;
  const char* Path;
};

// A leading space is skipped and a missing closing quote takes the rest of the text. An unquoted
// path that holds a space still reads whole, while a trailing /SILENT is cut off. A blank command
// gives "".
TEST(CommandProgramPath, ReadsQuotedAndOlderUnquotedEntries) {
  const CommandCase cases[] = {
      {"\"C:\\Program Files\\MG\\UnInstal.Exe\"", "C:\\Program Files\\MG\\UnInstal.Exe"},
      {"\"C:\\Program Files\\MG\\UnInstal.Exe\" /SILENT", "C:\\Program Files\\MG\\UnInstal.Exe"},
      {"  \"C:\\MG\\UnInstal.Exe\"", "C:\\MG\\UnInstal.Exe"},
      {"C:\\Program Files\\MG\\UnInstal.Exe", "C:\\Program Files\\MG\\UnInstal.Exe"},
      {"C:\\MG\\UnInstal.Exe /SILENT", "C:\\MG\\UnInstal.Exe"},
      {"\"C:\\MG\\UnInstal.Exe", "C:\\MG\\UnInstal.Exe"},  // no closing quote
      {"", ""},
      {"   ", ""},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.Command);
    EXPECT_EQ(CommandProgramPath(c.Command), c.Path);
  }
}

// By the C run time's rules 2n backslashes before a quote give n and the quote closes; a
// folder's trailing backslash must not escape it.
TEST(QuotedArgument, KeepsTheClosingQuoteAfterBackslashes) {
  // Only backslashes that come right before the closing quote are doubled: "C:\" becomes "C:\\"
  // inside quotes, but those in "C:\MG" stay single.
  const CommandCase cases[] = {
      {"C:\\MG", "\"C:\\MG\""},
      {"C:\\", "\"C:\\\\\""},
      {"C:\\MG\\\\", "\"C:\\MG\\\\\\\\\""},
      {"C:\\Program Files\\MG", "\"C:\\Program Files\\MG\""},
      {"", "\"\""},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.Command);
    EXPECT_EQ(QuotedArgument(c.Command), c.Path);
  }
}

}  // namespace
