#include "media/trailer.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "media/copy_stage_pure.h"
#include "media/signature_pure.h"
#include "media/trailer_pure.h"
#include "run/profile.h"
#include "run/texts.h"
#include "system/files.h"

// The running program's headers as loaded, the linker's name for its first byte.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// The words of fault for path and the last Win32 error; called right after the failing call.
std::string ErrorText(ProductValue fault, const std::string& path) {
  return Words(fault, path.c_str(), Decimal(GetLastError()).Digits);
}

// Reads count bytes from offset of the open file into *bytes.
bool ReadAt(HANDLE file, const std::string& path, uint64_t offset, size_t count,
            std::vector<uint8_t>* bytes, std::string* reason) {
  if (!SeekTo(file, offset)) {
    *reason = ErrorText(PvOwnFileNotSeeked, path);
    return false;
  }
  bytes->assign(count, 0);
  size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    // No bytes at all: the file got shorter since its length was read.
    if (!ReadFile(file, bytes->data() + done, static_cast<DWORD>(count - done), &got, nullptr) ||
        got == 0) {
      *reason = ErrorText(PvOwnFileNotRead, path);
      return false;
    }
    done += got;
  }
  return true;
}

// What pack appended to the running program's own file, read and checked: its bytes (the
// parts' items point into them) and its parts.
struct ProgramEnd {
  std::string Path;
  std::vector<uint8_t> Bytes;
  PackedEnd Parts;
};

// Reads what the sum block at the end of the program's own data counts, the block included,
// and checks it whole (ParsePackedEnd): true when every part is sound.
bool ReadPackedEnd(HANDLE file, ProgramEnd* end, std::string* reason) {
  uint64_t fileSize = 0, dataEnd = 0;
  if (!FileLength(file, &fileSize)) {
    *reason = ErrorText(PvOwnFileNotMeasured, end->Path);
    return false;
  }
  // The headers as loaded are the file's own: they name the signature's place in the file.
  if (FindDataEnd(reinterpret_cast<const uint8_t*>(&__ImageBase), ProgramHeaderBytes, fileSize,
                  &dataEnd) > DataEndResult::NotProgram) {
    *reason = Words(PvSignatureMisplaced, end->Path.c_str());
    return false;
  }
  PackedLengths lengths;
  if (dataEnd >= TrailerSumBytes &&
      !ReadAt(file, end->Path, dataEnd - TrailerSumBytes, TrailerSumBytes, &end->Bytes, reason))
    return false;
  if (dataEnd < TrailerSumBytes ||
      ReadTrailerSum(end->Bytes.data(), dataEnd, &lengths) != TrailerSumResult::Ok) {
    *reason = Words(PvTrailerSumDamaged, end->Path.c_str());
    return false;
  }
  const uint64_t packed = PackedEndBytes(lengths);
  if (!ReadAt(file, end->Path, dataEnd - packed, static_cast<size_t>(packed), &end->Bytes, reason))
    return false;
  // What is damaged, by the part ParsePackedEnd names (TrailerPart's order).
  static const ProductValue PartWords[] = {PvTrailerSumDamaged, PvTrailerSumDamaged,
                                           PvProductValuesDamaged, PvDiskSumsDamaged,
                                           PvFileListDamaged};
  std::string why;
  const TrailerPart part = ParsePackedEnd(end->Bytes.data(), end->Bytes.size(), &end->Parts, &why);
  if (part == TrailerPart::None) return true;
  *reason = Words(PartWords[static_cast<int>(part)], end->Path.c_str(), why.c_str());
  return false;
}

bool ReadProgramEnd(ProgramEnd* end, std::string* reason) {
  end->Path = OwnProgramPath();
  if (end->Path.empty()) {
    *reason = Words(PvOwnFileNotFound, Decimal(GetLastError()).Digits);
    return false;
  }
  const HANDLE file = CreateFileA(end->Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *reason = ErrorText(PvOwnFileNotOpened, end->Path);
    return false;
  }
  const bool read = ReadPackedEnd(file, end, reason);
  CloseHandle(file);
  return read;
}

}  // namespace

bool ReadSetupTrailer(std::string* reason) {
  FreeFileTable();
  UnpackedSize = 0;
  DiskSums = VolumeSums();
  ProgramEnd end;
  if (!ReadProgramEnd(&end, reason)) return false;
  // A disk read without its sum would go in unchecked: the block must name every one.
  const int volumes = InstallerVolumes(DiskCount);
  const VolumeSums& sums = end.Parts.Sums;
  if (sums.Count != 0 && sums.Count < volumes) {
    *reason = Words(PvDiskSumsTooFew, end.Path.c_str(), Decimal(sums.Count).Digits,
                    Decimal(volumes).Digits);
    return false;
  }
  DiskSums = sums;
  BuildFileTable(end.Parts.Trailer);
  return true;
}

bool ReadProductRecord(std::string* reason) {
  ProgramEnd end;
  if (!ReadProgramEnd(&end, reason)) return false;
  if (end.Parts.RecordBytes != 0) ApplyProductRecord(end.Parts.Items);
  return true;
}

std::string DamagedSetupText(const std::string& reason) {
  return Words(PvSetupDamaged, ProductName.c_str(), reason.c_str());
}
