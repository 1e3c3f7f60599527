// What pack changes inside a copy of the setup program for a product: its disk count, its icon
// and its logo, each in place, so that the program keeps its size and layout.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "mksetup.h"

namespace {

void Store32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr uint32_t BitmapType = 2;           // RT_BITMAP
constexpr uint32_t IconType = 3;             // RT_ICON
constexpr uint32_t SubdirectoryBit = 0x80000000u;
constexpr size_t ResourceDirectoryIndex = 2;  // in the optional header's data directories

// The program's resource section: where its directory lies in the file and in memory.
struct ResourceSection {
  size_t FileAt = 0;      // file offset of the resource directory
  size_t Size = 0;        // bytes of it that lie in the file
  uint32_t Address = 0;   // its address relative to the image base (RVA)
  size_t SectionAt = 0;   // the file offset of the section that holds it
  uint32_t SectionAddress = 0;
  size_t SectionSize = 0;
};

// Finds the resource directory through the PE headers. false with *reason.
bool FindResources(const std::vector<uint8_t>& program, ResourceSection* found, std::string* reason) {
  const size_t size = program.size();
  *reason = "the setup program carries no resources, so it has no icon to replace";
  if (size < 64 || program[0] != 'M' || program[1] != 'Z') return false;
  const size_t pe = LoadLittle(program, 0x3C, 4);
  if (pe + 24 > size || std::memcmp(program.data() + pe, "PE\0\0", 4) != 0) return false;
  const size_t optional = pe + 24, optionalBytes = LoadLittle(program, pe + 20, 2);
  const size_t sections = optional + optionalBytes, count = LoadLittle(program, pe + 6, 2);
  if (sections + 40 * count > size || optionalBytes < 2) return false;
  const uint32_t magic = LoadLittle(program, optional, 2);
  const size_t directories = optional + (magic == 0x20B ? 112 : 96);
  const size_t entry = directories + 8 * ResourceDirectoryIndex;
  if (entry + 8 > sections) return false;
  const uint32_t address = LoadLittle(program, entry, 4), length = LoadLittle(program, entry + 4, 4);
  if (address == 0 || length == 0) return false;
  for (size_t k = 0; k < count; ++k) {
    const size_t header = sections + 40 * k;
    const uint32_t start = LoadLittle(program, header + 12, 4);
    const size_t raw = LoadLittle(program, header + 16, 4), rawAt = LoadLittle(program, header + 20, 4);
    if (address < start || address - start >= raw) continue;
    if (rawAt + raw > size) break;
    *found = ResourceSection{rawAt + (address - start), raw - (address - start), address, rawAt, start, raw};
    return true;
  }
  *reason = "the setup program's resource directory lies outside its sections; it is damaged";
  return false;
}

}  // namespace

