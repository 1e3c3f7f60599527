// The setup program's own image, as the installer's build made it: its size, its disk-count
// record, and the icon, logo and disk count that pack sets in place in a copy of it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most bytes a setup program (the installer's program, before its file list) may have:
// far above any build of the installer, far below what a machine cannot hold in memory.
constexpr uint64_t MaxSetupProgramBytes = uint64_t{64} << 20;
// The disk count the setup program at path was built with, from its disk-count record, and the
// volumes it will read (1 to 4). Reads the program's headers and the image they name (at most
// MaxSetupProgramBytes), nothing behind it. false with *reason when the file is no Windows
// program, its headers are unsound, or the record is missing or not one. *offset (when given)
// is set to the record's place in the file.
[[nodiscard]] bool ReadDiskCountOf(const std::string& path, int32_t* diskCount, int* volumes,
                                   std::string* reason, size_t* offset = nullptr);
// A program's resource section: where its directory lies in the file and in memory.
struct ResourceSection {
  size_t FileAt = 0;      // file offset of the resource directory
  size_t Size = 0;        // bytes of it that lie in the file
  uint32_t Address = 0;   // its address relative to the image base (RVA)
  size_t SectionAt = 0;   // the file offset of the section that holds it
  uint32_t SectionAddress = 0;
  size_t SectionSize = 0;
  size_t SectionHeaderAt = 0;  // the file offset of that section's header
  size_t OptionalAt = 0;       // the file offset of the optional header
};
// Finds the resource directory of program through its PE headers. false with *reason; *none
// (when given) tells a sound program without a resource directory from an unsound one.
[[nodiscard]] bool FindResources(const std::vector<uint8_t>& program, ResourceSection* found,
                                 std::string* reason, bool* none = nullptr);
// The file offset and length of the setup program's one icon image (its one RT_ICON resource).
// false with *reason when it has no resources, no icon or more than one, or its resource
// directory points outside itself.
[[nodiscard]] bool FindIconResource(const std::vector<uint8_t>& program, size_t* at, size_t* size,
                                    std::string* reason);
// Sets, in place, the setup program's icon image to icon (unless empty; it must have the
// built-in image's length), its logo to logo (a packed DIB, unless empty; run-length encoded by
// Rle4Logo, it must fit where the built-in one lies) and the count of its disk-count record at
// diskRecordAt to disks (unless 0). false with *reason when the icon or logo cannot be put in,
// after iconAt or logoAt (where the product file names it: "FILE:LINE: Icon=NAME: ").
[[nodiscard]] bool PatchSetupProgram(std::vector<uint8_t>* program, size_t diskRecordAt, int disks,
                                     const std::vector<uint8_t>& icon,
                                     const std::vector<uint8_t>& logo, std::string* reason,
                                     const std::string& iconAt = std::string(),
                                     const std::string& logoAt = std::string());
