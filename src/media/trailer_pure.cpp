/*
 * Reads, checks and writes what is appended to the setup program: the file list, the volume sums,
 * the disk count record and the sum block that ends them. In the packed end, the front bytes
 * (padding zeros and the product record) come first, then the volume sums, the file list and the
 * sum block, whose lengths place each part counted back from the end. ParsePackedEnd checks the
 * sum block, then the list, then the front parts, and last one CRC over all of them; JoinPackedEnd
 * writes the same layout. BuildFileTable copies a parsed list into the global linked list that
 * FileTable and FileTableTail share.
 */
#include "media/trailer_pure.h"

#include "media/product_record_pure.h"
#include "run/texts.h"
#include "system/files_pure.h"

#include <cstring>
#include <utility>

// Head and tail of a singly linked list of owned nodes; the tail lets BuildFileTable append in
// constant time. Both are null when the list is empty.
TrailerEntry* FileTable = nullptr;
TrailerEntry* FileTableTail = nullptr;
int32_t UnpackedSize = 0;
VolumeSums DiskSums = {};

// Deletes every node from the head on and leaves both pointers null; on an empty list it does
// nothing.
void FreeFileTable() {
  while (FileTable != nullptr) {
    TrailerEntry* next = FileTable->Next;
    delete FileTable;
    FileTable = next;
  }
  FileTableTail = nullptr;
}

// Any earlier list is freed first, so a second call replaces the table rather than adding to it;
// the nodes keep the records' order.
void BuildFileTable(const SetupTrailer& trailer) {
  FreeFileTable();
  for (const TrailerRecord& record : trailer.Entries) {
    TrailerEntry* node = new TrailerEntry{record.Name, record.Offset, record.Size, nullptr};
    if (FileTable == nullptr) {
      FileTable = node;
    } else {
      FileTableTail->Next = node;
    }
    FileTableTail = node;
  }
  UnpackedSize = trailer.UnpackedSize;
}