namespace {

// The one resource of a type (RT_ICON: the icon's image; RT_BITMAP: the logo): its data's file
// offset and length, and the file offset of its data entry (whose length pack may lower).
bool FindOnlyResource(const std::vector<uint8_t>& program, uint32_t wanted, const char* what,
                      size_t* at, size_t* size, size_t* entryAt, std::string* reason) {
  ResourceSection resources;
  if (!FindResources(program, &resources, reason)) return false;
  const std::string damaged = "the setup program's resource directory is damaged";
  // A directory's entries: its 16-byte header, then 8 bytes per named and numbered entry.
  auto entries = [&](size_t directory, size_t* first, size_t* count) {
    if (directory + 16 > resources.Size) return false;
    const size_t base = resources.FileAt + directory;
    *first = base + 16;
    *count = LoadLittle(program, base + 12, 2) + LoadLittle(program, base + 14, 2);
    return directory + 16 + 8 * *count <= resources.Size;
  };
  size_t first = 0, count = 0, icons = 0;
  if (!entries(0, &first, &count)) {
    *reason = damaged;
    return false;
  }
  size_t found = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t type = first + 8 * i;
    if (LoadLittle(program, type, 4) != wanted) continue;
    // Level two: the icons; level three: their languages, each naming one image's data.
    size_t names = 0, nameCount = 0;
    if (!(LoadLittle(program, type + 4, 4) & SubdirectoryBit) ||
        !entries(LoadLittle(program, type + 4, 4) & ~SubdirectoryBit, &names, &nameCount)) {
      *reason = damaged;
      return false;
    }
    for (size_t n = 0; n < nameCount; ++n) {
      const uint32_t next = LoadLittle(program, names + 8 * n + 4, 4);
      size_t languages = 0, languageCount = 0;
      if (!(next & SubdirectoryBit) || !entries(next & ~SubdirectoryBit, &languages, &languageCount)) {
        *reason = damaged;
        return false;
      }
      for (size_t l = 0; l < languageCount; ++l) {
        const size_t data = LoadLittle(program, languages + 8 * l + 4, 4);
        if (data & SubdirectoryBit || data + 16 > resources.Size) {
          *reason = damaged;
          return false;
        }
        found = resources.FileAt + data;
        ++icons;
      }
    }
  }
  if (icons != 1) {
    *reason = icons == 0 ? std::string("the setup program has no ") + what + " to replace"
                         : "the setup program has " + std::to_string(icons) + " " + what +
                               " resources; which one to replace cannot be told";
    return false;
  }
  const uint32_t address = LoadLittle(program, found, 4), length = LoadLittle(program, found + 4, 4);
  if (address < resources.SectionAddress || address - resources.SectionAddress + uint64_t{length} > resources.SectionSize) {
    *reason = damaged;
    return false;
  }
  *at = resources.SectionAt + (address - resources.SectionAddress);
  *size = length;
  *entryAt = found;
  return true;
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

bool FindIconResource(const std::vector<uint8_t>& program, size_t* at, size_t* size,
                      std::string* reason) {
  size_t entryAt = 0;
  return FindOnlyResource(program, IconType, "icon", at, size, &entryAt, reason);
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

bool PatchSetupProgram(std::vector<uint8_t>* program, size_t diskRecordAt, int disks,
                       const std::vector<uint8_t>& icon, const std::vector<uint8_t>& logo,
                       std::string* reason) {
  if (!logo.empty()) {
    size_t at = 0, size = 0, entryAt = 0;
    if (!FindOnlyResource(*program, BitmapType, "logo", &at, &size, &entryAt, reason)) return false;
    // The built-in logo is not compressed, so that every logo of its size and depth fits its
    // place; run-length encoded where that is shorter, which leaves the rest of the place zero.
    std::vector<uint8_t> encoded = Rle4Logo(logo);
    if (encoded.size() > logo.size()) encoded = logo;
    if (encoded.size() > size) {
      *reason = "the logo takes " + std::to_string(encoded.size()) +
                " bytes, and this setup program holds a logo of at most " + std::to_string(size) +
                "; give it as a BMP without compression";
      return false;
    }
    std::memcpy(program->data() + at, encoded.data(), encoded.size());
    std::memset(program->data() + at + encoded.size(), 0, size - encoded.size());
    Store32(program, entryAt + 4, static_cast<uint32_t>(encoded.size()));
  }
  if (!icon.empty()) {
    size_t at = 0, size = 0;
    if (!FindIconResource(*program, &at, &size, reason)) return false;
    if (size != icon.size()) {
      *reason = "the setup program's icon is an image of " + std::to_string(size) +
                " bytes, the product's " + std::to_string(icon.size()) + "; it cannot be put in its place";
      return false;
    }
    std::memcpy(program->data() + at, icon.data(), size);
  }
  if (disks != 0) {
    Store32(program, diskRecordAt + offsetof(DiskCountRecord, Count), static_cast<uint32_t>(disks));
    Store32(program, diskRecordAt + offsetof(DiskCountRecord, Check), ~static_cast<uint32_t>(disks));
  }
  return true;
}
