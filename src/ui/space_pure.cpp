/*
 * Works out how much disk an installation needs at its peak, and the words that refuse it.
 * PeakBytes rounds every size to whole clusters and takes the larger of its two stages. SizeWords
 * rounds the need up and the free space down. SpaceRefusalText puts both into the product's
 * refusal text.
 */
#include "ui/space_pure.h"

#include <algorithm>

#include "run/profile.h"
#include "run/texts.h"

uint64_t ClusterRounded(uint64_t bytes, uint64_t cluster) {
  if (cluster <= 1) return bytes;
  // bytes 5000, cluster 4096: (5000 + 4095) / 4096 = 2 clusters, which is 8192 bytes; 0 bytes
  // stays 0.
  return (bytes + cluster - 1) / cluster * cluster;
}

namespace {

uint64_t ClusterSum(const std::vector<uint64_t>& sizes, uint64_t cluster) {
  uint64_t sum = 0;
  for (uint64_t size : sizes) sum += ClusterRounded(size, cluster);
  return sum;
}

// value / unit in tenths, rounded up or down.
uint64_t Tenths(uint64_t value, uint64_t unit, bool roundUp) {
  // 1,572,864 bytes in MB is 15 tenths either way, shown as 1.5. One byte more rounds up to 16
  // tenths but still down to 15.
  return roundUp ? (value * 10 + unit - 1) / unit : value * 10 / unit;
}

}  // namespace

uint64_t PeakBytes(const InstallNeeds& needs, uint64_t cluster, bool helpOnSameDrive) {
  if (!needs.Known) return 0;
  const uint64_t container = ClusterRounded(needs.UnpackedBytes, cluster);
  // Decoding holds the archive and the container at the same time.
  const uint64_t decoding = ClusterRounded(needs.ArchiveBytes, cluster) + container;
  uint64_t extracting = container + ClusterSum(needs.FileBytes, cluster);
  if (helpOnSameDrive) extracting += ClusterSum(needs.HelpBytes, cluster);
  return std::max(decoding, extracting);
}

bool HelpOnSameDrive(const std::string& windowsDir, const std::string& destination) {
  // Only windowsDir's letter is folded to capitals; destination's first character is compared as
  // it stands.
  if (windowsDir.size() < 2 || windowsDir[1] != ':' || destination.empty()) return false;
  char windowsDrive = windowsDir[0];
  if (windowsDrive >= 'a' && windowsDrive <= 'z') windowsDrive = windowsDrive - 'a' + 'A';
  return windowsDrive == destination[0];
}

std::string SizeWords(uint64_t bytes, bool roundUp) {
  constexpr uint64_t Kb = 1024;
  constexpr uint64_t Mb = Kb * 1024;
  constexpr uint64_t Gb = Mb * 1024;
  if (bytes < Mb) {
    const uint32_t kb = static_cast<uint32_t>(roundUp ? (bytes + Kb - 1) / Kb : bytes / Kb);
    // 1023.5 KB rounded up is 1024 KB: still shown in KB, never as "1.0 MB" for less.
    return Words(PvSizeKb, Decimal(kb).Digits);
  }
  // From exactly 1 GB on the size is given in GB; from 1 MB up to that, in MB.
  const bool inGb = bytes >= Gb;
  // Tenths of a MB or GB fit 32 bits for any disk there is (400 million GB).
  const uint32_t tenths = static_cast<uint32_t>(Tenths(bytes, inGb ? Gb : Mb, roundUp));
  return Words(inGb ? PvSizeGb : PvSizeMb, Decimal(tenths / 10).Digits, Decimal(tenths % 10).Digits);
}

std::string SpaceRefusalText(const std::string& drive, uint64_t needed, uint64_t free) {
  return Words(PvNotEnoughSpace, ProductName.c_str(), SizeWords(needed, true).c_str(), drive.c_str(),
               SizeWords(free, false).c_str());
}
