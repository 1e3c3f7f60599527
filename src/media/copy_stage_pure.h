// What the copy stage and the builder must agree on about a disk set: how many volumes the
// installer reads at most and what each volume is called. Pure, shared by setup.exe and mksetup.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Volumes (one per disk) that the copy stage reads at most; one beyond is never asked for.
constexpr int MaxDiskCount = 4;

// The name of volume k (1 to MaxDiskCount) of a set whose first volume is named first: the
// first name itself, then its extension replaced by ".002", ".003", ".004" ("Pelworth.001"
// gives "Pelworth.003" for k = 3).
std::string VolumeName(const std::string& first, int k);

// The volumes an installer built with this DiskCount reads: 1 to MaxDiskCount (below 2 it reads
// only the first, above MaxDiskCount it stops there).
int InstallerVolumes(int32_t diskCount);

// The text that tells the user that volume disk at volumePath does not match its sum: it names
// the disk and the file, says it is damaged and asks for another copy, to be shown with Retry
// and Cancel.
std::string DamagedDiskMessage(int disk, const std::string& volumePath);
