/*
 * Puts back what a run kept aside, using the list in the installation's kept folder, and tests
 * paths for links. PutBackKeptFiles reads the list, refuses it unless ListTrusted finds every path
 * placed and no link on the way, then walks the items last to first: it deletes what was written
 * and moves kept copies back.
 */
#include "system/kept_files.h"

#include <vector>

#include "run/texts.h"
#include "system/files_pure.h"
#include "system/rollback_pure.h"

bool IsLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string LinkOnTheWay(const std::string& root, const std::string& path) {
  if (IsLink(root)) return root;
  // Each folder between root and path is tested, but not path itself. For root C:\MG and path
  // C:\MG\A\B.EXE the search starts past the backslash after MG and tests only C:\MG\A.
  for (size_t at = path.find('\\', root.size() + 1); at != std::string::npos;
       at = path.find('\\', at + 1))
    if (IsLink(path.substr(0, at))) return path.substr(0, at);
  return std::string();
}

namespace {

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Reads the list; false when there is none, or no list can be read (*refused then).
bool ReadList(const std::string& listPath, std::vector<KeptItem>* items, bool* refused) {
  *refused = false;
  const HANDLE file = CreateFileA(listPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *refused = GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND;
    return false;
  }
  // This asks for one byte more than the limit, so a list that is too long shows as done above
  // MaxKeptListBytes rather than being cut short.
  std::string text(MaxKeptListBytes + 1, '\0');
  DWORD done = 0;
  const bool read = ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &done, nullptr);
  CloseHandle(file);
  text.resize(done);
  *refused = !read || done > MaxKeptListBytes || !ReadKeptList(text, items);
  return !*refused;
}

// Whether the list may be acted on: every path where setup.exe writes, none behind a link.
bool ListTrusted(const RecordPlaces& places, const std::string& kept,
                 const std::vector<KeptItem>& items) {
  if (!LinkOnTheWay(places.Folder, JoinPath(kept, KeptListName)).empty()) return false;
  for (const KeptItem& item : items) {
    if (!KeptPathPlaced(places, item.Path)) return false;
    // Only paths below the folder are checked for links from it. Others pass on KeptPathPlaced
    // alone.
    if (RecordPathBelow(item.Path, places.Folder) &&
        !LinkOnTheWay(places.Folder, item.Path).empty())
      return false;
  }
  return true;
}

}  // namespace

PutBackResult PutBackKeptFiles(const RecordPlaces& places, std::string* path, DWORD* error,
                               const std::string& running) {
  const std::string kept = JoinPath(places.Folder, KeptFolderName);
  const std::string listPath = JoinPath(kept, KeptListName);
  std::vector<KeptItem> items;
  bool refused = false;
  if (!ReadList(listPath, &items, &refused))
    return refused ? PutBackResult::Refused : PutBackResult::NothingKept;
  if (!ListTrusted(places, kept, items)) return PutBackResult::Refused;
  // The items are undone last to first. *path names the item at hand, so it is the one reported on
  // failure.
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    *path = item->Path;
    const std::string from = JoinPath(kept, Decimal(item->Number).Digits);
    // A kept file that is not there was never moved: what is at its place is still its own.
    if (item->Number != 0 && !IsFile(from)) continue;
    // The running program's file stays where it is. Only its kept copy, if any, is dropped.
    if (!running.empty() && SameRecordPath(item->Path, running)) {
      if (item->Number != 0) DeleteFileA(from.c_str());
      continue;
    }
    if (IsFile(item->Path) && !DeleteFileA(item->Path.c_str())) {
      *error = GetLastError();
      return PutBackResult::Failed;
    }
    // Number 0 has no kept copy, so its file is only deleted. MoveFileA does not replace an
    // existing file, hence the delete above.
    if (item->Number != 0 && !MoveFileA(from.c_str(), item->Path.c_str())) {
      *error = GetLastError();
      return PutBackResult::Failed;
    }
  }
  // The results are ignored. RemoveDirectoryA leaves a kept folder that still holds anything.
  DeleteFileA(listPath.c_str());
  RemoveDirectoryA(kept.c_str());
  return PutBackResult::PutBack;
}
