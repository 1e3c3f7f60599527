/*
 * Copies between two open file handles in fixed blocks and turns Win32 file errors into plain
 * words for the stage dialogs. CopyBlocks reads through one static buffer, so only one copy may
 * run at a time, and it checks ContinueFlag before each block. StopStage clears that flag after
 * its message box, so the next check ends a running copy with Stopped.
 */
#include "media/stage_files.h"

#include "run/profile.h"
#include "run/state.h"
#include "run/continue_flag.h"

namespace {

// Only the listed codes get words; any other code gives null, and FileMessage then shows the
// number instead.
const char* FileProblem(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return "the file is missing";
    case ERROR_PATH_NOT_FOUND: return "its folder is missing";
    case ERROR_ACCESS_DENIED: return "access to it is denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "it is in use by another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "the disk is full";
    case ERROR_HANDLE_EOF: return "the file ends too early; it is damaged or incomplete";
    case ERROR_WRITE_PROTECT: return "the disk is write-protected";
    case ERROR_NOT_READY: return "the drive is not ready";
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_SECTOR_NOT_FOUND: return "the disk is damaged";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME: return "the name is not valid here";
    default: return nullptr;
  }
}

}  // namespace

CopyResult CopyBlocks(HANDLE from, HANDLE to, int64_t limit, BlockDoneProc blockDone,
                      DWORD* error) {
  static uint8_t block[BufferBlockSize];
  int64_t copied = 0;
  while (limit < 0 || copied < limit) {
    if (ContinueFlag == 0) return CopyResult::Stopped;
    DWORD want = BufferBlockSize;
    // With blocks of 2048 bytes and a limit of 5000, the reads ask for 2048, 2048, then 904.
    if (limit >= 0 && limit - copied < want) want = static_cast<DWORD>(limit - copied);
    DWORD got = 0;
    if (!ReadFile(from, block, want, &got, nullptr)) {
      *error = GetLastError();
      return CopyResult::ReadFailed;
    }
    // Zero bytes means the source has ended: that is the goal when limit is negative, and too
    // early otherwise.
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
    // A write that puts fewer bytes than asked is reported as a full disk.
    if (put != got) {
      *error = ERROR_DISK_FULL;
      return CopyResult::WriteFailed;
    }
    copied += got;
    if (blockDone != nullptr) blockDone(got);
  }
  return CopyResult::Done;
}

std::string FileMessage(const std::string& action, const std::string& path, DWORD error) {
  const char* problem = FileProblem(error);
  std::string words = problem != nullptr ? problem
                                         : "Windows reports error " + std::to_string(error);
  return "Setup cannot " + action + " " + path + ":\r\n" + words + ".";
}

void StopStage(HWND dialog, const std::string& text) {
  MessageBoxA(dialog, text.c_str(), ProductName.c_str(), MB_OK);
  ContinueFlag = 0;
}

void CloseIfOpen(HANDLE* handle) {
  if (*handle != INVALID_HANDLE_VALUE) CloseHandle(*handle);
  *handle = INVALID_HANDLE_VALUE;
}

