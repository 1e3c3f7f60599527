// UTF-8 read and written, and code page 1252 to and from it.
#include "text_encoding.h"

#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

#include "media/trailer_pure.h"
#include "system/files_pure.h"

namespace {

// The next character of UTF-8 text from *at on; false at a byte that does not start a valid,
// shortest form sequence.
bool NextUtf8(const std::string& text, size_t* at, char32_t* character) {
  const unsigned char lead = static_cast<unsigned char>(text[*at]);
  // The count of continuation bytes follows from the lead byte: 0xC2–0xDF takes one, 0xE0–0xEF two
  // and 0xF0–0xF4 three. A continuation byte, 0xC0, 0xC1 (which could only start an overlong form)
  // or 0xF5 and above (beyond U+10FFFF) gives -1.
  const int extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
                  : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
  // The sequence's last byte is at *at + extra, so it must lie before the end; *at itself must be
  // inside text.
  if (extra < 0 || *at + extra >= text.size()) return false;
  // The lead keeps 6 - extra payload bits. For example, C3 A9 gives (0xC3 & 0x1F) << 6 | 0x29 =
  // 0xE9.
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[*at + i]);
    if ((next & 0xC0) != 0x80) return false;
    c = c << 6 | (next & 0x3F);
  }
  static const char32_t Least[] = {0, 0x80, 0x800, 0x10000};
  // This rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF and
  // UTF-16 surrogates.
  if (c < Least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  *at += static_cast<size_t>(extra) + 1;
  *character = c;
  return true;
}

#ifndef _WIN32
// Writes at most three bytes, so c must be below 0x10000.
void AppendUtf8(char32_t c, std::string* text) {
  if (c < 0x80) {
    text->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    text->push_back(static_cast<char>(0xC0 | c >> 6));
    text->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    text->push_back(static_cast<char>(0xE0 | c >> 12));
    text->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    text->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}
#endif

// The command line's text as UTF-8.
std::string CommandLineUtf8(const std::string& text) {
#ifdef _WIN32
  // The first call only measures. The text goes from the ANSI code page to UTF-16, and then to
  // UTF-8.
  const int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring utf16(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &utf16[0], wide);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, &utf8[0], bytes, nullptr, nullptr);
  return utf8;
#else
  return text;
#endif
}

}  // namespace

bool SameFileName(const std::string& a, const std::string& b) { return SameEntryName(a, b); }

bool Utf8ToCp1252(const std::string& text, const char* what, std::string* out,
                  std::string* reason) {
  std::string converted;
  for (size_t at = 0; at < text.size();) {
    char32_t c = 0;
    uint8_t byte = 0;
    // On success NextUtf8 moves at past the whole sequence, which is what advances this loop.
    if (!NextUtf8(text, &at, &c)) {
      *reason = std::string(what) + " is not valid UTF-8 text";
      return false;
    }
    if (!UnicodeToCp1252(c, &byte)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      *reason = std::string(what) + " holds a character (" + code +
                ") that Windows code page 1252 cannot hold";
      return false;
    }
    converted.push_back(static_cast<char>(byte));
  }
  *out = converted;
  return true;
}

bool NameToCp1252(const std::string& name, std::string* stored, std::string* reason) {
  return Utf8ToCp1252(CommandLineUtf8(name), "the name", stored, reason);
}

std::string NameForDisplay(const std::string& stored) {
#ifdef _WIN32
  return stored;
#else
  std::string text;
  // Each stored byte is mapped back to its Unicode character and written out as UTF-8.
  for (unsigned char byte : stored) AppendUtf8(Cp1252ToUnicode(byte), &text);
  return text;
#endif
}
