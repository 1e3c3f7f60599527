/*
 * Names each volume of a disk set, clamps a built disk count to the volumes the installer reads,
 * and words the damaged-disk message.
 */
#include "media/copy_stage_pure.h"

#include "run/texts.h"
#include "system/files_pure.h"

// No printf: the shipped program has no C run time.
std::string VolumeName(const std::string& first, int k) {
  if (k == 1) return first;
  std::string digits = std::to_string(k);
  // Pads the number to three digits: k = 3 gives "3", then "003".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return ReplaceExtension(first, "." + digits);
}

int InstallerVolumes(int32_t diskCount) {
  if (diskCount < 1) return 1;
  return diskCount > MaxDiskCount ? MaxDiskCount : diskCount;
}

std::string DamagedDiskMessage(int disk, const std::string& volumePath) {
  return Words(PvDiskDamaged, Decimal(disk).Digits, volumePath.c_str());
}
