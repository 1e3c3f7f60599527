// The archive's volumes: their names, the sizes the stream is split into, and their lengths and
// CRC-32 sums.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "media/trailer_pure.h"

// A file's length and CRC-32, read in blocks; false with *reason when it cannot be read or is
// longer than a volume can be.
[[nodiscard]] bool SumFile(const std::string& path, VolumeSum* sum, std::string* reason);
// "1134000 bytes, CRC-32 1A2B3C4D".
std::string SumText(const VolumeSum& sum);
// A volume name must be a bare file name (the installer joins it to its own directory).
[[nodiscard]] bool CheckVolumeName(const std::string& name, std::string* reason);
// Sizes of the count volumes of an archive of total bytes, chosen so that the disks come out as
// even as they can: disk 1 also carries firstDiskExtra bytes (the setup program with its file
// list), and volume 1 at least half an even share (total / count / 2), so that a setup program
// larger than an even disk leaves it no stub of a byte or two. Every volume gets at least one
// byte while total allows it.
std::vector<size_t> SplitSizes(size_t total, int count, size_t firstDiskExtra);
