#include "media/trailer.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/copy_stage_pure.h"
#include "media/signature_pure.h"
#include "media/trailer_pure.h"
#include "run/profile.h"
#include "system/files.h"

// The running program's headers as loaded, the linker's name for its first byte.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// what + path + the last Win32 error; called right after the failing call.
std::string ErrorText(const char* what, const std::string& path) {
  const DWORD error = GetLastError();
  return std::string(what) + " " + path + " (Windows error " + std::to_string(error) + ")";
}

// Reads the last bytes of the open file's own data into *tail and where that data ends into
// *end: the file's end, or the start of the signature that a signer appended.
bool ReadTail(HANDLE file, const std::string& path, std::vector<uint8_t>* tail, uint64_t* end,
              std::string* reason) {
  uint64_t fileSize = 0;
  if (!FileLength(file, &fileSize)) {
    *reason = ErrorText("cannot tell the length of", path);
    return false;
  }
  // The headers as loaded are the file's own: they name the signature's place in the file.
  const DataEndResult where = FindDataEnd(reinterpret_cast<const uint8_t*>(&__ImageBase),
                                          ProgramHeaderBytes, fileSize, end);
  if (where > DataEndResult::NotProgram) {
    *reason = path + " is damaged: its signature is not where a signer puts it";
    return false;
  }
  const uint64_t want = std::min<uint64_t>(*end, SetupTailMaxBytes);
  if (!SeekTo(file, *end - want)) {
    *reason = ErrorText("cannot move in", path);
    return false;
  }
  tail->assign(static_cast<size_t>(want), 0);
  size_t done = 0;
  while (done < tail->size()) {
    DWORD got = 0;
    if (!ReadFile(file, tail->data() + done, static_cast<DWORD>(tail->size() - done), &got,
                  nullptr)) {
      *reason = ErrorText("cannot read", path);
      return false;
    }
    if (got == 0) {
      *reason = "the end of " + path + " could not be read whole (the file got shorter)";
      return false;
    }
    done += got;
  }
  return true;
}

}  // namespace

bool ReadSetupTrailer(std::string* reason) {
  FreeFileTable();
  UnpackedSize = 0;
  DiskSums = VolumeSums();

  const std::string path = OwnProgramPath();
  if (path.empty()) {
    *reason = "the setup program cannot find its own file (Windows error " +
              std::to_string(GetLastError()) + ")";
    return false;
  }
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *reason = ErrorText("cannot open", path);
    return false;
  }
  std::vector<uint8_t> tail;
  uint64_t end = 0;
  const bool read = ReadTail(file, path, &tail, &end, reason);
  CloseHandle(file);
  if (!read) return false;

  SetupTrailer trailer;
  std::string why;
  if (ParseSetupTrailer(tail.data(), tail.size(), end, &trailer, &why) != TrailerResult::Ok) {
    *reason = "the list of files at the end of " + path + " is not valid: " + why;
    return false;
  }
  const size_t trailerBytes = TrailerFooterBytes + TrailerRecordBytes * trailer.Entries.size();
  if (ParseVolumeSums(tail.data(), tail.size() - trailerBytes, &DiskSums) ==
      VolumeSumsResult::Damaged) {
    *reason = "the checksums of the disks before the list of files at the end of " + path +
              " are damaged";
    return false;
  }
  // A disk read without its sum would go in unchecked: the block must name every one.
  const int volumes = InstallerVolumes(DiskCount);
  if (DiskSums.Count != 0 && DiskSums.Count < volumes) {
    *reason = "the checksums at the end of " + path + " cover " + std::to_string(DiskSums.Count) +
              " of the " + std::to_string(volumes) + " disks that Setup reads";
    DiskSums = VolumeSums();
    return false;
  }
  BuildFileTable(trailer);
  return true;
}
