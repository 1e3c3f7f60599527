// The installer reads what mksetup appended to its own program file: the file list, the volume
// sums and the product record (Win32).
#pragma once
#include <string>

// Opens the running program's own file (GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), reads at
// most the last SetupTailMaxBytes of its own data (in front of a signature, by FindDataEnd in
// media/signature_pure.h) and parses them with ParseSetupTrailer and ParseVolumeSums
// (media/trailer_pure.h).
// true: FileTable, FileTableTail and UnpackedSize hold the trailer (any earlier list is freed),
// DiskSums the volume sums (Count 0 when the program carries none).
// false: the FileTable is empty, UnpackedSize and DiskSums.Count are 0, and *reason says in
// plain words why (the file cannot be opened or read, its signature is damaged, its end carries
// no valid file list, damaged sums, or sums of fewer volumes than InstallerVolumes(DiskCount),
// which would let the others in unchecked). The file is closed again in both cases.
[[nodiscard]] bool ReadSetupTrailer(std::string* reason);

// Reads the product record (run/product_record.h) in front of the volume sums at the end of the
// running program's file into the profile (ApplyProductRecord). true when it was read, when
// the program carries none (then the profile keeps its built-in values), and when the end of
// the file cannot be read at all (the copy stage reports that); false with *reason when the
// record is damaged or cannot be read. Leaves DiskSums empty.
[[nodiscard]] bool ReadProductRecord(std::string* reason);

// The words of a setup program that cannot be used: what is damaged (reason), and what to do.
std::string DamagedSetupText(const std::string& reason);
