// What an installation writes, as the program's file list tells it: read once at start-up by
// the sequence, used by the Destination dialog to check the free space before it creates
// anything. Plain values, no Windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct InstallNeeds {
  bool Known = false;               // false until read, and when the file list is unreadable
  uint64_t ArchiveBytes = 0;        // the staging file: the volumes joined
  uint64_t UnpackedBytes = 0;       // the container the archive is decoded into
  std::vector<uint64_t> FileBytes;  // each file cut out of the container into the destination
  std::vector<uint64_t> HelpBytes;  // each help file, written below the Windows directory
  size_t LongestName = 0;           // characters of the longest name written into the destination
};
