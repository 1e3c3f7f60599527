// The words of run/texts.h: placeholders filled, numbers written without a heap, a record's
// words in place of the built-in ones.
#include "run/texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "run/profile.h"

namespace {

struct FillCase {
  const char* Label;
  const char* Pattern;
  // Up to four values, for %1 to %4; a null leaves its placeholder in the text.
  const char* Values[4];
  const char* Expected;
  int Count;  // PlaceholderCount(Pattern)
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.Label; }

// The rows show the rules. Only %1 to %4 are placeholders, one digit each, so %10 is %1 then 0. %%
// is no escape, so %%1 keeps one % and fills %1. A filled value is not scanned again.
// PlaceholderCount is the highest index used, not the number of distinct ones, so '%3 only' counts
// 3.
TEST(Texts, FillPlaceholdersAndCountThem) {
  const FillCase cases[] = {
      {"no placeholder", "Plain words.", {"a", "b", "c", "d"}, "Plain words.", 0},
      {"empty", "", {"a", nullptr, nullptr, nullptr}, "", 0},
      {"all four, in any order", "%4-%3-%2-%1", {"a", "b", "c", "d"}, "d-c-b-a", 4},
      {"one used twice", "%1 and %1", {"x", nullptr, nullptr, nullptr}, "x and x", 1},
      {"a gap: the highest counts", "%3 only", {"a", "b", "c", nullptr}, "c only", 3},
      {"a missing value keeps its placeholder", "%1 of %2", {"3", nullptr, nullptr, nullptr},
       "3 of %2", 2},
      {"an empty value", "[%1]", {"", nullptr, nullptr, nullptr}, "[]", 1},
      {"%5 is itself", "%1 %5", {"a", "b", "c", "d"}, "a %5", 1},
      {"%0 is itself", "%0%1", {"a", nullptr, nullptr, nullptr}, "%0a", 1},
      {"a lone %", "100 % sure", {"a", nullptr, nullptr, nullptr}, "100 % sure", 0},
      {"%% before a placeholder", "%%1", {"a", nullptr, nullptr, nullptr}, "%a", 1},
      {"%% alone", "50%%", {"a", nullptr, nullptr, nullptr}, "50%%", 0},
      {"a trailing %", "done %", {"a", nullptr, nullptr, nullptr}, "done %", 0},
      {"%1 followed by a digit", "%10", {"a", nullptr, nullptr, nullptr}, "a0", 1},
      {"a value holding a placeholder is not filled again", "%1 %2", {"%2", "b", nullptr, nullptr},
       "%2 b", 2},
      {"a line break", "%1:\r\n%2", {"a", "b", nullptr, nullptr}, "a:\r\nb", 2},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c));
    EXPECT_EQ(FillPlaceholders(c.Pattern, c.Values), c.Expected);
    EXPECT_EQ(PlaceholderCount(c.Pattern), c.Count);
  }
}

// The extremes are included because INT64_MIN has no positive counterpart in int64_t.
TEST(Texts, DecimalWritesEveryNumber) {
  const struct {
    int64_t Number;
    const char* Digits;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {1440000, "1440000"},
      {-4096, "-4096"},
      {INT64_MAX, "9223372036854775807"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Digits);
    EXPECT_STREQ(Decimal(c.Number).Digits, c.Digits);
  }
}

// Words takes the record's words where the record gives them, the built-in ones elsewhere.
TEST(Texts, WordsFillTheRecordsWordsOrTheBuiltInOnes) {
  // The test sets the shared ProductTexts entry for this value and clears it again, because TextOf
  // returns the built-in words only while that entry is empty.
  const ProductValue text = static_cast<ProductValue>(FirstCatalogText);
  const std::string builtIn = BuiltInText(text);
  ASSERT_FALSE(builtIn.empty());
  const char* const values[4] = {"one", "two", "three", "four"};
  EXPECT_EQ(Words(text, values[0], values[1], values[2], values[3]),
            FillPlaceholders(builtIn.c_str(), values));
  EXPECT_STREQ(TextOf(text), builtIn.c_str());

  ProductTexts[text] = "Given: %2/%1 (%3%)";
  EXPECT_EQ(Words(text, "a", "b", Decimal(42).Digits), "Given: b/a (42%)");
  // With only the first value given, %2 and %3 stay as written, and the lone % after %3 is kept.
  EXPECT_EQ(Words(text, "a"), "Given: %2/a (%3%)");
  EXPECT_STREQ(TextOf(text), "Given: %2/%1 (%3%)");
  ProductTexts[text].clear();
  EXPECT_STREQ(TextOf(text), builtIn.c_str());
  // A value no program of this one's shows has no built-in words.
  EXPECT_STREQ(BuiltInText(PvName), "");
  EXPECT_STREQ(BuiltInText(ProductValueEnd), "");
}

}  // namespace
