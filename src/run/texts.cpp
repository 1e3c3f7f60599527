/*
 * Looks up a text's words, taking the product record's where given and the built-in ones
 * otherwise, and fills its %1 to %4 placeholders; Decimal gives numbers as digits for those values
 * without a heap.
 */
#include "run/texts.h"

#include "run/profile.h"

const char* TextOf(ProductValue text) {
  const std::string& given = ProductTexts[text];
  return given.empty() ? BuiltInText(text) : given.c_str();
}

std::string FillPlaceholders(const char* pattern, const char* const values[4]) {
  std::string words;
  for (const char* at = pattern; *at != '\0'; ++at) {
    // A next character of '\0' or anything below '1' wraps to a large unsigned value and fails
    // slot < 4, so a trailing "%" or "%x" stays as written; "%2" gives slot 1.
    const unsigned slot = static_cast<unsigned char>(at[1]) - '1';
    if (*at == '%' && slot < 4 && values[slot] != nullptr) {
      words += values[slot];
      ++at;
    } else {
      words += *at;
    }
  }
  return words;
}

std::string Words(ProductValue text, const char* v1, const char* v2, const char* v3,
                  const char* v4) {
  const char* const values[4] = {v1, v2, v3, v4};
  return FillPlaceholders(TextOf(text), values);
}

DecimalDigits Decimal(int64_t number) {
  DecimalDigits text;
  char* at = text.Digits + sizeof text.Digits - 1;
  *at = '\0';
  // Negating through uint64_t keeps the magnitude of the lowest int64_t, which negating as int64_t
  // would overflow.
  uint64_t rest = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (number < 0) *--at = '-';
  // Moved to the front, so that Digits is the number.
  char* to = text.Digits;
  while ((*to++ = *at++) != '\0') {
  }
  return text;
}

int PlaceholderCount(const char* pattern) {
  int highest = 0;
  for (const char* at = pattern; *at != '\0'; ++at)
    if (at[0] == '%' && at[1] >= '1' && at[1] <= '4' && at[1] - '0' > highest) highest = at[1] - '0';
  return highest;
}
