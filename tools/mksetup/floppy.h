// 1.44 MB FAT12 floppy images of the disks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t FloppyDiskBytes = 1457664;  // room for files on a 3.5-inch 1.44 MB disk

// One file of a floppy image: its name (code page 1252) and its bytes, in parts.
struct FloppyFile {
  std::string Name;
  std::vector<const std::vector<uint8_t>*> Parts;
};
// A 1.44 MB FAT12 floppy image (1474560 bytes) labelled label, with files in its root folder in
// the order given. false with *reason (words that follow "disk K ") when they do not fit.
[[nodiscard]] bool MakeFloppyImage(const std::string& label, const std::vector<FloppyFile>& files,
                                   std::vector<uint8_t>* image, std::string* reason);
