// What an installation can leave behind in the Wine prefix, read from outside: every directory
// and file below C:\ (with its size and last write time) and every key and value of
// HKEY_LOCAL_MACHINE\Software and HKEY_CURRENT_USER. Two snapshots compared show what a run
// added, removed or changed.
#pragma once
#include <map>
#include <string>
#include <vector>

// Each entry by its path ("C:\...", "HKLM\...", "HKCU\..."; a value as key + "::" + name),
// with a description that changes when the entry does.
using PrefixSnapshot = std::map<std::string, std::string>;

// Folders below which nothing is recorded (the tests' own ground), in any case.
PrefixSnapshot TakePrefixSnapshot(const std::vector<std::string>& skipFolders);

// One line per difference: "+ path" added, "- path" removed, "~ path" changed.
std::vector<std::string> PrefixDifferences(const PrefixSnapshot& before,
                                           const PrefixSnapshot& after);
