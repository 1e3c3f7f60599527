// The install record that setup.exe leaves in the destination (system/install_record_pure.h):
// the stages note what they write, and the closing steps write the record from the notes.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

// A file of size bytes that this run wrote in the destination.
void NoteWrittenFile(const std::string& path, uint64_t size);
// A help book of size bytes that this run wrote outside the destination, and whether it, and
// the index that WinHelp keeps beside it, were there before this run.
void NoteHelpBook(const std::string& path, uint64_t size, bool bookThereBefore,
                  bool indexThereBefore);
// The shortcut this run saved.
void NoteShortcut(const std::string& path);

// Writes DestinationDir\UnInstal.Rec from the notes, the folders this run created and, when
// entryWritten, the uninstall entry's name; adds this installation to the users of the shared
// help book (HelpUsersKey). Logs what it wrote. False with *error set when the record could not
// be written in full (the file is then deleted).
[[nodiscard]] bool WriteInstallRecord(bool entryWritten, DWORD* error);

// The record's path in the destination.
std::string InstallRecordPath();
