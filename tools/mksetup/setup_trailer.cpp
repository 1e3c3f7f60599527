// Reading the blocks that pack appends to the setup program.
#include "setup_trailer.h"

#include <algorithm>
#include <cstring>

#include "file_io.h"
#include "media/signature_pure.h"

bool DataEndOf(const std::string& path, uint64_t* end, uint64_t* table, std::string* reason) {
  uint64_t length = 0;
  std::vector<uint8_t> headers;
  if (!FileLength(path, &length, reason) ||
      !ReadRange(path, 0, static_cast<size_t>(std::min<uint64_t>(length, ProgramHeaderBytes)),
                 &headers, reason))
    return false;
  const DataEndResult result = FindDataEnd(headers.data(), headers.size(), length, end);
  if (result > DataEndResult::NotProgram) {
    *reason = path + " is damaged: " + DataEndProblem(result);
    return false;
  }
  *table = length - *end;
  return true;
}

TrailerResult ReadTrailerOf(const std::string& path, SetupTrailer* trailer, std::string* reason,
                            bool* readable) {
  *readable = false;
  uint64_t length = 0, table = 0;
  if (!DataEndOf(path, &length, &table, reason)) return TrailerResult::FileTooShort;
  const uint64_t want = std::min<uint64_t>(length, TrailerMaxBytes);
  std::vector<uint8_t> tail;
  if (!ReadRange(path, length - want, static_cast<size_t>(want), &tail, reason))
    return TrailerResult::FileTooShort;
  *readable = true;
  return ParseSetupTrailer(tail.data(), tail.size(), length, trailer, reason);
}

VolumeSumsResult ReadVolumeSumsOf(const std::string& path, const SetupTrailer& trailer,
                                  VolumeSums* sums, std::string* reason, uint64_t* blockStart) {
  *sums = VolumeSums();
  uint64_t length = 0, table = 0;
  if (!DataEndOf(path, &length, &table, reason)) return VolumeSumsResult::Damaged;
  const uint64_t trailerBytes =
      TrailerFooterBytes + TrailerRecordBytes * static_cast<uint64_t>(trailer.Entries.size());
  const uint64_t before = length >= trailerBytes ? length - trailerBytes : 0;
  const uint64_t want = std::min<uint64_t>(before, VolumeSumsMaxBytes);
  std::vector<uint8_t> bytes;
  if (!ReadRange(path, before - want, static_cast<size_t>(want), &bytes, reason))
    return VolumeSumsResult::Damaged;
  const VolumeSumsResult result = ParseVolumeSums(bytes.data(), bytes.size(), sums);
  if (result == VolumeSumsResult::Damaged)
    *reason = path + ": the volume sums before its file list are damaged (a count out of "
                     "range, too short, or their own CRC-32 does not match)";
  if (result == VolumeSumsResult::Ok && blockStart != nullptr)
    *blockStart = before - VolumeSumsFixedBytes - VolumeRecordBytes * static_cast<uint64_t>(sums->Count);
  return result;
}

ProductRecordResult ReadProductRecordOf(const std::string& path, const SetupTrailer& trailer,
                                        std::vector<uint8_t>* body, ProductItem* items,
                                        std::string* reason) {
  std::memset(items, 0, sizeof(ProductItem) * ProductValueEnd);
  VolumeSums sums;
  uint64_t sumsAt = 0;
  switch (ReadVolumeSumsOf(path, trailer, &sums, reason, &sumsAt)) {
    case VolumeSumsResult::Damaged: return ProductRecordResult::Damaged;
    case VolumeSumsResult::Missing: return ProductRecordResult::Missing;  // packed only with sums
    case VolumeSumsResult::Ok: break;
  }
  const size_t want = static_cast<size_t>(std::min<uint64_t>(sumsAt, ProductRecordMaxBytes));
  std::vector<uint8_t> before;
  if (!ReadRange(path, sumsAt - want, want, &before, reason)) return ProductRecordResult::Damaged;
  uint32_t length = 0, crc = 0;
  ProductRecordResult result = FindProductRecord(before.data(), before.size(), &length, &crc);
  const size_t fixed = ProductRecordFixedBytes;
  if (result == ProductRecordResult::Ok && length > before.size() - fixed) result = ProductRecordResult::Damaged;
  if (result == ProductRecordResult::Ok) {
    body->assign(before.end() - static_cast<long>(fixed + length), before.end() - static_cast<long>(fixed));
    result = ParseProductRecord(body->data(), body->size(), crc, items);
  }
  if (result == ProductRecordResult::Damaged)
    *reason = path + ": the product record before its volume sums is damaged (a length out of "
                     "range, a wrong CRC-32 or an unsound value); the installer refuses it";
  return result;
}
