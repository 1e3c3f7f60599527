// The setup program's image: its length from its PE headers, its disk-count record, and what
// pack changes inside a copy of it for a product (its disk count, its icon and its logo), each in
// place, so that the program keeps its size and layout.
#include "setup_program.h"

#include <algorithm>
#include <cstring>

#include "file_io.h"
#include "images.h"
#include "little_endian.h"
#include "media/copy_stage_pure.h"
#include "media/trailer_pure.h"
#include "run/disk_count_record.h"

namespace {

uint32_t Load16(const std::vector<uint8_t>& bytes, size_t at) { return LoadLittle(bytes, at, 2); }
uint32_t Load32(const std::vector<uint8_t>& bytes, size_t at) { return LoadLittle(bytes, at, 4); }

// Windows programs: the DOS header's "MZ" and its pointer to the PE signature; the COFF header
// after the signature; the optional header's SizeOfHeaders; a section header's raw data.
constexpr size_t DosHeaderBytes = 64;
constexpr size_t PePointerAt = 0x3C;
constexpr size_t CoffHeaderBytes = 20;
constexpr size_t SectionCountAt = 2;          // in the COFF header
constexpr size_t OptionalHeaderBytesAt = 16;  // in the COFF header
constexpr size_t HeadersBytesAt = 60;         // SizeOfHeaders, in PE32 and PE32+ alike
constexpr size_t SectionHeaderBytes = 40;
constexpr size_t RawSizeAt = 16;              // SizeOfRawData, in a section header
constexpr size_t RawPlaceAt = 20;             // PointerToRawData

// The bytes of path from its start that its headers name as the program's image: the headers
// and every section's data as stored (not what follows: symbols, the file list, anything
// appended). false with *reason when the file is no Windows program, its headers name data
// past its end, or the image is larger than any setup program.
bool ProgramImageLength(const std::string& path, uint64_t length, uint64_t* image,
                        std::string* reason) {
  const std::string notProgram = path + " is not a Windows program, so not a setup program";
  std::vector<uint8_t> dos;
  if (length < DosHeaderBytes) {
    *reason = notProgram + " (it is only " + std::to_string(length) + " bytes long)";
    return false;
  }
  if (!ReadRange(path, 0, DosHeaderBytes, &dos, reason)) return false;
  if (dos[0] != 'M' || dos[1] != 'Z') {
    *reason = notProgram + " (it does not start with \"MZ\")";
    return false;
  }
  const uint64_t pe = Load32(dos, PePointerAt);
  std::vector<uint8_t> coff;
  if (pe + 4 + CoffHeaderBytes > length ||
      !ReadRange(path, pe, 4 + CoffHeaderBytes, &coff, reason) ||
      std::memcmp(coff.data(), "PE\0\0", 4) != 0) {
    *reason = notProgram + " (no PE header where its DOS header points, at " +
              std::to_string(pe) + ")";
    return false;
  }
  const uint64_t optional = pe + 4 + CoffHeaderBytes;
  const uint64_t sections = optional + Load16(coff, 4 + OptionalHeaderBytesAt);
  const uint64_t count = Load16(coff, 4 + SectionCountAt);
  const uint64_t headersEnd = sections + SectionHeaderBytes * count;
  std::vector<uint8_t> headers;
  if (Load16(coff, 4 + OptionalHeaderBytesAt) < HeadersBytesAt + 4 || headersEnd > length ||
      !ReadRange(path, optional, static_cast<size_t>(headersEnd - optional), &headers, reason)) {
    *reason = path + ": its PE headers are cut short; it is damaged";
    return false;
  }
  uint64_t end = std::max<uint64_t>(headersEnd, Load32(headers, HeadersBytesAt));
  for (uint64_t k = 0; k < count; ++k) {
    const size_t at = static_cast<size_t>(sections - optional + SectionHeaderBytes * k);
    const uint64_t size = Load32(headers, at + RawSizeAt);
    if (size != 0) end = std::max(end, Load32(headers, at + RawPlaceAt) + size);
  }
  if (end > MaxSetupProgramBytes) {
    *reason = path + ": its headers name a program of " + std::to_string(end) +
              " bytes; no setup program is that large (at most " +
              std::to_string(MaxSetupProgramBytes) + ")";
    return false;
  }
  if (end > length) {
    *reason = path + ": its headers place the program's data up to byte " + std::to_string(end) +
              ", past its end (" + std::to_string(length) + " bytes); it is damaged";
    return false;
  }
  *image = end;
  return true;
}

constexpr uint32_t BitmapType = 2;           // RT_BITMAP
constexpr uint32_t IconType = 3;             // RT_ICON
constexpr uint32_t SubdirectoryBit = 0x80000000u;
constexpr size_t ResourceDirectoryIndex = 2;  // in the optional header's data directories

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

}  // namespace

