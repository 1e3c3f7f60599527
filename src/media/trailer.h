// The installer reads what mksetup appended to its own program file: the file list, the volume
// sums and the product record (Win32).
#pragma once
#include <string>

// Opens the running program's own file (GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), reads
// what mksetup appended in front of a signature (FindDataEnd in media/signature_pure.h): the sum
// block at its end and every byte the block counts, and checks them whole with ParsePackedEnd
// (media/trailer_pure.h) before anything of them is used.
// true: FileTable, FileTableTail and UnpackedSize hold the trailer (any earlier list is freed),
// DiskSums the volume sums (Count 0 when the program carries none).
// false: the FileTable is empty, UnpackedSize and DiskSums.Count are 0, and *reason says in
// plain words why (the file cannot be opened or read, its signature is damaged, the sum block is
// missing or damaged, the part that is damaged: the file list, the volume sums or the product
// record, or sums of fewer volumes than InstallerVolumes(DiskCount), which would let the others
// in unchecked). The file is closed again in both cases.
[[nodiscard]] bool ReadSetupTrailer(std::string* reason);

// Reads and checks the same at start-up, before any window, and puts the product record's values
// into the profile (ApplyProductRecord). true when all is sound (a program packed without a
// record keeps the profile's built-in values); false with *reason as ReadSetupTrailer's
// otherwise, the profile untouched. Leaves the FileTable and DiskSums as they are.
[[nodiscard]] bool ReadProductRecord(std::string* reason);

// The words of a setup program that cannot be used: what is damaged (reason), and what to do.
std::string DamagedSetupText(const std::string& reason);
