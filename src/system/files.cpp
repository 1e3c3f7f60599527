#include "system/files.h"

#include <vector>

#include "run/blocks.h"
#include "run/continue_flag.h"
#include "run/profile.h"
#include "run/state.h"
#include "run/texts.h"
#include "system/files_pure.h"
#include "system/log.h"

// Attribute bits that a search reports; the directory bit decides.
constexpr DWORD DirectoryAttribute = FILE_ATTRIBUTE_DIRECTORY;  // 0x10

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
  return FirstEntryAttributes(tested, &attributes) && (attributes & DirectoryAttribute) != 0;
}

// Creates one folder and notes it as this run's; false with *error set when it cannot. Only a
// whole path is created and recorded: the clean-up removes by these strings later, when
// another folder may be current. A folder that is there already is no failure, and not this
// run's.
static bool CreateFolder(const std::string& path, DWORD* error) {
  if (!IsFullPath(path)) {
    *error = ERROR_INVALID_NAME;
    LogError(Words(PvLogFolderNotWhole, path.c_str()), *error);
    return false;
  }
  if (!CreateDirectoryA(path.c_str(), nullptr)) {
    *error = GetLastError();
    if (*error == ERROR_ALREADY_EXISTS && DirectoryExists(path)) return true;
    LogError(Words(PvLogFolderNotCreated, path.c_str()), *error);
    return false;
  }
  CreatedFolders.push_back(path);
  DestinationDirCreated = true;
  LogLine(Words(PvLogFolderCreated, path.c_str()));
  return true;
}

bool MakeDestinationDir(const std::string& path, DWORD* error) {
  if (DirectoryExists(path)) return true;
  // A failed creation is judged by the change of directory below: it fails unless a directory
  // of that name is there after all.
  DWORD created = NO_ERROR;
  if (CreateFolder(path, &created)) DestinationDirCreated = true;
  if (!SetCurrentDirectoryA(path.c_str())) {
    const DWORD entered = GetLastError();
    if (error != nullptr)
      *error = created != NO_ERROR && created != ERROR_ALREADY_EXISTS ? created : entered;
    return false;
  }
  DestinationDir = path;
  return true;
}

bool MakeParentFolders(const std::string& path, std::string* failed, DWORD* error) {
  for (const std::string& parent : ParentFolders(path)) {
    if (DirectoryExists(parent)) continue;
    if (!CreateFolder(parent, error)) {
      *failed = parent;
      return false;
    }
  }
  return true;
}

void RemoveCreatedFolders(size_t keep) {
  while (CreatedFolders.size() > keep) {
    const std::string folder = CreatedFolders.back();
    CreatedFolders.pop_back();
    if (!IsFullPath(folder)) continue;  // never recorded (CreateFolder); no current-folder guess
    if (DestinationDirCreated && folder == DestinationDir) SetCurrentDirectoryA(WindowsDir);
    if (RemoveDirectoryA(folder.c_str()))
      LogLine(Words(PvLogFolderRemoved, folder.c_str()));
    else
      LogError(Words(PvLogFolderKept, folder.c_str()), GetLastError());
  }
}

// GetDiskFreeSpaceExA is missing from the first Windows 95: looked up, with the older call as
// the fallback, which wants the drive's root on the systems that lack the newer one.
typedef BOOL(WINAPI* DiskFreeSpaceExProc)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER,
                                          PULARGE_INTEGER);

bool DiskSpaceOf(const std::string& folder, uint64_t* free, uint64_t* cluster) {
  const std::string dir = JoinPath(folder, "");
  const std::string root = dir.substr(0, 3);
  DWORD sectors = 0, sectorBytes = 0, freeClusters = 0, clusters = 0;
  const bool counted =
      GetDiskFreeSpaceA(dir.c_str(), &sectors, &sectorBytes, &freeClusters, &clusters) ||
      GetDiskFreeSpaceA(root.c_str(), &sectors, &sectorBytes, &freeClusters, &clusters);
  *cluster = counted && sectors * sectorBytes > 0 ? uint64_t{sectors} * sectorBytes : 1;
  const auto freeSpaceEx = reinterpret_cast<DiskFreeSpaceExProc>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA")));
  ULARGE_INTEGER available = {}, total = {}, unused = {};
  if (freeSpaceEx != nullptr && freeSpaceEx(dir.c_str(), &available, &total, &unused)) {
    *free = available.QuadPart;
    return true;
  }
  if (!counted) return false;
  *free = uint64_t{freeClusters} * *cluster;
  return true;
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & DirectoryAttribute) == 0;
}

