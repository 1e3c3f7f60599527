// Directory tests and the creation of the destination (Win32). No messages, no exceptions.
#pragma once
#include <string>

bool IsDriveValid(char letter);
bool DirectoryExists(const std::string& path);
// Creates (last component only) and enters path unless it exists; sets DestinationDir then.
bool MakeDestinationDir(const std::string& path);
// True when a file (not a directory) exists at path.
bool FileExists(const std::string& path);