namespace {

// The name in double quotes, control bytes shown as \xNN, so that a reason stays one readable
// line whatever the name holds.
std::string Quoted(const std::string& name) {
  // Bytes below 0x20 become four characters, e.g. a tab (0x09) shows as \x09; every other byte
  // passes unchanged.
  std::string text = "\"";
  for (unsigned char c : name) {
    if (c < 0x20) {
      constexpr char HexDigits[] = "0123456789ABCDEF";
      const char hex[] = {'\\', 'x', HexDigits[c >> 4], HexDigits[c & 0xF], '\0'};
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text + "\"";
}

std::string EntryLabel(size_t index, const std::string& name) {
  // The label counts from 1, so index 0 reads as entry 1.
  return Words(PvEntryLabel, Decimal(static_cast<int64_t>(index) + 1).Digits, Quoted(name).c_str());
}

// Unicode of 1252's bytes 0x80-0x9F; the rest of 1252 is Latin-1, byte = character.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int32_t LoadInt32(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  return static_cast<int32_t>(v);
}

void StoreInt32(uint8_t* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

char32_t Cp1252ToUnicode(uint8_t byte) {
  // Only bytes 0x80 to 0x9F go through the table; every other byte has the same number as its
  // character.
  return byte >= 0x80 && byte < 0xA0 ? Cp1252High[byte - 0x80] : byte;
}

bool UnicodeToCp1252(char32_t character, uint8_t* byte) {
  // Code points from 0x80 to 0x9F and above 0xFF fall through to the table search, which gives
  // 0x80 plus the index where the table holds the character.
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    *byte = static_cast<uint8_t>(character);
    return true;
  }
  for (unsigned i = 0; i < 32; ++i) {
    if (Cp1252High[i] == character) {
      *byte = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

// Empty and over-long names get BadNameLength; everything else is judged by FileNameProblem, whose
// empty answer gives Ok.
TrailerResult CheckEntryName(const std::string& name, std::string* why) {
  if (name.empty()) {
    *why = TextOf(PvNameEmpty);
    return TrailerResult::BadNameLength;
  }
  if (name.size() > static_cast<size_t>(TrailerMaxNameLength)) {
    *why = Words(PvNameTooLong, Decimal(static_cast<int64_t>(name.size())).Digits,
                 Decimal(TrailerMaxNameLength).Digits);
    return TrailerResult::BadNameLength;
  }
  *why = FileNameProblem(name);
  return why->empty() ? TrailerResult::Ok : TrailerResult::BadName;
}

// Checks run in order: the count, the unpacked size, then each entry's name, signs and range. The
// first failure sets *reason and is returned.
TrailerResult CheckSetupTrailer(const SetupTrailer& trailer, std::string* reason) {
  const size_t count = trailer.Entries.size();
  if (count == 0) {
    *reason = TextOf(PvListEmpty);
    return TrailerResult::NoEntries;
  }
  if (count > static_cast<size_t>(TrailerMaxEntries)) {
    *reason = Words(PvListTooLong, Decimal(static_cast<int64_t>(count)).Digits,
                    Decimal(TrailerMaxEntries).Digits);
    return TrailerResult::TooManyEntries;
  }
  if (trailer.UnpackedSize <= 0) {
    *reason = Words(PvUnpackedSizeNotPositive, Decimal(trailer.UnpackedSize).Digits);
    return TrailerResult::BadUnpackedSize;
  }
  for (size_t i = 0; i < count; ++i) {
    const TrailerRecord& entry = trailer.Entries[i];
    std::string why;
    TrailerResult nameResult = CheckEntryName(entry.Name, &why);
    if (nameResult != TrailerResult::Ok) {
      *reason = EntryLabel(i, entry.Name) + ": " + why;
      return nameResult;
    }
    if (entry.Offset < 0 || entry.Size < 0) {
      *reason = Words(PvEntryNegative, EntryLabel(i, entry.Name).c_str(),
                      Decimal(entry.Offset).Digits, Decimal(entry.Size).Digits);
      return TrailerResult::NegativeField;
    }
    // The sum is taken in 64 bits: two int32 values of 2147483647 add up to 4294967294, which does
    // not fit in 32 bits.
    int64_t end = static_cast<int64_t>(entry.Offset) + entry.Size;
    if (end > trailer.UnpackedSize) {
      *reason = Words(PvEntryPastEnd, EntryLabel(i, entry.Name).c_str(), Decimal(end).Digits,
                      Decimal(trailer.UnpackedSize).Digits);
      return TrailerResult::RangePastEnd;
    }
  }
  return TrailerResult::Ok;
}

// The list ends the tail: records of a length byte, the name, then offset and size at
// TrailerNameFieldBytes; after them comes the footer, a count byte and the unpacked size. *trailer
// is written only on Ok.
TrailerResult ParseSetupTrailer(const uint8_t* tail, size_t tailSize, uint64_t fileSize,
                                SetupTrailer* trailer, std::string* reason) {
  if (tailSize > fileSize) {
    *reason = Words(PvTailLongerThanFile, Decimal(static_cast<int64_t>(tailSize)).Digits,
                    Decimal(static_cast<int64_t>(fileSize)).Digits);
    return TrailerResult::FileTooShort;
  }
  if (fileSize < static_cast<uint64_t>(TrailerFooterBytes)) {
    *reason = Words(PvFileTooShortForList, Decimal(static_cast<int64_t>(fileSize)).Digits);
    return TrailerResult::FileTooShort;
  }
  // Only the last TrailerMaxBytes can belong to a trailer.
  if (tailSize > static_cast<size_t>(TrailerMaxBytes)) {
    tail += tailSize - TrailerMaxBytes;
    tailSize = TrailerMaxBytes;
  }
  if (tailSize < static_cast<size_t>(TrailerFooterBytes)) {
    *reason = Words(PvTailTooShort, Decimal(static_cast<int64_t>(tailSize)).Digits);
    return TrailerResult::FileTooShort;
  }
  const uint8_t* footer = tail + tailSize - TrailerFooterBytes;
  // The count is a single byte, so a list holds at most 255 entries.
  const int count = footer[0];
  if (count == 0) {
    *reason = TextOf(PvCountByteZero);
    return TrailerResult::NoEntries;
  }
  // For example, a count of 3 needs the footer plus three records, counted back from the tail's
  // end.
  const size_t needed = TrailerFooterBytes + static_cast<size_t>(TrailerRecordBytes) * count;
  if (fileSize < needed) {
    *reason = Words(PvFileShorterThanList, Decimal(static_cast<int64_t>(fileSize)).Digits,
                    Decimal(count).Digits, Decimal(static_cast<int64_t>(needed)).Digits);
    return TrailerResult::FileTooShort;
  }
  if (tailSize < needed) {
    *reason = Words(PvTailShorterThanList, Decimal(static_cast<int64_t>(tailSize)).Digits,
                    Decimal(count).Digits, Decimal(static_cast<int64_t>(needed)).Digits);
    return TrailerResult::FileTooShort;
  }

  SetupTrailer parsed;
  parsed.UnpackedSize = LoadInt32(footer + 1);
  parsed.Entries.reserve(count);
  const uint8_t* record = tail + tailSize - needed;
  for (int i = 0; i < count; ++i, record += TrailerRecordBytes) {
    const int length = record[0];
    // A length byte of 0 passes here; CheckEntryName refuses the empty name afterwards.
    if (length > TrailerMaxNameLength) {
      *reason = Words(PvNameLengthOutOfRange, Decimal(i + 1).Digits, Decimal(length).Digits,
                      Decimal(TrailerMaxNameLength).Digits);
      return TrailerResult::BadNameLength;
    }
    TrailerRecord entry;
    entry.Name.assign(reinterpret_cast<const char*>(record + 1), length);
    entry.Offset = LoadInt32(record + TrailerNameFieldBytes);
    entry.Size = LoadInt32(record + TrailerNameFieldBytes + 4);
    parsed.Entries.push_back(entry);
  }
  TrailerResult result = CheckSetupTrailer(parsed, reason);
  if (result == TrailerResult::Ok) *trailer = std::move(parsed);
  return result;
}

TrailerResult WriteSetupTrailer(const SetupTrailer& trailer, std::vector<uint8_t>* bytes,
                                std::string* reason) {
  // Runs the same checks that ParseSetupTrailer ends with; *bytes is untouched when they fail.
  TrailerResult result = CheckSetupTrailer(trailer, reason);
  if (result != TrailerResult::Ok) return result;
  const size_t count = trailer.Entries.size();
  std::vector<uint8_t> out(TrailerFooterBytes + TrailerRecordBytes * count, 0);
  uint8_t* record = out.data();
  for (const TrailerRecord& entry : trailer.Entries) {
    record[0] = static_cast<uint8_t>(entry.Name.size());
    entry.Name.copy(reinterpret_cast<char*>(record + 1), entry.Name.size());
    StoreInt32(record + TrailerNameFieldBytes, entry.Offset);
    StoreInt32(record + TrailerNameFieldBytes + 4, entry.Size);
    record += TrailerRecordBytes;
  }
  record[0] = static_cast<uint8_t>(count);
  StoreInt32(record + 1, trailer.UnpackedSize);
  *bytes = std::move(out);
  return TrailerResult::Ok;
}

// Scans every offset at which a whole record fits. It keeps only hits whose second int32 is the
// bitwise complement of the first, e.g. 3 followed by -4. The first hit gives *count and *offset;
// a further one makes the result Several.
DiskRecordResult FindDiskCountRecord(const uint8_t* bytes, size_t size, int32_t* count,
                                     size_t* offset) {
  // The tag's two parts apart: a whole record here would be found in a program that links this.
  static const char TagStart[] = "HvDisks";
  const uint8_t tagEnd = MakeDiskCountRecord(0).Tag[7];
  int found = 0;
  for (size_t at = 0; at + sizeof(DiskCountRecord) <= size; ++at) {
    const uint8_t* p = static_cast<const uint8_t*>(
        std::memchr(bytes + at, TagStart[0], size - sizeof(DiskCountRecord) + 1 - at));
    if (p == nullptr) break;
    at = static_cast<size_t>(p - bytes);
    if (std::memcmp(p, TagStart, 7) != 0 || p[7] != tagEnd) continue;
    const int32_t value = LoadInt32(p + 8);
    if (LoadInt32(p + 12) != ~value) continue;
    if (++found > 1) continue;
    *count = value;
    if (offset != nullptr) *offset = at;
  }
  if (found == 0) return DiskRecordResult::Missing;
  return found == 1 ? DiskRecordResult::Ok : DiskRecordResult::Several;
}

namespace {

constexpr uint8_t VolumeSumsTag[VolumeSumsTagBytes] = {'H', 'v', 'S', 'u', 'm', 's', 0x1A, 0x00};

// The byte-at-a-time table of the reflected polynomial, made at the first sum: in zeroed data it
// takes no room in the setup program on disk 1, where a table made by the compiler takes 1 KB.
uint32_t Crc32Bytes[256];

// Each entry is its index run through eight shift-and-xor steps with the reflected CRC-32
// polynomial.
void MakeCrc32Table() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    Crc32Bytes[n] = c;
  }
}

}  // namespace

// Calls chain: passing one call's result as crc to the next gives the CRC of both byte runs
// together, because each call undoes the final inversion at its start.
uint32_t Crc32Update(uint32_t crc, const uint8_t* bytes, size_t count) {
  if (Crc32Bytes[1] == 0) MakeCrc32Table();  // entry 1 is never 0 once made
  uint32_t c = ~crc;
  for (size_t i = 0; i < count; ++i) c = Crc32Bytes[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

// Layout from the end: the tag, a CRC over the records and the count, the count, and before these
// count records of size and CRC. *sums is reset first, so it keeps Count 0 unless the result is
// Ok.
VolumeSumsResult ParseVolumeSums(const uint8_t* before, size_t size, VolumeSums* sums) {
  *sums = VolumeSums();
  if (size < VolumeSumsTagBytes ||
      std::memcmp(before + size - VolumeSumsTagBytes, VolumeSumsTag, VolumeSumsTagBytes) != 0)
    return VolumeSumsResult::Missing;
  if (size < VolumeSumsFixedBytes) return VolumeSumsResult::Damaged;
  const uint8_t* const fixed = before + size - VolumeSumsFixedBytes;
  const int32_t count = LoadInt32(fixed);
  if (count < 1 || count > MaxDiskCount) return VolumeSumsResult::Damaged;
  // For example, a count of 2 makes the block the fixed part plus two records, and the whole block
  // must lie within size.
  const size_t length = VolumeSumsFixedBytes + VolumeRecordBytes * static_cast<size_t>(count);
  if (size < length) return VolumeSumsResult::Damaged;
  const uint8_t* const block = before + size - length;
  const size_t summed = length - VolumeSumsTagBytes - 4;
  if (Crc32Update(0, block, summed) != static_cast<uint32_t>(LoadInt32(fixed + 4)))
    return VolumeSumsResult::Damaged;
  for (int32_t k = 0; k < count; ++k) {
    const uint8_t* const record = block + VolumeRecordBytes * k;
    const int32_t volumeSize = LoadInt32(record);
    if (volumeSize < 0) return VolumeSumsResult::Damaged;
    sums->Volumes[k] = VolumeSum{volumeSize, static_cast<uint32_t>(LoadInt32(record + 4))};
  }
  sums->Count = count;
  return VolumeSumsResult::Ok;
}

int64_t ArchiveSizeOf(const VolumeSums& sums) {
  // Without sums, the built-in ExpectedArchiveSize is used; otherwise the volumes' sizes, added in
  // 64 bits.
  if (sums.Count == 0) return ExpectedArchiveSize;
  int64_t size = 0;
  for (int32_t k = 0; k < sums.Count; ++k) size += sums.Volumes[k].Size;
  return size;
}

// Writes the layout that ParseVolumeSums reads into out, which must hold Count records plus the
// fixed part, and returns the bytes written. It returns 0 when the count or a size is out of
// range, possibly after some records are already written.
size_t WriteVolumeSums(const VolumeSums& sums, uint8_t* out) {
  if (sums.Count < 1 || sums.Count > MaxDiskCount) return 0;
  for (int32_t k = 0; k < sums.Count; ++k) {
    if (sums.Volumes[k].Size < 0) return 0;
    StoreInt32(out + VolumeRecordBytes * k, sums.Volumes[k].Size);
    StoreInt32(out + VolumeRecordBytes * k + 4, static_cast<int32_t>(sums.Volumes[k].Crc));
  }
  uint8_t* const fixed = out + VolumeRecordBytes * sums.Count;
  StoreInt32(fixed, sums.Count);
  StoreInt32(fixed + 4, static_cast<int32_t>(Crc32Update(0, out, fixed + 4 - out)));
  std::memcpy(fixed + 8, VolumeSumsTag, VolumeSumsTagBytes);
  return static_cast<size_t>(fixed + VolumeSumsFixedBytes - out);
}

namespace {

constexpr uint8_t TrailerSumTag[TrailerSumTagBytes] = {'H', 'v', 'T', 'a', 'i', 'l', 0x1A, 0x00};
constexpr int TrailerLengthsBytes = 8;  // F, S and T: the sum over the parts covers them too
constexpr int TrailerSumChecked = 12;   // the lengths and that sum: the block's own CRC covers them

uint32_t LoadUint16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

}  // namespace

// block holds Front in 4 bytes, Sums and List in 2 each, a CRC over the packed end up to these
// lengths, a CRC over those 12 bytes, and then the tag. Neither check right means Missing; only
// one of them right, or a length out of range, means Damaged.
TrailerSumResult ReadTrailerSum(const uint8_t* block, uint64_t dataEnd, PackedLengths* lengths) {
  const bool tagged = std::memcmp(block + TrailerSumChecked + 4, TrailerSumTag, TrailerSumTagBytes) == 0;
  const bool checked = Crc32Update(0, block, TrailerSumChecked) ==
                       static_cast<uint32_t>(LoadInt32(block + TrailerSumChecked));
  if (!tagged && !checked) return TrailerSumResult::Missing;
  const PackedLengths found = {static_cast<uint32_t>(LoadInt32(block)), LoadUint16(block + 4),
                               LoadUint16(block + 6)};
  if (!tagged || !checked || found.Front > PackedFrontMaxBytes || found.Sums > VolumeSumsMaxBytes ||
      found.List < TrailerFooterBytes || found.List > TrailerMaxBytes ||
      PackedEndBytes(found) > dataEnd)
    return TrailerSumResult::Damaged;
  *lengths = found;
  return TrailerSumResult::Ok;
}

namespace {

// The volume sums, and in front of them the product record and fewer zeros than a signer pads:
// the parts with a check of their own. None, VolumeSums or ProductRecord.
TrailerPart CheckFront(const uint8_t* front, const PackedLengths& lengths, PackedEnd* end) {
  // The sums sit right after the Front bytes and must fill exactly their Sums bytes, e.g. with
  // Count 2, the fixed part plus two records.
  end->Sums = VolumeSums();
  if (lengths.Sums != 0 &&
      (ParseVolumeSums(front + lengths.Front, lengths.Sums, &end->Sums) != VolumeSumsResult::Ok ||
       lengths.Sums != VolumeSumsFixedBytes + VolumeRecordBytes * static_cast<uint32_t>(end->Sums.Count)))
    return TrailerPart::VolumeSums;
  // zeros starts as the whole front and loses the record's bytes when one is found; what is left
  // must be zero padding.
  uint32_t zeros = lengths.Front, body = 0, crc = 0;
  end->RecordBytes = 0;
  std::memset(end->Items, 0, sizeof end->Items);
  switch (FindProductRecord(front, lengths.Front, &body, &crc)) {
    case ProductRecordResult::Damaged:
      return TrailerPart::ProductRecord;
    case ProductRecordResult::Missing:
      break;
    case ProductRecordResult::Ok:
      // The body must fit in front of the fixed part, within the front; otherwise it would start
      // before the front.
      if (body > zeros - ProductRecordFixedBytes) return TrailerPart::ProductRecord;
      zeros -= ProductRecordFixedBytes + body;
      if (ParseProductRecord(front + zeros, body, crc, end->Items) != ProductRecordResult::Ok)
        return TrailerPart::ProductRecord;
      end->RecordBytes = ProductRecordFixedBytes + body;
      break;
  }
  // For example, a front of 5 zero bytes without a record passes; 8 bytes, or any nonzero padding
  // byte, are refused.
  if (zeros >= CertificateAlignment) return TrailerPart::ProductRecord;
  for (uint32_t i = 0; i < zeros; ++i)
    if (front[i] != 0) return TrailerPart::ProductRecord;
  return TrailerPart::None;
}

}  // namespace

// bytes end with the sum block. The first part that fails is returned, and parts parsed before the
// failure stay in *end.
TrailerPart ParsePackedEnd(const uint8_t* bytes, size_t size, PackedEnd* end, std::string* why) {
  PackedLengths lengths;
  if (size < TrailerSumBytes ||
      ReadTrailerSum(bytes + size - TrailerSumBytes, size, &lengths) != TrailerSumResult::Ok)
    return TrailerPart::Sum;
  // covered runs from the front's first byte through the block's 8 length bytes, the span of the
  // outer CRC, which is stored right after it.
  const size_t covered =
      static_cast<size_t>(PackedEndBytes(lengths)) - TrailerSumBytes + TrailerLengthsBytes;
  const uint8_t* const front = bytes + size - PackedEndBytes(lengths);
  const uint8_t* const list = front + lengths.Front + lengths.Sums;
  // The list's count must give the length that the block counts.
  const uint32_t count = list[lengths.List - TrailerFooterBytes];
  // A count of 0 still goes to ParseSetupTrailer so that its reason names the zero count; a list
  // whose length disagrees with its count is reported as a wrong sum.
  if (count == 0 || lengths.List == TrailerFooterBytes + TrailerRecordBytes * count) {
    if (ParseSetupTrailer(list, lengths.List, lengths.List, &end->Trailer, why) != TrailerResult::Ok)
      return TrailerPart::FileList;
    const TrailerPart part = CheckFront(front, lengths, end);
    if (part != TrailerPart::None) return part;
    // Each part passed its own check: a wrong sum over them all is the list's, which has none.
    if (Crc32Update(0, front, covered) == static_cast<uint32_t>(LoadInt32(front + covered)))
      return TrailerPart::None;
  }
  *why = TextOf(PvListSumWrong);
  return TrailerPart::FileList;
}

std::vector<uint8_t> JoinPackedEnd(const std::vector<uint8_t>& front,
                                   const std::vector<uint8_t>& sums,
                                   const std::vector<uint8_t>& list) {
  // The lengths are stored before the outer CRC because that CRC covers them, and the block's own
  // CRC comes last because it covers the outer one.
  std::vector<uint8_t> bytes = front;
  bytes.insert(bytes.end(), sums.begin(), sums.end());
  bytes.insert(bytes.end(), list.begin(), list.end());
  const size_t covered = bytes.size() + TrailerLengthsBytes;
  bytes.resize(bytes.size() + TrailerSumBytes);
  uint8_t* const block = bytes.data() + bytes.size() - TrailerSumBytes;
  StoreInt32(block, static_cast<int32_t>(front.size()));
  // Sums fills the low 16 bits and List the high 16, matching the two 2-byte fields that
  // ReadTrailerSum loads; each must stay below 65536.
  StoreInt32(block + 4, static_cast<int32_t>(sums.size() | list.size() << 16));
  StoreInt32(block + TrailerLengthsBytes,
             static_cast<int32_t>(Crc32Update(0, bytes.data(), covered)));
  StoreInt32(block + TrailerSumChecked, static_cast<int32_t>(Crc32Update(0, block, TrailerSumChecked)));
  std::memcpy(block + TrailerSumChecked + 4, TrailerSumTag, TrailerSumTagBytes);
  return bytes;
}
