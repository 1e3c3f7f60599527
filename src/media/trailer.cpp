#include "media/trailer.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/copy_stage_pure.h"
#include "media/trailer_pure.h"
#include "run/profile.h"
#include "system/files.h"

namespace {

// what + path + the last Win32 error; called right after the failing call.
std::string ErrorText(const char* what, const std::string& path) {
  const DWORD error = GetLastError();
  return std::string(what) + " " + path + " (Windows error " + std::to_string(error) + ")";
}

// Reads the last bytes of the open file into *tail and its length into *fileSize.
bool ReadTail(HANDLE file, const std::string& path, std::vector<uint8_t>* tail,
              uint64_t* fileSize, std::string* reason) {
  if (!FileLength(file, fileSize)) {
    *reason = ErrorText("cannot tell the length of", path);
    return false;
  }
  const uint64_t want = std::min<uint64_t>(*fileSize, SetupTailMaxBytes);
  if (!SeekTo(file, *fileSize - want)) {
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
  uint64_t fileSize = 0;
  const bool read = ReadTail(file, path, &tail, &fileSize, reason);
  CloseHandle(file);
  if (!read) return false;

  SetupTrailer trailer;
  std::string why;
  if (ParseSetupTrailer(tail.data(), tail.size(), fileSize, &trailer, &why) != TrailerResult::Ok) {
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