// The longest path Windows allows, in characters with the terminating zero.
constexpr DWORD LongestPath = 32768;

std::string OwnProgramPath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    // A path that fills the buffer may have been cut short: try again with more room.
    if (length < buffer.size()) return std::string(buffer.data(), length);
    if (buffer.size() >= LongestPath) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

std::string OwnDirectory() { return DirectoryPart(OwnProgramPath()); }

std::string StagingPath() { return JoinPath(DestinationDir, StagingFileName); }
std::string MainProgramPath() { return JoinPath(DestinationDir, MainProgramFile); }
std::string UninstallerPath() { return JoinPath(DestinationDir, UninstallerFile); }

namespace {

ProductValue FileProblem(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return PvProblemFileMissing;
    case ERROR_PATH_NOT_FOUND: return PvProblemFolderMissing;
    case ERROR_ACCESS_DENIED: return PvProblemAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return PvProblemInUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return PvProblemDiskFull;
    case ERROR_HANDLE_EOF: return PvProblemFileEnds;
    case ERROR_WRITE_PROTECT: return PvProblemWriteProtected;
    case ERROR_NOT_READY: return PvProblemNotReady;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_SECTOR_NOT_FOUND: return PvProblemDiskDamaged;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME: return PvProblemNameNotValid;
    default: return PvProblemOther;
  }
}

}  // namespace

CopyResult CopyBlocks(HANDLE from, HANDLE to, int64_t limit, BlockDoneProc blockDone,
                      DWORD* error) {
  // Taken from the heap once and kept: a zeroed static array would be stored in the program
  // file (the compiler places such arrays in initialised data), which is shipped on a floppy.
  static uint8_t* block = new uint8_t[BufferBlockSize];
  int64_t copied = 0;
  while (limit < 0 || copied < limit) {
    if (ContinueFlag == 0) return CopyResult::Stopped;
    DWORD want = BufferBlockSize;
    if (limit >= 0 && limit - copied < want) want = static_cast<DWORD>(limit - copied);
    DWORD got = 0;
    if (!ReadFile(from, block, want, &got, nullptr)) {
      *error = GetLastError();
      return CopyResult::ReadFailed;
    }
    if (got == 0) {
      if (limit < 0) return CopyResult::Done;
      *error = ERROR_HANDLE_EOF;
      return CopyResult::ReadFailed;
    }
    DWORD put = 0;
    if (!WriteFile(to, block, got, &put, nullptr)) {
      *error = GetLastError();
      return CopyResult::WriteFailed;
    }
    if (put != got) {
      *error = ERROR_DISK_FULL;
      return CopyResult::WriteFailed;
    }
    copied += got;
    if (blockDone != nullptr) blockDone(block, got);
  }
  return CopyResult::Done;
}

std::string ErrorWords(DWORD error) { return Words(FileProblem(error), Decimal(error).Digits); }

std::string FileMessage(ProductValue fault, const std::string& path, DWORD error) {
  return Words(fault, path.c_str(), ErrorWords(error).c_str());
}


// INVALID_FILE_SIZE and INVALID_SET_FILE_POINTER are also the low halves of valid answers: only
// the last error tells a failure.
bool FileLength(HANDLE file, uint64_t* size) {
  DWORD high = 0;
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  *size = static_cast<uint64_t>(high) << 32 | low;
  return true;
}

bool SeekTo(HANDLE file, uint64_t offset) {
  LONG high = static_cast<LONG>(offset >> 32);
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high,
                                   FILE_BEGIN);
  return low != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
}

void CloseIfOpen(HANDLE* handle) {
  if (*handle != INVALID_HANDLE_VALUE) CloseHandle(*handle);
  *handle = INVALID_HANDLE_VALUE;
}
