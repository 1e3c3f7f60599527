#include "system/directories.h"

#include <windows.h>

#include "run/state.h"
#include "system/paths.h"

// Attribute bits that a search reports; the directory bit decides.
constexpr DWORD kDirectoryAttribute = FILE_ATTRIBUTE_DIRECTORY;  // 0x10

bool IsDriveValid(char letter) {
  // The user's locale decides what counts as the upper case of the letter.
  char upper[2] = {letter, '\0'};
  CharUpperBuffA(upper, 1);
  if (upper[0] < 'A' || upper[0] > 'Z') return false;
  const char root[4] = {upper[0], ':', '\\', '\0'};
  // DRIVE_NO_ROOT_DIR (1) passes: only DRIVE_UNKNOWN (0) fails.
  return GetDriveTypeA(root) > DRIVE_UNKNOWN;
}

// The attributes of the first entry that a search for path finds; false when none is found.
static bool FirstEntryAttributes(const std::string& path, DWORD* attributes) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  *attributes = found.dwFileAttributes;
  FindClose(search);
  return true;
}

bool DirectoryExists(const std::string& path) {
  std::string tested = HasWildcards(path) ? DirectoryPart(path) : path;
  if (tested.empty()) return false;
  // A bare drive, a drive root or a one-letter drive-relative name: the drive alone decides.
  if (tested.size() <= 3) return IsDriveValid(tested[0]);
  if (tested.back() == '\\') tested.pop_back();  // one only
  DWORD attributes = 0;
  return FirstEntryAttributes(tested, &attributes) && (attributes & kDirectoryAttribute) != 0;
}

bool MakeDestinationDir(const std::string& path) {
  if (DirectoryExists(path)) return true;
  // A failed creation is judged by the change of directory below: it fails unless a directory
  // of that name is there after all.
  CreateDirectoryA(path.c_str(), nullptr);
  if (!SetCurrentDirectoryA(path.c_str())) return false;
  DestinationDir = path;
  return true;
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kDirectoryAttribute) == 0;
}
