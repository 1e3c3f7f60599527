// The disk-count record: the installer's DiskCount as 16 constant bytes in setup.exe's data,
// put there by the profile and read back by mksetup (FindDiskCountRecord in
// media/trailer_pure.h), which finds it by its tag: nothing points to it, the linker places it.
//
//   record offset   width   field
//   +0              8       tag: "HvDisks" then 0x1A
//   +8              4       DiskCount, signed little-endian
//   +12             4       DiskCount with every bit flipped: a tag met by chance fails it
//
// A setup program holds exactly one place where the tag is followed by a count and its check.
#pragma once
#include <cstdint>

// The record as it lies in the program (x86: little-endian, no padding).
struct DiskCountRecord {
  uint8_t Tag[8];
  int32_t Count;
  int32_t Check;  // ~Count
};
static_assert(sizeof(DiskCountRecord) == 16, "the record's layout is the file's");

constexpr DiskCountRecord MakeDiskCountRecord(int32_t count) {
  return DiskCountRecord{{'H', 'v', 'D', 'i', 's', 'k', 's', 0x1A}, count, ~count};
}
