#include "media/copy_stage_pure.h"

#include <cstdio>

#include "system/files_pure.h"

std::string VolumeName(const std::string& first, int k) {
  if (k == 1) return first;
  char extension[8];
  std::snprintf(extension, sizeof extension, ".%03d", k);
  return ReplaceExtension(first, extension);
}

int InstallerVolumes(int32_t diskCount) {
  if (diskCount < 1) return 1;
  return diskCount > MaxDiskCount ? MaxDiskCount : diskCount;
}
