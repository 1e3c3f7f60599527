/*
 * Records every file and folder below C: and every key and value under HKLM\Software and HKCU as a
 * map from path to description, so two snapshots can be compared. Folders are marked "folder" and
 * keys "key". Files carry their size and write time, and values carry their type and data.
 * PrefixDifferences walks two snapshots in key order and reports what was removed, added or
 * changed.
 */
#include "driver/prefix_snapshot.h"

#include <windows.h>

#include <cstdio>

namespace {

// Compares whole paths without regard to case. A matching folder is left out together with
// everything below it.
bool Skipped(const std::string& path, const std::vector<std::string>& skipFolders) {
  for (const std::string& folder : skipFolders)
    if (lstrcmpiA(path.c_str(), folder.c_str()) == 0) return true;
  return false;
}

void AddFiles(const std::string& dir, const std::vector<std::string>& skipFolders,
              PrefixSnapshot* shot) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (Skipped(path, skipFolders)) continue;
      (*shot)[path + "\\"] = "folder";
      // Wine's links into the Unix side (the user's Desktop and the like lead to $HOME) are not
      // followed; the search data does not mark them, the attributes do.
      if (!(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT))
        AddFiles(path, skipFolders, shot);
    } else {
      // Size and last write time together, so a rewrite that keeps the same size still shows up as
      // a change.
      char description[64];
      std::snprintf(description, sizeof description, "%lu:%lu %lu:%lu",
                    found.nFileSizeHigh, found.nFileSizeLow,
                    found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime);
      (*shot)[path] = description;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// key is the path used to open the key under root, while shown is the name used in the snapshot.
// Subkey names are collected before the handle closes and are recursed into afterwards. A key that
// cannot be opened is left out. A value too large for the 64 KiB buffer is recorded with its type
// only, and other read errors skip that value.
void AddKey(HKEY root, const std::string& key, const std::string& shown, PrefixSnapshot* shot) {
  // The performance counters' texts are made up on each read, and reading them under Wine does
  // not come back.
  const std::string perflib = "\\Windows NT\\CurrentVersion\\Perflib";
  // Matches only at the end of the shown path, so Perflib and all its subkeys are skipped.
  if (shown.size() > perflib.size() &&
      shown.compare(shown.size() - perflib.size(), perflib.size(), perflib) == 0)
    return;
  HKEY handle;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return;
  (*shot)[shown + "\\"] = "key";
  std::vector<char> name(16384);
  std::vector<BYTE> data(1 << 16);
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = static_cast<DWORD>(name.size()), dataSize = static_cast<DWORD>(data.size());
    DWORD type = 0;
    LONG result =
        RegEnumValueA(handle, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) continue;
    std::string description = std::to_string(type) + ":";
    if (result == ERROR_SUCCESS) description.append(reinterpret_cast<char*>(data.data()), dataSize);
    (*shot)[shown + "::" + std::string(name.data(), nameSize)] = description;
  }
  std::vector<std::string> subkeys;
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    if (RegEnumKeyExA(handle, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    subkeys.emplace_back(name.data(), nameSize);
  }
  RegCloseKey(handle);
  for (const std::string& subkey : subkeys)
    AddKey(root, key.empty() ? subkey : key + "\\" + subkey, shown + "\\" + subkey, shot);
}

}  // namespace

PrefixSnapshot TakePrefixSnapshot(const std::vector<std::string>& skipFolders) {
  PrefixSnapshot shot;
  AddFiles("C:", skipFolders, &shot);
  AddKey(HKEY_LOCAL_MACHINE, "Software", "HKLM\\Software", &shot);
  // An empty key opens the root itself, and its subkeys are then joined without a leading
  // backslash.
  AddKey(HKEY_CURRENT_USER, "", "HKCU", &shot);
  return shot;
}

// Merges the two ordered maps in a single pass. A path only in before gives "- path", a path only
// in after gives "+ path", and a path in both with different descriptions gives "~ path". The
// lines come out in path order.
std::vector<std::string> PrefixDifferences(const PrefixSnapshot& before,
                                           const PrefixSnapshot& after) {
  std::vector<std::string> lines;
  auto b = before.begin();
  auto a = after.begin();
  while (b != before.end() || a != after.end()) {
    if (a == after.end() || (b != before.end() && b->first < a->first)) {
      lines.push_back("- " + (b++)->first);
    } else if (b == before.end() || a->first < b->first) {
      lines.push_back("+ " + (a++)->first);
    } else {
      if (a->second != b->second) lines.push_back("~ " + a->first);
      ++a;
      ++b;
    }
  }
  return lines;
}