bool FindResources(const std::vector<uint8_t>& program, ResourceSection* found, std::string* reason,
                   bool* none) {
  if (none != nullptr) *none = false;
  const size_t size = program.size();
  *reason = "the setup program carries no resources, so it has no icon, logo or version to set";
  if (size < 64 || program[0] != 'M' || program[1] != 'Z' || LoadLittle(program, 0x3C, 4) + 24 > size ||
      std::memcmp(program.data() + LoadLittle(program, 0x3C, 4), "PE\0\0", 4) != 0) {
    if (none != nullptr) *none = true;
    return false;
  }
  const size_t pe = LoadLittle(program, 0x3C, 4);
  const size_t optional = pe + 24, optionalBytes = LoadLittle(program, pe + 20, 2);
  const size_t sections = optional + optionalBytes, count = LoadLittle(program, pe + 6, 2);
  if (sections + 40 * count > size || optionalBytes < 2) return false;
  const uint32_t magic = LoadLittle(program, optional, 2);
  const size_t directories = optional + (magic == 0x20B ? 112 : 96);
  const size_t entry = directories + 8 * ResourceDirectoryIndex;
  if (entry + 8 > sections) return false;
  const uint32_t address = LoadLittle(program, entry, 4), length = LoadLittle(program, entry + 4, 4);
  if (address == 0 || length == 0) {
    if (none != nullptr) *none = true;
    return false;
  }
  for (size_t k = 0; k < count; ++k) {
    const size_t header = sections + 40 * k;
    const uint32_t start = LoadLittle(program, header + 12, 4);
    const size_t raw = LoadLittle(program, header + 16, 4), rawAt = LoadLittle(program, header + 20, 4);
    if (address < start || address - start >= raw) continue;
    if (rawAt + raw > size) break;
    *found = ResourceSection{rawAt + (address - start), raw - (address - start), address, rawAt,
                             start, raw, header, optional};
    return true;
  }
  *reason = "the setup program's resource directory lies outside its sections; it is damaged";
  return false;
}

bool ReadDiskCountOf(const std::string& path, int32_t* diskCount, int* volumes,
                     std::string* reason, size_t* offset) {
  // The record lies in the program's data: only the image is searched, never what follows.
  uint64_t length = 0, image = 0;
  std::vector<uint8_t> bytes;
  if (!FileLength(path, &length, reason) || !ProgramImageLength(path, length, &image, reason) ||
      !ReadRange(path, 0, static_cast<size_t>(image), &bytes, reason))
    return false;
  size_t at = 0;
  switch (FindDiskCountRecord(bytes.data(), bytes.size(), diskCount, &at)) {
    case DiskRecordResult::Ok:
      *volumes = InstallerVolumes(*diskCount);
      if (offset != nullptr) *offset = at;
      return true;
    case DiskRecordResult::Missing:
      *reason = path + " holds no disk-count record, so how many disks it reads cannot be told "
                       "(not a setup program of this installer, or one built before the record?)";
      return false;
    case DiskRecordResult::Several:
      break;
  }
  *reason = path + " holds more than one disk-count record; which one it reads cannot be told";
  return false;
}

bool FindIconResource(const std::vector<uint8_t>& program, size_t* at, size_t* size,
                      std::string* reason) {
  size_t entryAt = 0;
  return FindOnlyResource(program, IconType, "icon", at, size, &entryAt, reason);
}

bool PatchSetupProgram(std::vector<uint8_t>* program, size_t diskRecordAt, int disks,
                       const std::vector<uint8_t>& icon, const std::vector<uint8_t>& logo,
                       std::string* reason, const std::string& iconAt, const std::string& logoAt) {
  if (!logo.empty()) {
    size_t at = 0, size = 0, entryAt = 0;
    if (!FindOnlyResource(*program, BitmapType, "logo", &at, &size, &entryAt, reason)) {
      *reason = logoAt + *reason;
      return false;
    }
    // The built-in logo is not compressed, so that every logo of its size and depth fits its
    // place; run-length encoded where that is shorter, which leaves the rest of the place zero.
    std::vector<uint8_t> encoded = Rle4Logo(logo);
    if (encoded.size() > logo.size()) encoded = logo;
    if (encoded.size() > size) {
      *reason = logoAt + "the logo takes " + std::to_string(encoded.size()) +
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
    if (!FindIconResource(*program, &at, &size, reason)) {
      *reason = iconAt + *reason;
      return false;
    }
    if (size != icon.size()) {
      *reason = iconAt + "the setup program's icon is an image of " + std::to_string(size) +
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
