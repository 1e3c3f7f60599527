#include "media/copy_stage.h"

#include "media/copy_stage_pure.h"
#include "media/trailer.h"
#include "media/trailer_pure.h"
#include "run/profile.h"
#include "run/state.h"
#include "run/texts.h"
#include "system/files.h"
#include "system/rollback.h"
#include "system/files_pure.h"
#include "system/log.h"
#include "system/log_pure.h"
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
static_assert(PvDisk4Prompt - PvDisk2Prompt == MaxDiskCount - 2, "and one value for each");

// The prompt for disk (2 to 4): the product record's, or the built-in words.
const char* DiskPrompt(int disk) {
  return ProductText(static_cast<ProductValue>(PvDisk2Prompt + disk - 2), DiskPrompts[disk - 2]);
}

// The copy's working state, for the block callback.
int32_t CopiedCount = 0;                       // bytes copied over all volumes
int32_t ArchiveSize = 0;                       // CopiedCount at 100 percent
MeterRule CopyRule = MeterRule::Always;        // the rule of the volume being copied
HANDLE VolumeHandle = INVALID_HANDLE_VALUE;    // the volume being read
HANDLE StagingOut = INVALID_HANDLE_VALUE;      // the staging file being written
uint32_t VolumeCrc = 0;                        // CRC-32 of the volume's bytes copied so far
int64_t VolumeBytes = 0;                       // the volume's bytes copied so far
int64_t StagedBytes = 0;                       // bytes of the volumes found sound

// The sum runs over the block just read, so a volume is checked without a second pass.
void ShowCopyProgress(const uint8_t* block, DWORD bytes) {
  VolumeCrc = Crc32Update(VolumeCrc, block, bytes);
  VolumeBytes += bytes;
  CopiedCount += static_cast<int32_t>(bytes);
  MeterUpdate(CopiedCount, ArchiveSize, CopyRule);
  PumpMessages();
}

