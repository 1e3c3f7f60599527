// A run's files kept aside (system/rollback_pure.h): before a stage writes a file, KeepAside
// moves the one that is there into the kept folder in the destination, after a line in the
// list says so; a cancelled or failed run puts everything back (RollBack), one that succeeds
// lets the kept files go (DiscardKept). A run that was killed leaves the list, and the next
// run into the folder (PutBackInterrupted), or the uninstaller, puts its files back.
#pragma once
#include <windows.h>

#include <string>

// Before the run writes path: notes it in the list and, when a file is there, moves it aside.
// False when neither could be done (*error says why): path must then not be written.
[[nodiscard]] bool KeepAside(const std::string& path, DWORD* error);

// After a cancel or a failure: deletes what the run wrote and puts back what it kept aside.
// Gives false with *path and *error when something could not be put back; it then stays in
// the kept folder, where the next run or the uninstaller finds it.
[[nodiscard]] bool RollBack(std::string* path, DWORD* error);

// After the run has written its record and entry: the kept files go, the list first.
void DiscardKept();

// When the destination was accepted: puts back what a run into it that did not end (the
// machine went off) kept aside. False with *path and *error when a file could not be put
// back, or the list is not one that setup.exe wrote (*error is then ERROR_INVALID_DATA).
[[nodiscard]] bool PutBackInterrupted(std::string* path, DWORD* error);
