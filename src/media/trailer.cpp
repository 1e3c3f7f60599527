#include "media/trailer.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/copy_stage_pure.h"
#include "media/product_record_pure.h"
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

// The end of the running program's own data: its last bytes (enough for the trailer, the sums
// and the product record's fixed part), where it ends (the file's end, or the start of the
// signature that a signer appended), the trailer, and where the sums begin, as bytes from that
// end (the trailer's alone when there are none). The file stays open in File,
// which the caller sets to INVALID_HANDLE_VALUE first and closes.
struct ProgramEnd {
  HANDLE File;
  std::string Path;
  std::vector<uint8_t> Tail;
  uint64_t Size;  // bytes up to the end of the program's own data
  SetupTrailer Trailer;
  size_t SumsFromEnd;
};

bool ReadProgramEnd(ProgramEnd* end, std::string* reason) {
  end->Path = OwnProgramPath();
  if (end->Path.empty()) {
    *reason = Words(PvOwnFileNotFound, Decimal(GetLastError()).Digits);
    return false;
  }
  end->File = CreateFileA(end->Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (end->File == INVALID_HANDLE_VALUE) {
    *reason = ErrorText(PvOwnFileNotOpened, end->Path);
    return false;
  }
  uint64_t fileSize = 0;
  if (!FileLength(end->File, &fileSize)) {
    *reason = ErrorText(PvOwnFileNotMeasured, end->Path);
    return false;
  }
  // The headers as loaded are the file's own: they name the signature's place in the file.
  if (FindDataEnd(reinterpret_cast<const uint8_t*>(&__ImageBase), ProgramHeaderBytes, fileSize,
                  &end->Size) > DataEndResult::NotProgram) {
    *reason = Words(PvSignatureMisplaced, end->Path.c_str());
    return false;
  }
  const uint64_t want = std::min<uint64_t>(end->Size, SetupTailMaxBytes + ProductRecordFixedBytes);
  if (!ReadAt(end->File, end->Path, end->Size - want, static_cast<size_t>(want), &end->Tail,
              reason))
    return false;
  std::string why;
  if (ParseSetupTrailer(end->Tail.data(), end->Tail.size(), end->Size, &end->Trailer, &why) !=
      TrailerResult::Ok) {
    *reason = Words(PvFileListDamaged, end->Path.c_str(), why.c_str());
    return false;
  }
  end->SumsFromEnd = TrailerFooterBytes + TrailerRecordBytes * end->Trailer.Entries.size();
  if (ParseVolumeSums(end->Tail.data(), end->Tail.size() - end->SumsFromEnd, &DiskSums) ==
      VolumeSumsResult::Damaged) {
    *reason = Words(PvDiskSumsDamaged, end->Path.c_str());
    return false;
  }
  if (DiskSums.Count > 0)
    end->SumsFromEnd += VolumeSumsFixedBytes + VolumeRecordBytes * DiskSums.Count;
  return true;
}

// The product record in front of the sums, when there is one, into the profile.
bool ReadProductValues(ProgramEnd* end, std::string* reason) {
  uint32_t length = 0, crc = 0;
  const size_t before = end->Tail.size() - end->SumsFromEnd;
  const ProductRecordResult found = FindProductRecord(end->Tail.data(), before, &length, &crc);
  if (found == ProductRecordResult::Missing) return true;
  std::vector<uint8_t> body;
  ProductItem items[ProductValueEnd];
  const uint64_t fromEnd = end->SumsFromEnd + ProductRecordFixedBytes + uint64_t{length};
  if (found == ProductRecordResult::Ok && fromEnd <= end->Size) {
    if (!ReadAt(end->File, end->Path, end->Size - fromEnd, length, &body, reason)) return false;
    if (ParseProductRecord(body.data(), length, crc, items) == ProductRecordResult::Ok) {
      ApplyProductRecord(items);
      return true;
    }
  }
  *reason = TextOf(PvProductValuesDamaged);
  return false;
}

}  // namespace

bool ReadSetupTrailer(std::string* reason) {
  FreeFileTable();
  UnpackedSize = 0;
  DiskSums = VolumeSums();
  ProgramEnd end;
  end.File = INVALID_HANDLE_VALUE;
  const bool read = ReadProgramEnd(&end, reason);
  if (end.File != INVALID_HANDLE_VALUE) CloseHandle(end.File);
  if (!read) {
    DiskSums = VolumeSums();
    return false;
  }
  // A disk read without its sum would go in unchecked: the block must name every one.
  const int volumes = InstallerVolumes(DiskCount);
  if (DiskSums.Count != 0 && DiskSums.Count < volumes) {
    *reason = Words(PvDiskSumsTooFew, end.Path.c_str(), Decimal(DiskSums.Count).Digits,
                    Decimal(volumes).Digits);
    DiskSums = VolumeSums();
    return false;
  }
  BuildFileTable(end.Trailer);
  return true;
}

bool ReadProductRecord(std::string* reason) {
  // An end that cannot be read is the copy stage's to report, as it always was.
  ProgramEnd end;
  end.File = INVALID_HANDLE_VALUE;
  std::string unread;
  const bool read = !ReadProgramEnd(&end, &unread) || ReadProductValues(&end, reason);
  if (end.File != INVALID_HANDLE_VALUE) CloseHandle(end.File);
  DiskSums = VolumeSums();
  return read;
}

std::string DamagedSetupText(const std::string& reason) {
  return Words(PvSetupDamaged, ProductName.c_str(), reason.c_str());
}