// Opens a volume for reading; a failure is reported and stops the stage.
bool OpenVolume(HWND dialog, const std::string& volumePath) {
  VolumeHandle = CreateFileA(volumePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (VolumeHandle != INVALID_HANDLE_VALUE) return true;
  StopOnFileError(dialog, PvFileNotOpened, volumePath, GetLastError());
  return false;
}

// Copies the open volume to the end of the staging file and closes it; true when all of it was
// copied. A failure is reported and stops the stage.
bool CopyVolume(HWND dialog, const std::string& volumePath, const std::string& stagingPath,
                MeterRule rule) {
  CopyRule = rule;
  VolumeCrc = 0;
  VolumeBytes = 0;
  DWORD error = 0;
  CopyResult result = CopyBlocks(VolumeHandle, StagingOut, -1, ShowCopyProgress, &error);
  CloseIfOpen(&VolumeHandle);
  if (result == CopyResult::ReadFailed) StopOnFileError(dialog, PvFileNotRead, volumePath, error);
  if (result == CopyResult::WriteFailed) StopOnFileError(dialog, PvFileNotWritten, stagingPath, error);
  return result == CopyResult::Done;
}

// Whether the volume just copied matches the sum the setup program carries for disk; a program
// made without sums passes every disk. One that carries them has a sum for every disk it reads
// (ReadSetupTrailer refuses it otherwise), the last one included.
bool VolumeIsSound(int disk) {
  if (DiskSums.Count == 0) return true;
  if (disk > DiskSums.Count) return false;
  const VolumeSum& sum = DiskSums.Volumes[disk - 1];
  return VolumeBytes == sum.Size && VolumeCrc == sum.Crc;
}

// Asks for the disk until its volume is at volumePath; false when the user gave up (Cancel with
// the volume still missing), which clears ContinueFlag. When no question may be asked, a missing
// volume is a failure of the stage, named in the log.
bool WaitForVolume(HWND dialog, const std::string& volumePath, const char* prompt) {
  if (!QuestionsAsked() && !FileExists(volumePath)) {
    StopOnFileError(dialog, PvFileNotFound, volumePath, ERROR_FILE_NOT_FOUND);
    return false;
  }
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

// Says that the volume of disk does not match its sum; true when the user chose Retry with
// another copy of the disk, false (ContinueFlag cleared) on Cancel. When no question may be
// asked, a damaged volume is a failure of the stage.
bool RetryDamagedDisk(HWND dialog, int disk, const std::string& volumePath) {
  if (!QuestionsAsked()) {
    StopOnFileError(dialog, PvFileNotRead, volumePath, ERROR_CRC);
    return false;
  }
  if (ShowMessage(dialog, DamagedDiskMessage(disk, volumePath), MB_RETRYCANCEL) == IDRETRY)
    return true;
  ContinueFlag = 0;
  return false;
}

// Copies volume disk (opened here unless it is open) onto the end of the staging file and
// checks it against its sum. A damaged volume is taken back off the staging file and the disk
// asked for again, until a copy is sound or the user cancels. false when the stage ends here
// (reported, or ContinueFlag cleared).
bool FetchVolume(HWND dialog, int disk, const std::string& volumePath,
                 const std::string& stagingPath, MeterRule rule) {
  const int32_t copiedBefore = CopiedCount;
  for (;;) {
    if (VolumeHandle == INVALID_HANDLE_VALUE && !OpenVolume(dialog, volumePath)) return false;
    if (!CopyVolume(dialog, volumePath, stagingPath, rule)) return false;
    if (VolumeIsSound(disk)) {
      StagedBytes += VolumeBytes;
      LogLine(FileEventText(PvLogVolumeCopied, volumePath, static_cast<uint64_t>(VolumeBytes)));
      return true;
    }
    if (!RetryDamagedDisk(dialog, disk, volumePath)) return false;
    if (!SeekTo(StagingOut, static_cast<uint64_t>(StagedBytes)) || !SetEndOfFile(StagingOut)) {
      StopOnFileError(dialog, PvFileNotWritten, stagingPath, GetLastError());
      return false;
    }
    CopiedCount = copiedBefore;
    MeterUpdate(CopiedCount, ArchiveSize, MeterRule::Always);
    if (disk > 1 && !WaitForVolume(dialog, volumePath, DiskPrompt(disk))) return false;
  }
}

void RunCopyWork(HWND dialog) {
  std::string reason;
  if (!ReadSetupTrailer(&reason)) {
    SetupDamaged = true;
    StopStage(dialog, DamagedSetupText(reason));
    return;
  }
  ArchiveSize = static_cast<int32_t>(ArchiveSizeOf(DiskSums));
  std::string firstVolume = JoinPath(SourceDir, VolumeFile);
  std::string stagingPath = StagingPath();
  if (!OpenVolume(dialog, firstVolume)) return;
  DWORD error = 0;
  if (!KeepAside(stagingPath, &error)) {
    StopOnFileError(dialog, PvFileNotCreated, stagingPath, error);
    return;
  }
  StagingOut = CreateFileA(stagingPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (StagingOut == INVALID_HANDLE_VALUE) {
    StopOnFileError(dialog, PvFileNotCreated, stagingPath, GetLastError());
    return;
  }
  StagingFileWritten = true;
  CopiedCount = 0;
  StagedBytes = 0;
  if (!FetchVolume(dialog, 1, firstVolume, stagingPath, MeterRule::Always)) return;
  for (int disk = 2; disk <= MaxDiskCount; ++disk) {
    if (DiskCount < disk || ContinueFlag == 0) break;
    VolumeFile = VolumeName(VolumeFile, disk);
    std::string volumePath = JoinPath(SourceDir, VolumeFile);
    if (!WaitForVolume(dialog, volumePath, DiskPrompt(disk))) break;
    if (!FetchVolume(dialog, disk, volumePath, stagingPath, MeterRule::WhenChangedUpTo100)) break;
  }
  CloseIfOpen(&StagingOut);
  if (ContinueFlag != 0) LogFileWritten(stagingPath);
}

void CloseCopyFiles() {
  CloseIfOpen(&VolumeHandle);
  CloseIfOpen(&StagingOut);
}

}  // namespace

constexpr DialogText CopyTexts[] = {
    {0, PvProgressCaption}, {IDCANCEL, PvCancelButton}, {LabelId, PvCopyingLabel}, {0, 0}};

const WorkStage CopyWork = {RunCopyWork, CloseCopyFiles, PvStageCopying,
                            CopyTexts};

INT_PTR CALLBACK CopyStageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return WorkDialogMessage(dialog, message, wParam, CopyWork);
}
