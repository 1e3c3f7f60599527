// The install record that setup.exe leaves in the destination (system/install_record_pure.h):
// the stages note what they write, and the closing steps write the record from the notes.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

// A file of size bytes whose CRC-32 is crc that this run wrote in the destination.
void NoteWrittenFile(const std::string& path, uint64_t size, uint32_t crc);
// A help book of size bytes whose CRC-32 is crc that this run wrote outside the destination,
// and whether it, and the index that WinHelp keeps beside it, were there before this run.
void NoteHelpBook(const std::string& path, uint64_t size, uint32_t crc, bool bookThereBefore,
                  bool indexThereBefore);
// The shortcut this run saved.
void NoteShortcut(const std::string& path);

// Writes DestinationDir\UnInstal.Rec from the notes, the uninstall entry's name (the entry is
// written next, with the record's sum) and the folders this run created, and keeps its sum in
// the product's RecordSumsKey; adds 1 to the count of users of each shared help book it wrote
// (SharedDllsKey) that the earlier installation into this folder did not count. Logs what it
// wrote. Gives in sha256 the SHA-256 of the file as written, in hex. False with *error set when
// the record could not be written in full.
[[nodiscard]] bool WriteInstallRecord(DWORD* error, std::string* sha256);

// The record's path in the destination.
std::string InstallRecordPath();
