// Blanking the built-in product's words in a packed program.
#include "built_in_product.h"

#include <algorithm>

#include "media/trailer_pure.h"
#include "run/profile.h"

namespace {

// Folds only ASCII a to z, so accented code page 1252 letters must match in the same case.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// An empty part never matches, so an empty name, company or program stem names nothing.
bool ContainsIgnoringCase(const std::string& text, const std::string& part) {
  return !part.empty() &&
         std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
           return Upper(a) == Upper(b);
         }) != text.end();
}

// Each place in bytes[0, end) where pattern stands, whole: followed by terminator, and, where
// before is not empty, preceded by it (or at the start).
template <typename Blank>
void BlankWhole(std::vector<uint8_t>* bytes, size_t end, const std::vector<uint8_t>& pattern,
                const std::vector<uint8_t>& terminator, const std::vector<uint8_t>& before,
                Blank blank) {
  // Each search resumes one byte past the previous hit, so overlapping hits are all tried, and
  // each runs after earlier blanks changed the bytes. The terminator must fit before end and
  // match. before is checked only when it is not empty, and a hit at offset 0 needs none. For
  // pattern AB with terminator and before both a zero byte, the bytes 0 A B 0 are blanked at
  // offset 1, while X A B 0 is left.
  const auto last = bytes->begin() + static_cast<std::ptrdiff_t>(end);
  for (auto at = std::search(bytes->begin(), last, pattern.begin(), pattern.end()); at != last;
       at = std::search(at + 1, last, pattern.begin(), pattern.end())) {
    const size_t offset = static_cast<size_t>(at - bytes->begin());
    const size_t after = offset + pattern.size();
    if (after + terminator.size() > end ||
        !std::equal(terminator.begin(), terminator.end(), bytes->begin() + static_cast<std::ptrdiff_t>(after)))
      continue;
    if (!before.empty() && offset != 0 &&
        (offset < before.size() ||
         !std::equal(before.begin(), before.end(),
                     bytes->begin() + static_cast<std::ptrdiff_t>(offset - before.size()))))
      continue;
    blank(offset, pattern.size());
  }
}

}  // namespace

bool NamesBuiltInProduct(const std::string& text) {
  // Drops everything from the last dot. With no dot, rfind gives npos and the whole name is kept.
  const std::string program = MainProgramFile.substr(0, MainProgramFile.rfind('.'));
  return ContainsIgnoringCase(text, ProductName) || ContainsIgnoringCase(text, CompanyName) ||
         ContainsIgnoringCase(text, program);
}

void BlankBuiltInWords(std::vector<uint8_t>* program, size_t imageBytes,
                       const std::vector<std::string>& words) {
  // Clamped so that an imageBytes past the vector's size cannot send the search off its end.
  const size_t end = std::min(imageBytes, program->size());
  for (const std::string& text : words) {
    if (text.empty() || !NamesBuiltInProduct(text)) continue;
    const std::vector<uint8_t> narrow(text.begin(), text.end());
    // Narrow copies need a zero byte on both sides, so a word inside a longer string is left
    // alone.
    BlankWhole(program, end, narrow, {0}, {0}, [&](size_t at, size_t count) {
      std::fill_n(program->begin() + static_cast<std::ptrdiff_t>(at), count, 0);
    });
    // Each character is mapped through code page 1252 to Unicode and stored as two little-endian
    // bytes, keeping only the low 16 bits.
    std::vector<uint8_t> wide;
    for (char c : text) {
      const char32_t unicode = Cp1252ToUnicode(static_cast<uint8_t>(c));
      wide.push_back(static_cast<uint8_t>(unicode));
      wide.push_back(static_cast<uint8_t>(unicode >> 8));
    }
    // Wide copies need only the zero character after them. Each character becomes a space and a
    // zero byte, so the string keeps its length.
    BlankWhole(program, end, wide, {0, 0}, {}, [&](size_t at, size_t count) {
      if (at % 2 != 0) return;  // UTF-16 in a template starts on a whole character
      for (size_t i = 0; i < count; i += 2) {
        (*program)[at + i] = ' ';
        (*program)[at + i + 1] = 0;
      }
    });
  }
}
