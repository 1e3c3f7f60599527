// Reading the logo's BMP and the icon's ICO, and encoding the logo as BI_RLE4.
#include "images.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "little_endian.h"
#include "ui/backdrop_pure.h"

namespace {

constexpr size_t FileHeaderBytes = 14;     // a BMP file's header, not kept in a packed DIB
constexpr size_t InfoHeaderBytes = 40;     // BITMAPINFOHEADER
constexpr size_t PaletteBytes = 16 * 4;    // 16 RGBQUADs
constexpr uint32_t BiRgb = 0, BiRle4 = 2;
constexpr int32_t IconSide = 32;           // pixels

// The header's checks shared by the logo and the icon's image: a BITMAPINFOHEADER at at, 4 bits
// per pixel, 16 colours, of width x height pixels (the icon's height counts its mask too).
bool CheckInfoHeader(const std::vector<uint8_t>& bytes, size_t at, int32_t width, int32_t height,
                     const char* what, std::string* reason) {
  if (bytes.size() < at + InfoHeaderBytes + PaletteBytes || LoadLittle(bytes, at, 4) != InfoHeaderBytes) {
    *reason = std::string("not a ") + what + " with a plain bitmap header (BITMAPINFOHEADER)";
    return false;
  }
  const int32_t w = static_cast<int32_t>(LoadLittle(bytes, at + 4, 4));
  const int32_t h = static_cast<int32_t>(LoadLittle(bytes, at + 8, 4));
  const uint32_t bits = LoadLittle(bytes, at + 14, 2), colours = LoadLittle(bytes, at + 32, 4);
  if (w != width || h != height) {
    const bool icon = height == 2 * width;
    *reason = std::to_string(w) + " x " + std::to_string(icon ? h / 2 : h) + " pixels, not " +
              std::to_string(width) + " x " + std::to_string(icon ? height / 2 : height) +
              (h < 0 ? " (stored top-down; save it bottom-up)" : "");
    return false;
  }
  const uint32_t planes = LoadLittle(bytes, at + 12, 2);
  if (planes != 1) {
    *reason = std::to_string(planes) + " colour planes, not 1 (the header's biPlanes); it is damaged";
    return false;
  }
  if (bits != 4 || (colours != 0 && colours != 16)) {
    *reason = std::to_string(bits) + " bits per pixel with " + std::to_string(colours) +
              " colours, not 4 bits per pixel (16 colours)";
    return false;
  }
  return true;
}

// Whether a BI_RLE4 stream draws within width x height and ends with its end-of-bitmap mark.
bool Rle4Sound(const uint8_t* bits, size_t size, int32_t width, int32_t height) {
  int64_t x = 0, y = 0;
  for (size_t at = 0; at + 2 <= size;) {
    const uint8_t count = bits[at], code = bits[at + 1];
    at += 2;
    if (count > 0) {
      x += count;
    } else if (code == 0) {
      x = 0;
      ++y;
      continue;
    } else if (code == 1) {
      return true;
    } else if (code == 2) {
      if (at + 2 > size) return false;
      x += bits[at];
      y += bits[at + 1];
      at += 2;
      continue;
    } else {
      const size_t bytes = (code + 1u) / 2;
      at += bytes + (bytes & 1);
      if (at > size) return false;
      x += code;
    }
    if (x > width || y >= height) return false;
  }
  return false;
}

// The logo's pixels, rows of 4 bits bottom up, as BI_RLE4: runs of one colour of at least
// minRun pixels as a count and the colour, the pixels between them in absolute mode (3 to 255
// pixels, padded to 16 bits; shorter stretches as runs of two colours), an end of line after
// each row and the end of the bitmap after the last.
std::vector<uint8_t> Rle4Rows(const uint8_t* rows, size_t stride, int width, int height,
                              int minRun) {
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rows + stride * static_cast<size_t>(y);
    auto pixel = [&](int x) { return static_cast<uint8_t>(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15); };
    std::vector<uint8_t> literal;
    auto flush = [&] {
      size_t at = 0;
      while (at < literal.size()) {
        const size_t n = std::min<size_t>(literal.size() - at, 255);
        if (n < 3) {
          const uint8_t first = literal[at], second = n > 1 ? literal[at + 1] : first;
          out.push_back(static_cast<uint8_t>(n));
          out.push_back(static_cast<uint8_t>(first << 4 | second));
          at += n;
          continue;
        }
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(n));
        const size_t bytes = (n + 1) / 2;
        for (size_t i = 0; i < n; i += 2)
          out.push_back(static_cast<uint8_t>(literal[at + i] << 4 | (i + 1 < n ? literal[at + i + 1] : 0)));
        if (bytes % 2 != 0) out.push_back(0);
        at += n;
      }
      literal.clear();
    };
    for (int x = 0; x < width;) {
      int run = 1;
      while (x + run < width && pixel(x + run) == pixel(x) && run < 255) ++run;
      if (run >= minRun) {
        flush();
        out.push_back(static_cast<uint8_t>(run));
        out.push_back(static_cast<uint8_t>(pixel(x) << 4 | pixel(x)));
      } else {
        for (int i = 0; i < run; ++i) literal.push_back(pixel(x + i));
      }
      x += run;
    }
    flush();
    out.push_back(0);
    out.push_back(0);
  }
  out[out.size() - 1] = 1;  // the last end of line is the end of the bitmap
  return out;
}

}  // namespace

