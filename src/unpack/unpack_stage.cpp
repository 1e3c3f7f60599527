#include "unpack/unpack_stage.h"

#include <string>

#include "lzh/lzh_decode.h"
#include "media/trailer_pure.h"
#include "run/profile.h"
#include "run/state.h"
#include "run/texts.h"
#include "system/files.h"
#include "system/files_pure.h"
#include "system/install_record.h"
#include "system/log.h"
#include "system/rollback.h"
#include "ui/conventions.h"
#include "ui/meter.h"
#include "ui/work_dialog.h"
#include "unpack/source_sink_pure.h"
#include "unpack/source_sink.h"

namespace {

HANDLE ExtractFrom = INVALID_HANDLE_VALUE;  // the container, open for extraction
HANDLE ExtractTo = INVALID_HANDLE_VALUE;    // the file being extracted
uint32_t ExtractedCrc = 0;                  // the CRC-32 of its bytes so far

void SumExtracted(const uint8_t* block, DWORD bytes) {
  ExtractedCrc = Crc32Update(ExtractedCrc, block, bytes);
}

void CloseStageFiles() {
  CloseIfOpen(&StagingHandle);
  CloseIfOpen(&ContainerHandle);
  CloseIfOpen(&ExtractFrom);
  CloseIfOpen(&ExtractTo);
}

// Creates the file at path for writing, after keeping aside the file that is there; false
// after *error tells why.
HANDLE CreateTarget(const std::string& path, DWORD* error) {
  if (!KeepAside(path, error)) return INVALID_HANDLE_VALUE;
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  *error = GetLastError();
  return file;
}

// Extracts one entry from ExtractFrom; false after reporting a failure.
bool ExtractEntry(HWND dialog, const TrailerEntry& entry) {
  std::string inDestination = JoinPath(DestinationDir, entry.Name);
  // A kept file is not this installation's: the record leaves it out, and it stays.
  if (IsKeptDataFile(entry.Name) && FileExists(inDestination)) return true;
  std::string target = IsHelpFile(entry.Name)
                           ? JoinPath(JoinPath(WindowsDir, "Help"), entry.Name)
                           : inDestination;
  // For the log and the record: whether the write replaces a file, and for a help book below
  // Windows whether the index that WinHelp keeps beside it was there (it then stays).
  const bool there = FileExists(target);
  const bool indexThere = FileExists(ReplaceExtension(target, ".GID"));
  bool moved = false;  // a help book that went beside the program after all
  DWORD error = 0;
  ExtractTo = CreateTarget(target, &error);
  if (ExtractTo == INVALID_HANDLE_VALUE && target != inDestination) {
    target = inDestination;
    moved = true;
    ExtractTo = CreateTarget(target, &error);
  }
  if (ExtractTo == INVALID_HANDLE_VALUE) {
    StopOnFileError(dialog, PvFileNotCreated, target, error);
    return false;
  }
  CopyResult result = CopyResult::ReadFailed;
  ExtractedCrc = 0;
  if (SeekTo(ExtractFrom, static_cast<uint64_t>(entry.Offset)))
    result = CopyBlocks(ExtractFrom, ExtractTo, entry.Size, SumExtracted, &error);
  else
    error = GetLastError();
  CloseIfOpen(&ExtractTo);
  if (result == CopyResult::Done) {
    if (there && !moved) LogLine(Words(PvLogFileReplaced, target.c_str()));
    LogFileWritten(target);
    const uint64_t size = static_cast<uint64_t>(entry.Size);
    if (target != inDestination)
      NoteHelpBook(target, size, ExtractedCrc, there, indexThere);
    else
      NoteWrittenFile(target, size, ExtractedCrc);
    return true;
  }
  DeleteFileA(target.c_str());
  if (result == CopyResult::WriteFailed)
    StopOnFileError(dialog, PvFileNotWritten, target, error);
  else
    StopOnFileError(dialog, PvFileNotRead, MainProgramPath(), error,
                    Words(PvNotWrittenInFull, target.c_str()));
  return false;
}

// Cuts the container back to the main program: everything before the first entry. false after
// reporting a failure, which would leave the main program with every other file behind it.
bool CutContainer(HWND dialog) {
  if (FileTable == nullptr) return true;
  std::string path = MainProgramPath();
  HANDLE container = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (container == INVALID_HANDLE_VALUE) {
    StopOnFileError(dialog, PvFileNotOpened, path, GetLastError());
    return false;
  }
  const bool cut =
      SeekTo(container, static_cast<uint64_t>(FileTable->Offset)) && SetEndOfFile(container);
  const DWORD error = GetLastError();
  CloseHandle(container);
  if (cut)
    LogFileWritten(path);
  else
    StopOnFileError(dialog, PvFileNotShortened, path, error,
                    TextOf(PvContainerNotCut));
  return cut;
}

// Opens the container for decoding, created anew once the earlier main program is kept aside;
// false after reporting a failure.
bool OpenContainer(HWND dialog) {
  std::string path = MainProgramPath();
  DWORD error = 0;
  if (!KeepAside(path, &error)) {
    StopOnFileError(dialog, PvFileNotCreated, path, error);
    return false;
  }
  ContainerHandle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ContainerHandle == INVALID_HANDLE_VALUE) {
    StopOnFileError(dialog, PvFileNotCreated, path, GetLastError());
    return false;
  }
  ContainerWritten = true;
  return true;
}

