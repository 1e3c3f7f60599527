// Reading the blocks that pack appends to the setup program.
#include "setup_trailer.h"

#include <algorithm>

#include "file_io.h"
#include "media/signature_pure.h"

namespace {

// The part that ParsePackedEnd names, in words for whoever packs.
std::string DamagedPart(TrailerPart part, const std::string& why) {
  // Only the file-list case passes why through; every other part gets fixed words, and the default
  // covers Sum and any value not listed.
  switch (part) {
    case TrailerPart::FileList:
      return "its file list is damaged: " + why;
    case TrailerPart::VolumeSums:
      return "the volume sums before its file list are damaged (a count out of range, a "
             "length other than the sum block counts, or their own CRC-32 does not match)";
    case TrailerPart::ProductRecord:
      return "the product record before its volume sums is damaged (a length out of range, a "
             "wrong CRC-32, an unsound value, or bytes other than zeros in front of it)";
    default:
      return "the sum block at its end is damaged (its tag, its own CRC-32, or lengths that "
             "the program cannot hold)";
  }
}

}  // namespace

bool DataEndOf(const std::string& path, uint64_t* end, uint64_t* table, std::string* reason) {
  uint64_t length = 0;
  std::vector<uint8_t> headers;
  // The header read is capped at ProgramHeaderBytes, or at the file's length when the file is
  // shorter.
  if (!FileLength(path, &length, reason) ||
      !ReadRange(path, 0, static_cast<size_t>(std::min<uint64_t>(length, ProgramHeaderBytes)),
                 &headers, reason))
    return false;
  const DataEndResult result = FindDataEnd(headers.data(), headers.size(), length, end);
  // Only results ordered after NotProgram count as damage, so a file that is no program gets
  // through here with its end and table set by FindDataEnd.
  if (result > DataEndResult::NotProgram) {
    *reason = path + " is damaged: " + DataEndProblem(result);
    return false;
  }
  *table = length - *end;
  return true;
}

PackedResult ReadPackedProgram(const std::string& path, PackedProgram* program,
                               std::string* reason) {
  uint64_t end = 0;
  std::vector<uint8_t> block;
  if (!DataEndOf(path, &end, &program->Table, reason)) return PackedResult::Unreadable;
  // Clamping to end keeps end - blockBytes from wrapping; a file shorter than the sum block is
  // then treated as having none.
  const size_t blockBytes = static_cast<size_t>(std::min<uint64_t>(end, TrailerSumBytes));
  if (!ReadRange(path, end - blockBytes, blockBytes, &block, reason))
    return PackedResult::Unreadable;
  PackedLengths lengths;
  const TrailerSumResult sum = blockBytes < static_cast<size_t>(TrailerSumBytes)
                                   ? TrailerSumResult::Missing
                                   : ReadTrailerSum(block.data(), end, &lengths);
  // With no sum block, the older trailer format decides between Unsummed and None.
  if (sum == TrailerSumResult::Missing) {
    // A list as an earlier mksetup left it: the file's last bytes, with no block behind them.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(end, TrailerMaxBytes));
    SetupTrailer earlier;
    std::string why;
    if (!ReadRange(path, end - want, want, &block, reason)) return PackedResult::Unreadable;
    if (ParseSetupTrailer(block.data(), block.size(), end, &earlier, &why) == TrailerResult::Ok) {
      *reason = path + " carries a file list without the sum block that the installer checks "
                       "it by (an earlier mksetup packed it): the installer refuses it; pack the "
                       "product again";
      return PackedResult::Unsummed;
    }
    *reason = path + " carries no valid file list: no sum block ends it";
    return PackedResult::None;
  }
  std::string why;
  // Starting at Sum means any sum result other than Ok or Missing is reported as a damaged sum
  // block.
  TrailerPart part = TrailerPart::Sum;
  if (sum == TrailerSumResult::Ok) {
    // The lengths the sum block names give the bytes to read back, ending at end, just before any
    // signature.
    const uint64_t packed = PackedEndBytes(lengths);
    if (!ReadRange(path, end - packed, static_cast<size_t>(packed), &program->Bytes, reason))
      return PackedResult::Unreadable;
    part = ParsePackedEnd(program->Bytes.data(), program->Bytes.size(), &program->End, &why);
  }
  // None names no damaged part: the whole trailer checked out.
  if (part == TrailerPart::None) return PackedResult::Ok;
  *reason = path + ": " + DamagedPart(part, why) + "; the installer refuses it";
  return PackedResult::Damaged;
}
