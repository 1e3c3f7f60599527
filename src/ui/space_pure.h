// The Destination dialog's space check: how much an installation needs on the destination's
// drive at its peak, and the words when it does not fit. Pure arithmetic.
#pragma once
#include <cstdint>
#include <string>

#include "run/needs.h"

// bytes rounded up to whole clusters of cluster bytes (0 and 1 mean no rounding): a file takes
// whole clusters on the disk.
uint64_t ClusterRounded(uint64_t bytes, uint64_t cluster);

// The most the installation holds on the destination's drive at one time, every file rounded up
// to whole clusters, as the stages overlap:
//   decoding:   the staging file and the container;
//   extracting: the staging file is gone; the container and every file cut out of it (the
//               container is cut back to the main program only after the last one).
// Help files count only when helpOnSameDrive (they go below the Windows directory). 0 when
// needs.Known is false.
uint64_t PeakBytes(const InstallNeeds& needs, uint64_t cluster, bool helpOnSameDrive);

// Whether the help books, which go below windowsDir, land on the drive of destination (whose
// first character is its drive letter, in capitals): the drive letters match in any case.
// False when windowsDir names no drive.
bool HelpOnSameDrive(const std::string& windowsDir, const std::string& destination);

// A size for a person: whole KB below 1 MB, else MB (then GB) with one decimal; 1 KB = 1024
// bytes. roundUp picks the side the last digit rounds to, so that a need is never shown
// smaller than it is, nor free space larger.
std::string SizeWords(uint64_t bytes, bool roundUp);

// "Marrowgate needs 3.4 MB on drive D:, but only 1.2 MB is free." (drive: the letter and colon).
std::string SpaceRefusalText(const std::string& drive, uint64_t needed, uint64_t free);
