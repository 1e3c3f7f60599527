// Volume names, sizes and sums.
#include "volumes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

bool SumFile(const std::string& path, VolumeSum* sum, std::string* reason) {
  std::ifstream in(fs::path(path), std::ios::binary);
  if (!in) {
    *reason = path + ": cannot be opened";
    return false;
  }
  uint32_t crc = 0;
  uint64_t length = 0;
  std::vector<char> block(1 << 16);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    crc = Crc32Update(crc, reinterpret_cast<const uint8_t*>(block.data()), got);
    length += got;
  }
  if (in.bad()) {
    *reason = path + ": cannot be read";
    return false;
  }
  if (length > static_cast<uint64_t>(INT32_MAX)) {
    *reason = path + ": " + std::to_string(length) + " bytes, more than a volume can hold";
    return false;
  }
  *sum = VolumeSum{static_cast<int32_t>(length), crc};
  return true;
}

std::string SumText(const VolumeSum& sum) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(sum.Crc));
  return std::to_string(sum.Size) + " bytes, CRC-32 " + hex;
}

bool CheckVolumeName(const std::string& name, std::string* reason) {
  std::string why;
  if (CheckEntryName(name, &why) == TrailerResult::BadName || name.empty()) {
    *reason = "volume name \"" + name + "\": " + (name.empty() ? "the name is empty" : why);
    return false;
  }
  return true;
}

std::vector<size_t> SplitSizes(size_t total, int count, size_t firstDiskExtra) {
  const size_t disks = static_cast<size_t>(count);
  const size_t largestDisk = (total + firstDiskExtra + disks - 1) / disks;
  const size_t others = disks - 1;
  const size_t even = largestDisk > firstDiskExtra ? largestDisk - firstDiskExtra : 0;
  // Where the setup program is about as large as an even disk, or larger, even disks would
  // leave volume 1 a few bytes or one: it gets at least half an even share of the archive
  // instead (total / count / 2), so that no volume is a stub. At least one byte, and one byte
  // left for each other volume, as far as total allows.
  const size_t least = std::max<size_t>(total / (2 * disks), total > 0 ? 1 : 0);
  const size_t first = std::min(std::max(even, least), total - std::min(others, total));
  std::vector<size_t> sizes(1, first);
  const size_t rest = total - first;
  for (size_t k = 0; k < others; ++k) sizes.push_back(rest / others + (k < rest % others ? 1 : 0));
  return sizes;
}
