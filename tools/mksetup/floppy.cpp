// 1.44 MB FAT12 floppy images of the disks, for a virtual machine's or an emulator's drive.
//
//   sector   what
//   0        boot sector with the BIOS parameter block (not bootable: it says so)
//   1-9      FAT 1, 12 bits per cluster
//   10-18    FAT 2, the same
//   19-32    root folder, 224 entries of 32 bytes
//   33-2879  clusters 2-2848, 512 bytes each
//
// Files lie in the root folder, each in consecutive clusters, under a long name (VFAT) wherever
// their name is not a plain upper-case 8.3 name.
#include "floppy.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "media/trailer_pure.h"

namespace {

constexpr size_t SectorBytes = 512;
constexpr size_t Sectors = 2880;       // 80 tracks, 2 heads, 18 sectors
constexpr size_t FatSectors = 9;
constexpr size_t FatCount = 2;
constexpr size_t RootEntries = 224;
constexpr size_t EntryBytes = 32;
constexpr size_t FirstFatSector = 1;
constexpr size_t RootSector = FirstFatSector + FatCount * FatSectors;        // 19
constexpr size_t DataSector = RootSector + RootEntries * EntryBytes / SectorBytes;  // 33
constexpr size_t Clusters = Sectors - DataSector;                             // 2847
constexpr uint8_t MediaByte = 0xF0;
constexpr uint16_t EndOfChain = 0xFFF;
constexpr uint16_t FileDate = (1997 - 1980) << 9 | 6 << 5 | 1;  // 1 June 1997: the same image every time
constexpr size_t LongNameChars = 13;   // UTF-16 characters per long-name entry

static_assert(Clusters * SectorBytes == FloppyDiskBytes, "the clusters are the floppy's room");

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

void SetFatEntry(uint8_t* fat, size_t cluster, uint16_t value) {
  uint8_t* p = fat + cluster * 3 / 2;
  if (cluster % 2 == 0) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>((p[1] & 0xF0) | (value >> 8));
  } else {
    p[0] = static_cast<uint8_t>((p[0] & 0x0F) | (value & 0x0F) << 4);
    p[1] = static_cast<uint8_t>(value >> 4);
  }
}

size_t FileBytes(const FloppyFile& file) {
  size_t bytes = 0;
  for (const std::vector<uint8_t>* part : file.Parts) bytes += part->size();
  return bytes;
}

size_t ClustersOf(size_t bytes) { return (bytes + SectorBytes - 1) / SectorBytes; }

// The 11-byte short name: the name in upper case when it has the 8.3 shape and plain
// characters, else its plain characters cut down with a ~n tail. *exact: the short name says all
// the name says (no long name needed). *tailed: it carries the ~n tail.
std::string ShortName(const std::string& name, int n, bool* exact, bool* tailed) {
  const size_t dot = name.rfind('.');
  const std::string base = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  bool fits = base.size() >= 1 && base.size() <= 8 && extension.size() <= 3 &&
              base.find('.') == std::string::npos;
  bool sameCase = true;
  auto shorten = [&](const std::string& part, size_t width) {
    std::string out;
    for (unsigned char c : part) {
      if (out.size() == width) break;
      if (c >= 'a' && c <= 'z') {
        out.push_back(static_cast<char>(c - 'a' + 'A'));
        sameCase = false;
      } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 (c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr)) {
        out.push_back(static_cast<char>(c));
      } else {
        fits = false;
        if (c != ' ' && c != '.') out.push_back('_');
      }
    }
    return out + std::string(width - out.size(), ' ');
  };
  std::string shortBase = shorten(base, 8);
  const std::string shortExtension = shorten(extension, 3);
  *exact = fits && sameCase;
  *tailed = !fits;
  if (!fits) {
    const std::string tail = "~" + std::to_string(n);
    const size_t keep = std::min(shortBase.find_last_not_of(' ') + 1, 8 - tail.size());
    shortBase = shortBase.substr(0, keep) + tail;
    shortBase += std::string(8 - shortBase.size(), ' ');
  }
  return shortBase + shortExtension;
}

// The short name of every file, in order: a name of the 8.3 shape keeps its own, and each
// other one takes the lowest ~n whose short name no file of the folder has: two entries of one
// short name are a damaged folder (fsck.fat says so, and a system finds only one of them).
// false with *reason when two names of the 8.3 shape give the same short name.
bool ShortNames(const std::vector<FloppyFile>& files, std::vector<std::string>* shortNames,
                std::vector<bool>* exact, std::string* reason) {
  std::set<std::string> taken;
  shortNames->assign(files.size(), std::string());
  exact->assign(files.size(), false);
  std::vector<bool> tailed(files.size(), false);
  for (size_t i = 0; i < files.size(); ++i) {
    bool isExact = false, isTailed = false;
    (*shortNames)[i] = ShortName(files[i].Name, 1, &isExact, &isTailed);
    (*exact)[i] = isExact;
    tailed[i] = isTailed;
    if (isTailed) continue;
    if (!taken.insert((*shortNames)[i]).second) {
      *reason = "has two files that are both named " + (*shortNames)[i] + " in a FAT folder";
      return false;
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    bool isExact = false, isTailed = false;
    for (int n = 1; tailed[i] && !taken.insert((*shortNames)[i]).second; ++n)
      (*shortNames)[i] = ShortName(files[i].Name, n + 1, &isExact, &isTailed);
  }
  return true;
}

uint8_t ShortNameChecksum(const std::string& shortName) {
  uint8_t sum = 0;
  for (unsigned char c : shortName) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + c);
  return sum;
}