// A decode that went to its end over an archive that does not end where the file list says:
// the bytes it gave are not the product's, so nothing may be extracted from them.
void StopOnDamagedArchive(HWND dialog, const std::string& stagingPath, ProductValue how) {
  const std::string what =
      Words(PvArchiveEndsWrong, stagingPath.c_str(), Decimal(UnpackedSize).Digits, TextOf(how));
  LogLine(what);
  StopStage(dialog, Words(PvUnpackDamaged, ProductName.c_str(), what.c_str()));
}

// Decodes the open staging file into the open container; reports a failure of the files.
void Decode(HWND dialog, const std::string& stagingPath) {
  const LzhBlockResult decoded =
      LzhDecodeBlocks(UnpackedSize, DecoderSource, DecoderSink, nullptr);
  if (decoded.Result != LzhResult::Done) {
    FailWork(decoded.Result == LzhResult::NoMemory ? PvDecoderNoMemory : PvDecoderDamaged);
    return;
  }
  if (ContinueFlag != 0) FlushContainer();
  switch (FinishedDecodeOutcome(UnpackedSize, decoded.Produced)) {
    case DecodeOutcome::Complete:
    case DecodeOutcome::Stopped:
      return;
    case DecodeOutcome::StagingReadFailed:
      StopOnFileError(dialog, PvFileNotRead, stagingPath, StagingError);
      return;
    case DecodeOutcome::StagingTooShort:
      StopOnFileError(dialog, PvFileNotRead, stagingPath, ERROR_HANDLE_EOF);
      return;
    case DecodeOutcome::ContainerWriteFailed:
      StopOnFileError(dialog, PvFileNotWritten, MainProgramPath(), ContainerError);
      return;
    case DecodeOutcome::ArchiveNotAllRead:
      StopOnDamagedArchive(dialog, stagingPath, PvArchiveBytesUnused);
      return;
    case DecodeOutcome::ArchivePastSize:
      StopOnDamagedArchive(dialog, stagingPath, PvArchiveTooLong);
      return;
  }
}

void RunUnpackWork(HWND dialog) {
  DecodeArchive(dialog);
  if (ContinueFlag == 0) return;
  SplitContainer(dialog);
}

}  // namespace

void DecodeArchive(HWND dialog) {
  if (!OpenContainer(dialog)) return;
  StartSourceSink();
  MainProgramCrc = 0;
  MainProgramSummed = 0;
  std::string stagingPath = StagingPath();
  if (!FileExists(stagingPath)) {
    ShowMessage(nullptr, TextOf(PvErrorCaption), Words(PvArchiveMissing, ProductName.c_str()),
                MB_OK);
    StageFailed = true;
    ContinueFlag = 0;
  } else {
    StagingHandle = CreateFileA(stagingPath.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (StagingHandle == INVALID_HANDLE_VALUE) {
      StopOnFileError(dialog, PvFileNotOpened, stagingPath, GetLastError());
    } else {
      Decode(dialog, stagingPath);
      CloseIfOpen(&StagingHandle);
      if (DeleteFileA(stagingPath.c_str())) LogLine(Words(PvLogFileDeleted, stagingPath.c_str()));
    }
  }
  CloseIfOpen(&ContainerHandle);
  if (ContinueFlag == 0) return;
  LogFileWritten(MainProgramPath(), PvLogArchiveDecoded);
}

void SplitContainer(HWND dialog) {
  if (ExtractFiles(dialog) != ExtractResult::Done) return;
  if (!CutContainer(dialog)) return;
  // At its final size: up to the first entry, or the whole decoded archive without entries.
  NoteWrittenFile(MainProgramPath(),
                  static_cast<uint64_t>(FileTable != nullptr ? FileTable->Offset : UnpackedSize),
                  MainProgramCrc);
  FreeFileTable();
}

ExtractResult ExtractFiles(HWND dialog) {
  std::string path = MainProgramPath();
  ExtractFrom = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ExtractFrom == INVALID_HANDLE_VALUE) {
    StopOnFileError(dialog, PvFileNotOpened, path, GetLastError());
    return ExtractResult::Failed;
  }
  ExtractResult result = ExtractResult::Done;
  for (const TrailerEntry* entry = FileTable; entry != nullptr; entry = entry->Next) {
    if (!ExtractEntry(dialog, *entry)) {
      result = ExtractResult::Failed;
      break;
    }
  }
  CloseIfOpen(&ExtractFrom);
  return result;
}

constexpr DialogText UnpackTexts[] = {
    {0, PvProgressCaption}, {IDCANCEL, PvCancelButton}, {LabelId, PvUnpackingLabel}, {0, 0}};

const WorkStage UnpackWork = {RunUnpackWork, CloseStageFiles, PvStageUnpacking,
                              UnpackTexts};

INT_PTR CALLBACK UnpackStageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return WorkDialogMessage(dialog, message, wParam, UnpackWork);
}
