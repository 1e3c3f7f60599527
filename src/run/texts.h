// The words a user reads that a product file may replace: every message, log line and label
// that has no variable of its own in the profile. Each has a ProductValue, named in
// run/setup_texts.def (setup.exe's) or run/uninstaller_texts.def (the uninstaller's) with its
// built-in words; the product record's [Texts] give other words for any of them.
//
// A text's %1 to %4 stand for the values the program puts in where it shows it (a path, a
// name, a number); every other character is itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "run/product_record.h"

// The most characters a text may have where it shows, from the dialogs' sizes in dialog units
// and the backdrop's fonts: a caption or a one-line label some 60, a button some 20, a dialog's
// words or a line of the log some 250, a message box's text some 1000.
constexpr size_t CaptionLimit = 60;
constexpr size_t ButtonLimit = 20;
constexpr size_t WordsLimit = 250;
constexpr size_t MessageLimit = 1000;

// The record's words for text, or the built-in ones.
const char* TextOf(ProductValue text);

// TextOf(text) with %1 to %4 replaced by the values given; a placeholder whose value is
// nullptr stays as it is.
std::string Words(ProductValue text, const char* v1 = nullptr, const char* v2 = nullptr,
                  const char* v3 = nullptr, const char* v4 = nullptr);

// The words pattern with its placeholders filled: Words' arithmetic, on any pattern.
std::string FillPlaceholders(const char* pattern, const char* const values[4]);

// A number in decimal digits, without a heap: Decimal(n).Digits lives to the end of the
// full expression that holds it, long enough to be one of Words' values.
struct DecimalDigits {
  char Digits[21];
};
DecimalDigits Decimal(int64_t number);

// The built-in words of text; each program that shows texts has its own table (setup.exe's in
// run/setup_texts.cpp), so that none carries another's words. "" for a text it does not show.
const char* BuiltInText(ProductValue text);

// The highest placeholder in pattern, 0 to 4: how many values its text is given.
int PlaceholderCount(const char* pattern);
