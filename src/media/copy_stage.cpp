#include "media/copy_stage.h"

#include <exception>
#include <new>

#include "media/setup_trailer.h"
#include "setup/profile.h"
#include "setup/state.h"
#include "system/directories.h"
#include "system/paths.h"
#include "ui/conventions.h"
#include "ui/meter.h"

namespace {

constexpr int kLastDisk = 4;  // volumes beyond the fourth are never asked for

// Disk k (2 to 4) at index k - 2. Three constant texts, not formatted from a number.
constexpr const char* kDiskPrompts[] = {
    "Please Insert Disk number 2",
    "Please Insert Disk number 3",
    "Please Insert Disk number 4",
};
constexpr const char* kDiskExtensions[] = {".002", ".003", ".004"};

// The copy's working state, for the block callback.
int32_t CopiedCount = 0;                       // bytes copied over all volumes
MeterRule CopyRule = MeterRule::Always;        // the rule of the volume being copied
HANDLE VolumeHandle = INVALID_HANDLE_VALUE;    // the volume being read
HANDLE StagingOut = INVALID_HANDLE_VALUE;      // the staging file being written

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

void ShowCopyProgress(DWORD bytes) {
  CopiedCount += static_cast<int32_t>(bytes);
  MeterUpdate(CopiedCount, ExpectedArchiveSize, CopyRule);
  PumpMessages();
}

// Opens a volume for reading; a failure is reported and stops the stage.
bool OpenVolume(HWND dialog, const std::string& volumePath) {
  VolumeHandle = CreateFileA(volumePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (VolumeHandle != INVALID_HANDLE_VALUE) return true;
  StopStage(dialog, FileMessage("open", volumePath, GetLastError()));
  return false;
}

// Copies the open volume to the end of the staging file and closes it. A failure is reported
// and stops the stage.
void CopyVolume(HWND dialog, const std::string& volumePath, const std::string& stagingPath,
                MeterRule rule) {
  CopyRule = rule;
  DWORD error = 0;
  CopyResult result = CopyBlocks(VolumeHandle, StagingOut, -1, ShowCopyProgress, &error);
  CloseIfOpen(&VolumeHandle);
  if (result == CopyResult::ReadFailed) StopStage(dialog, FileMessage("read", volumePath, error));
  if (result == CopyResult::WriteFailed) StopStage(dialog, FileMessage("write", stagingPath, error));
}

// Asks for the disk until its volume is at volumePath; false when the user gave up (Cancel with
// the volume still missing), which clears ContinueFlag.
bool WaitForVolume(HWND dialog, const std::string& volumePath, const char* prompt) {
  while (!FileExists(volumePath) && ContinueFlag != 0) {
    int answer = MessageBoxA(dialog, prompt, ProductName.c_str(), MB_OKCANCEL);
    if (FileExists(volumePath)) break;
    if (answer == IDOK)
      MessageBoxA(dialog, WrongDiskMessage.c_str(), "", MB_OK);
    else
      ContinueFlag = 0;
  }
  return ContinueFlag != 0;
}

void RunCopyWork(HWND dialog) {
  std::string reason;
  if (!ReadSetupTrailer(&reason)) {
    StopStage(dialog, "The setup program is damaged and cannot install " + ProductName +
                          ":\r\n" + reason + "\r\nPlease use an undamaged copy of the disks.");
    return;
  }
  std::string firstVolume = JoinPath(SourceDir, VolumeFile);
  std::string stagingPath = JoinPath(DestinationDir, StagingFileName);
  if (!OpenVolume(dialog, firstVolume)) return;
  StagingOut = CreateFileA(stagingPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (StagingOut == INVALID_HANDLE_VALUE) {
    StopStage(dialog, FileMessage("create", stagingPath, GetLastError()));
    return;
  }
  StagingFileWritten = true;
  CopiedCount = 0;
  CopyVolume(dialog, firstVolume, stagingPath, MeterRule::Always);
  for (int disk = 2; disk <= kLastDisk; ++disk) {
    if (DiskCount < disk || ContinueFlag == 0) break;
    VolumeFile = ReplaceExtension(VolumeFile, kDiskExtensions[disk - 2]);
    std::string volumePath = JoinPath(SourceDir, VolumeFile);
    if (!WaitForVolume(dialog, volumePath, kDiskPrompts[disk - 2])) break;
    if (!OpenVolume(dialog, volumePath)) break;
    CopyVolume(dialog, volumePath, stagingPath, MeterRule::WhenChangedUpTo100);
  }
}

void CloseCopyFiles() {
  CloseIfOpen(&VolumeHandle);
  CloseIfOpen(&StagingOut);
}

}  // namespace

CopyResult CopyBlocks(HANDLE from, HANDLE to, int64_t limit, BlockDoneProc blockDone,
                      DWORD* error) {
  static uint8_t block[BufferBlockSize];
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

INT_PTR WorkDialogMessage(HWND dialog, UINT message, WPARAM wParam, void (*work)(HWND),
                          void (*closeFiles)(), const char* activity) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowTextA(dialog, "Please Stand By...");
      MeterSetUp(dialog);
      SetFocus(GetDlgItem(dialog, IDCANCEL));
      PostMessageA(dialog, StartWorkMessage, 0, 0);
      return 0;
    case WM_COMMAND:
    case WM_SYSCOMMAND:
      if (CommandId(wParam) == IDCANCEL && ConfirmExit()) ContinueFlag = 0;
      return 0;
    case WM_DESTROY:
      ContinueFlag = 0;
      return 0;
    case StartWorkMessage:
      try {
        work(dialog);
      } catch (const std::bad_alloc&) {
        StageFailure = std::string("Setup ran out of memory while ") + activity + ".";
        ContinueFlag = 0;
      } catch (const std::exception& e) {
        StageFailure = std::string("Setup met an error while ") + activity + ": " + e.what();
        ContinueFlag = 0;
      }
      closeFiles();
      MeterTearDown();
      EndDialog(dialog, ContinueFlag);
      return 1;
    default:
      return 0;
  }
}

INT_PTR CALLBACK CopyStageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return WorkDialogMessage(dialog, message, wParam, RunCopyWork, CloseCopyFiles,
                           "copying the installation disks");
}