// The long-name entries of name (code page 1252), last part first, as they precede the short
// entry.
std::vector<uint8_t> LongNameEntries(const std::string& name, uint8_t checksum) {
  std::vector<char16_t> chars;
  for (unsigned char c : name) chars.push_back(static_cast<char16_t>(Cp1252ToUnicode(c)));
  const size_t count = (chars.size() + LongNameChars - 1) / LongNameChars;
  chars.push_back(0);
  chars.resize(count * LongNameChars, 0xFFFF);
  static const uint8_t Slots[LongNameChars] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  std::vector<uint8_t> entries(count * EntryBytes, 0);
  for (size_t k = 0; k < count; ++k) {
    uint8_t* e = entries.data() + (count - 1 - k) * EntryBytes;
    e[0] = static_cast<uint8_t>((k + 1) | (k + 1 == count ? 0x40 : 0));
    e[11] = 0x0F;  // the long-name attribute
    e[13] = checksum;
    for (size_t i = 0; i < LongNameChars; ++i) Put16(e + Slots[i], chars[k * LongNameChars + i]);
  }
  return entries;
}

}  // namespace

bool MakeFloppyImage(const std::string& label, const std::vector<FloppyFile>& files,
                     std::vector<uint8_t>* image, std::string* reason) {
  size_t bytes = 0, clusters = 0;
  for (const FloppyFile& file : files) {
    bytes += FileBytes(file);
    clusters += ClustersOf(FileBytes(file));
  }
  if (clusters > Clusters) {
    *reason = "holds " + std::to_string(bytes) + " bytes in " + std::to_string(clusters) +
              " clusters of 512; a 1.44 MB floppy holds " + std::to_string(Clusters) +
              " clusters (" + std::to_string(FloppyDiskBytes) + " bytes)";
    return false;
  }
  std::vector<uint8_t> out(Sectors * SectorBytes, 0);
  uint8_t* boot = out.data();
  static const uint8_t Jump[3] = {0xEB, 0x3C, 0x90};
  std::memcpy(boot, Jump, 3);
  std::memcpy(boot + 3, "MKSETUP ", 8);
  Put16(boot + 11, SectorBytes);
  boot[13] = 1;  // sectors per cluster
  Put16(boot + 14, FirstFatSector);
  boot[16] = FatCount;
  Put16(boot + 17, RootEntries);
  Put16(boot + 19, Sectors);
  boot[21] = MediaByte;
  Put16(boot + 22, FatSectors);
  Put16(boot + 24, 18);  // sectors per track
  Put16(boot + 26, 2);   // heads
  boot[38] = 0x29;       // the extended fields below are there
  Put32(boot + 39, 0x19970601);  // serial number
  std::string paddedLabel = (label + std::string(11, ' ')).substr(0, 11);
  std::memcpy(boot + 43, paddedLabel.data(), 11);
  std::memcpy(boot + 54, "FAT12   ", 8);
  // Started anyway: int 18h hands the start-up back to the BIOS.
  boot[62] = 0xCD;
  boot[63] = 0x18;
  boot[510] = 0x55;
  boot[511] = 0xAA;

  uint8_t* fat = out.data() + FirstFatSector * SectorBytes;
  SetFatEntry(fat, 0, 0xF00 | MediaByte);
  SetFatEntry(fat, 1, EndOfChain);
  std::vector<uint8_t> root;
  std::vector<uint8_t> entry(EntryBytes, 0);
  std::memcpy(entry.data(), paddedLabel.data(), 11);
  entry[11] = 0x08;  // volume label
  root.insert(root.end(), entry.begin(), entry.end());

  std::vector<std::string> shortNames;
  std::vector<bool> exactNames;
  if (!ShortNames(files, &shortNames, &exactNames, reason)) return false;
  size_t next = 2;  // first free cluster
  for (size_t i = 0; i < files.size(); ++i) {
    const FloppyFile& file = files[i];
    const std::string& shortName = shortNames[i];
    if (!exactNames[i]) {
      const std::vector<uint8_t> longName = LongNameEntries(file.Name, ShortNameChecksum(shortName));
      root.insert(root.end(), longName.begin(), longName.end());
    }
    const size_t size = FileBytes(file), count = ClustersOf(size);
    std::fill(entry.begin(), entry.end(), 0);
    std::memcpy(entry.data(), shortName.data(), 11);
    entry[11] = 0x20;  // archive
    Put16(entry.data() + 16, FileDate);  // created
    Put16(entry.data() + 18, FileDate);  // last read
    Put16(entry.data() + 24, FileDate);  // written
    Put16(entry.data() + 26, count > 0 ? static_cast<uint32_t>(next) : 0);
    Put32(entry.data() + 28, static_cast<uint32_t>(size));
    root.insert(root.end(), entry.begin(), entry.end());
    uint8_t* data = out.data() + (DataSector + next - 2) * SectorBytes;
    for (const std::vector<uint8_t>* part : file.Parts) {
      if (!part->empty()) std::memcpy(data, part->data(), part->size());
      data += part->size();
    }
    for (size_t k = 0; k < count; ++k) {
      SetFatEntry(fat, next + k, k + 1 == count ? EndOfChain : static_cast<uint16_t>(next + k + 1));
    }
    next += count;
  }
  if (root.size() > RootEntries * EntryBytes) {
    *reason = "has more names than its root folder's " + std::to_string(RootEntries) + " entries hold";
    return false;
  }
  std::memcpy(out.data() + RootSector * SectorBytes, root.data(), root.size());
  std::memcpy(fat + FatSectors * SectorBytes, fat, FatSectors * SectorBytes);
  *image = std::move(out);
  return true;
}