bool LogoDib(const std::vector<uint8_t>& bmp, std::vector<uint8_t>* dib, std::string* reason) {
  if (bmp.size() < FileHeaderBytes || bmp[0] != 'B' || bmp[1] != 'M') {
    *reason = "not a BMP file (it does not start with \"BM\")";
    return false;
  }
  if (!CheckInfoHeader(bmp, FileHeaderBytes, LogoWidth, LogoHeight, "BMP", reason)) return false;
  const uint32_t compression = LoadLittle(bmp, FileHeaderBytes + 16, 4);
  const uint64_t pixelsAt = LoadLittle(bmp, 10, 4);
  const size_t stride = (LogoWidth * 4 + 31) / 32 * 4;
  uint64_t pixels = compression == BiRle4 ? LoadLittle(bmp, FileHeaderBytes + 20, 4) : stride * LogoHeight;
  // A run-length encoded picture whose header leaves its size out runs to the file's end.
  if (compression == BiRle4 && pixels == 0 && pixelsAt < bmp.size()) pixels = bmp.size() - pixelsAt;
  if (compression != BiRgb && compression != BiRle4) {
    *reason = "compressed in a way the installer does not read; save it uncompressed or as RLE4";
    return false;
  }
  if (pixelsAt < FileHeaderBytes + InfoHeaderBytes + PaletteBytes || pixels == 0 ||
      pixelsAt + pixels > bmp.size()) {
    *reason = "its pixels lie outside the file; it is damaged";
    return false;
  }
  // The setup program holds the logo in the place of an uncompressed one: run-length encoded
  // pixels longer than that do not fit there.
  if (compression == BiRle4 && pixels > stride * LogoHeight) {
    *reason = "its run-length encoded pixels take " + std::to_string(pixels) + " bytes, more than the " +
              std::to_string(stride * LogoHeight) + " of the picture uncompressed, which is all the "
              "setup program holds; save it uncompressed";
    return false;
  }
  const uint8_t* bits = bmp.data() + pixelsAt;
  if (compression == BiRle4 && !Rle4Sound(bits, static_cast<size_t>(pixels), LogoWidth, LogoHeight)) {
    *reason = "its run-length encoded pixels are damaged (they run past the picture or never end)";
    return false;
  }
  dib->assign(bmp.begin() + FileHeaderBytes, bmp.begin() + FileHeaderBytes + InfoHeaderBytes + PaletteBytes);
  for (int i = 0; i < 4; ++i) (*dib)[20 + i] = static_cast<uint8_t>(pixels >> (8 * i));  // biSizeImage
  dib->insert(dib->end(), bits, bits + pixels);
  return true;
}

bool IconImage(const std::vector<uint8_t>& ico, std::vector<uint8_t>* image, std::string* reason) {
  constexpr size_t DirectoryBytes = 6, EntryBytes = 16;
  if (ico.size() < DirectoryBytes + EntryBytes || LoadLittle(ico, 0, 2) != 0 || LoadLittle(ico, 2, 2) != 1) {
    *reason = "not an ICO file";
    return false;
  }
  if (LoadLittle(ico, 4, 2) != 1) {
    *reason = "holds " + std::to_string(LoadLittle(ico, 4, 2)) +
              " images; the setup program's icon is one image, 32 x 32, 16 colours";
    return false;
  }
  const uint64_t size = LoadLittle(ico, DirectoryBytes + 8, 4), at = LoadLittle(ico, DirectoryBytes + 12, 4);
  if (at + size > ico.size() || size < 8) {
    *reason = "its image lies outside the file; it is damaged";
    return false;
  }
  if (std::memcmp(ico.data() + at, "\x89PNG", 4) == 0) {
    *reason = "a PNG image; save the icon as a 16-colour bitmap";
    return false;
  }
  if (!CheckInfoHeader(ico, static_cast<size_t>(at), IconSide, 2 * IconSide, "bitmap icon", reason))
    return false;
  const size_t whole = InfoHeaderBytes + PaletteBytes + IconSide * IconSide / 2 + IconSide * 4;
  if (LoadLittle(ico, static_cast<size_t>(at) + 16, 4) != BiRgb || size != whole) {
    *reason = "its image is " + std::to_string(size) + " bytes, not the " + std::to_string(whole) +
              " of an uncompressed 32 x 32 image with 16 colours and its mask";
    return false;
  }
  image->assign(ico.begin() + static_cast<long>(at), ico.begin() + static_cast<long>(at + size));
  return true;
}

std::vector<uint8_t> Rle4Logo(const std::vector<uint8_t>& dib) {
  constexpr size_t Header = 40 + 64;
  if (dib.size() < Header || LoadLittle(dib, 16, 4) != 0) return dib;
  const int width = static_cast<int>(LoadLittle(dib, 4, 4)), height = static_cast<int>(LoadLittle(dib, 8, 4));
  const size_t stride = (static_cast<size_t>(width) * 4 + 31) / 32 * 4;
  std::vector<uint8_t> shortest;
  for (int minRun = 3; minRun <= 16; ++minRun) {
    std::vector<uint8_t> bits = Rle4Rows(dib.data() + Header, stride, width, height, minRun);
    if (shortest.empty() || bits.size() < shortest.size()) shortest.swap(bits);
  }
  std::vector<uint8_t> encoded(dib.begin(), dib.begin() + Header);
  Store32(&encoded, 16, 2);  // BI_RLE4
  Store32(&encoded, 20, static_cast<uint32_t>(shortest.size()));
  encoded.insert(encoded.end(), shortest.begin(), shortest.end());
  return encoded;
}
