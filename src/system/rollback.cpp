#include "system/rollback.h"

#include "run/profile.h"
#include "run/state.h"
#include "run/texts.h"
#include "system/files.h"
#include "system/files_pure.h"
#include "system/kept_files.h"
#include "system/rollback_pure.h"

namespace {

HANDLE KeptList = INVALID_HANDLE_VALUE;  // the list, open while the run adds to it
uint32_t KeptCount = 0;                  // the files kept aside so far, named 1 to KeptCount

std::string KeptFolder() { return JoinPath(DestinationDir, KeptFolderName); }

// Writes text at the list's end and onto the disk.
bool AddToList(const std::string& text) {
  DWORD done = 0;
  return WriteFile(KeptList, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) &&
         done == text.size() && FlushFileBuffers(KeptList);
}

// Makes the kept folder (hidden: it is no file of the product's) and the list in it. A folder
// of that name that is there already was left by someone else and is not used.
bool StartList(DWORD* error) {
  const std::string folder = KeptFolder();
  if (!CreateDirectoryA(folder.c_str(), nullptr)) {
    *error = GetLastError();
    return false;
  }
  SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
  KeptList = CreateFileA(JoinPath(folder, KeptListName).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (KeptList != INVALID_HANDLE_VALUE && AddToList(std::string(KeptListHeader) + "\r\n"))
    return true;
  *error = GetLastError();
  CloseIfOpen(&KeptList);
  DeleteFileA(JoinPath(folder, KeptListName).c_str());
  RemoveDirectoryA(folder.c_str());
  return false;
}

RecordPlaces PlacesOfRun() {
  RecordPlaces places;
  places.Folder = DestinationDir;
  places.HelpFolder = JoinPath(WindowsDir, "Help");
  places.FileList = ProductTexts[PvFileList];
  return places;
}

// Puts back what the list names; true when nothing stays kept aside.
bool PutBack(std::string* path, DWORD* error) {
  switch (PutBackKeptFiles(PlacesOfRun(), path, error)) {
    case PutBackResult::NothingKept:
    case PutBackResult::PutBack:
      return true;
    case PutBackResult::Refused:
      *path = JoinPath(KeptFolder(), KeptListName);
      *error = ERROR_INVALID_DATA;
      return false;
    case PutBackResult::Failed:
      return false;
  }
  return false;
}

}  // namespace

bool KeepAside(const std::string& path, DWORD* error) {
  if (KeptList == INVALID_HANDLE_VALUE && !StartList(error)) return false;
  const bool there = FileExists(path);
  const KeptItem item = {there ? KeptCount + 1 : 0, path};
  if (!AddToList(KeptLine(item))) {
    *error = GetLastError();
    return false;
  }
  if (!there) return true;
  KeptCount = item.Number;  // its number is taken, moved or not
  if (!MoveFileA(path.c_str(), JoinPath(KeptFolder(), Decimal(item.Number).Digits).c_str())) {
    *error = GetLastError();
    return false;
  }
  return true;
}

bool RollBack(std::string* path, DWORD* error) {
  if (KeptList == INVALID_HANDLE_VALUE) return true;
  CloseIfOpen(&KeptList);
  KeptCount = 0;
  return PutBack(path, error);
}

void DiscardKept() {
  if (KeptList == INVALID_HANDLE_VALUE) return;
  CloseIfOpen(&KeptList);
  const std::string folder = KeptFolder();
  DeleteFileA(JoinPath(folder, KeptListName).c_str());
  for (uint32_t number = 1; number <= KeptCount; ++number)
    DeleteFileA(JoinPath(folder, Decimal(number).Digits).c_str());
  KeptCount = 0;
  RemoveDirectoryA(folder.c_str());
}

bool PutBackInterrupted(std::string* path, DWORD* error) { return PutBack(path, error); }
