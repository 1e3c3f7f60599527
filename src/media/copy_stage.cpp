#include "media/copy_stage.h"

#include "media/copy_stage_pure.h"
#include "media/trailer.h"
#include "run/profile.h"
#include "run/state.h"
#include "system/files.h"
#include "system/files_pure.h"
#include "ui/conventions.h"
#include "ui/meter.h"
#include "ui/work_dialog.h"

namespace {

// Disk k (2 to 4) at index k - 2. Three constant texts, not formatted from a number.
constexpr const char* DiskPrompts[] = {
    "Please Insert Disk number 2",
    "Please Insert Disk number 3",
    "Please Insert Disk number 4",
};
static_assert(sizeof DiskPrompts / sizeof DiskPrompts[0] == MaxDiskCount - 1,
              "one prompt for each disk after the first");

// The copy's working state, for the block callback.
int32_t CopiedCount = 0;                       // bytes copied over all volumes
MeterRule CopyRule = MeterRule::Always;        // the rule of the volume being copied
HANDLE VolumeHandle = INVALID_HANDLE_VALUE;    // the volume being read
HANDLE StagingOut = INVALID_HANDLE_VALUE;      // the staging file being written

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
    int answer = ShowMessage(dialog, prompt, MB_OKCANCEL);
    if (FileExists(volumePath)) break;
    if (answer == IDOK)
      ShowMessage(dialog, "", WrongDiskMessage, MB_OK);
    else
      ContinueFlag = 0;
  }
  return ContinueFlag != 0;
}

void RunCopyWork(HWND dialog) {
  std::string reason;
  if (!ReadSetupTrailer(&reason)) {
    SetupDamaged = true;
    StopStage(dialog, "The setup program is damaged and cannot install " + ProductName +
                          ":\r\n" + reason + "\r\nPlease use an undamaged copy of the disks.");
    return;
  }
  std::string firstVolume = JoinPath(SourceDir, VolumeFile);
  std::string stagingPath = StagingPath();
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
  for (int disk = 2; disk <= MaxDiskCount; ++disk) {
    if (DiskCount < disk || ContinueFlag == 0) break;
    VolumeFile = VolumeName(VolumeFile, disk);
    std::string volumePath = JoinPath(SourceDir, VolumeFile);
    if (!WaitForVolume(dialog, volumePath, DiskPrompts[disk - 2])) break;
    if (!OpenVolume(dialog, volumePath)) break;
    CopyVolume(dialog, volumePath, stagingPath, MeterRule::WhenChangedUpTo100);
  }
}

void CloseCopyFiles() {
  CloseIfOpen(&VolumeHandle);
  CloseIfOpen(&StagingOut);
}

}  // namespace

INT_PTR CALLBACK CopyStageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return WorkDialogMessage(dialog, message, wParam, RunCopyWork, CloseCopyFiles,
                           "copying the installation disks");
}
