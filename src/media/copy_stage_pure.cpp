#include "media/copy_stage_pure.h"

#include "system/files_pure.h"

// No printf: the shipped program has no C run time.
std::string VolumeName(const std::string& first, int k) {
  if (k == 1) return first;
  std::string digits = std::to_string(k);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return ReplaceExtension(first, "." + digits);
}

int InstallerVolumes(int32_t diskCount) {
  if (diskCount < 1) return 1;
  return diskCount > MaxDiskCount ? MaxDiskCount : diskCount;
}

namespace {

// Appends text to out at *length; false when it and the ending 0 do not fit in capacity.
bool Append(const char* text, char* out, size_t capacity, size_t* length) {
  for (; *text != '\0'; ++text) {
    if (*length + 1 >= capacity) return false;
    out[(*length)++] = *text;
  }
  out[*length] = '\0';
  return true;
}

}  // namespace

bool DamagedDiskMessage(int disk, const char* volumePath, char* out, size_t capacity) {
  if (capacity == 0) return false;
  out[0] = '\0';
  if (disk < 1 || disk > MaxDiskCount) return false;
  const char number[] = {static_cast<char>('0' + disk), '\0'};
  const char* const parts[] = {
      "Disk number ", number, " is damaged: ", volumePath,
      " does not hold the bytes it was made with.\r\nPlease insert another copy of disk number ",
      number, " and choose Retry, or choose Cancel to end Setup."};
  size_t length = 0;
  for (const char* part : parts) {
    if (!Append(part, out, capacity, &length)) {
      out[0] = '\0';
      return false;
    }
  }
  return true;
}
