// What mksetup pack appends behind the executable image of setup.exe, and the file list among
// it: shared by the installer (which reads it from its own file) and mksetup (which writes it
// and reads it back). Nothing in the file points to it; it is found from the end E of the
// program's own data: the file's end, or where the certificate table of a signature starts
// (media/signature_pure.h), which a signer appends behind everything else.
//
//   file offset   part
//   I             zeros, 0 to 7 bytes: the program's length made a multiple of 8, which is
//                 what a signer pads to before it appends its table
//   ...           the product record (run/product_record.h), when packed with a product file
//   ...           the volume sums (below), when packed with them
//   E - 24 - T    the file list, T bytes (below)
//   E - 24        the sum block, 24 bytes: the parts' lengths and one CRC-32 over them all
//
// I = E - 24 - F - S - T is where pack began to append, the end of the image. The sum block:
//
//   file offset   width   field
//   E - 24        4       F: bytes of the zeros and the product record, unsigned little-endian,
//                         at most 7 + ProductRecordMaxBytes
//   E - 20        2       S: bytes of the volume sums, 0 (none) or 16 + 8*V
//   E - 18        2       T: bytes of the file list, 5 + 28*N
//   E - 16        4       CRC-32 of the F + S + T + 8 bytes from I (every part and the lengths)
//   E - 12        4       CRC-32 of the 12 bytes from E - 24 (the block's own check)
//   E - 8         8       tag: "HvTail" then 0x1A 0x00
//
// Every byte from I to E is checked before any of it is used, and a damaged one is told by its
// part: the block by its own CRC (a block whose tag or own CRC is wrong, but not both, is a
// damaged block, not a missing one), the record and the volume sums by their own CRCs and
// lengths, the zeros as zeros (as the record's), the list by the installer's rules; a byte of
// the list that keeps it within the rules shows only in the sum over them all, which is the
// list's, as the list has no sum of its own. A program without the block (one as built, or
// one packed by an mksetup that wrote none) is refused as damaged: whatever its end holds
// would go in unchecked.
//
// The file list, T bytes from L = E - 24 - T:
//
//   file offset      width   field
//   L                28*N    N entry records, in FileTable order
//   L + 28*N         1       N, unsigned, 1 to 255 (0 is refused)
//   L + 28*N + 1     4       UnpackedSize, signed little-endian, > 0
//
//   one entry record, 28 bytes:
//   +0    1    name length L, 1 to 19
//   +1    19   name: the first L bytes count; the rest may hold anything (pack writes zeros)
//   +20   4    Offset, signed little-endian: first byte of the file in the Container
//   +24   4    Size, signed little-endian
//
// The Container (the decoded archive, UnpackedSize bytes) is the main program from position 0 up
// to the first entry's Offset, then the entries' bytes. Every entry's range lies inside it.
//
// The disk-count record (run/disk_count_record.h): the installer's DiskCount in setup.exe's
// data, which mksetup finds by its tag.
//
// The volume sums, S bytes right before the file list, V volumes, S = 16 + 8*V:
//
//   block offset     width   field
//   0                8*V     V volume records, volume 1 first
//   S - 16           4       V, signed little-endian, 1 to MaxDiskCount
//   S - 12           4       CRC-32 of the 8*V + 4 bytes from 0: a damaged block is told
//                            apart from a damaged volume
//   S - 8            8       tag: "HvSums" then 0x1A 0x00
//
//   one volume record, 8 bytes:
//   +0    4    the volume's length in bytes, signed little-endian, 0 or more
//   +4    4    CRC-32 of the volume's bytes, unsigned little-endian
//
// CRC-32 is zlib's (IEEE 802.3: polynomial 0xEDB88320 reflected, start and final XOR
// 0xFFFFFFFF). A set without volume sums (S = 0) is copied unchecked; pack always writes them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/copy_stage_pure.h"
#include "media/signature_pure.h"
#include "run/disk_count_record.h"
#include "run/product_record.h"
#include "run/profile.h"

constexpr int TrailerFooterBytes = 5;       // count byte + UnpackedSize
constexpr int TrailerRecordBytes = 28;      // one entry record
constexpr int TrailerNameFieldBytes = 20;   // length byte + 19 name bytes
constexpr int TrailerMaxNameLength = 19;    // characters
constexpr int TrailerMaxEntries = 255;
constexpr int TrailerMaxBytes = TrailerFooterBytes + TrailerRecordBytes * TrailerMaxEntries;  // 7145

// One node of the FileTable, a singly linked list in stored order. Each node is its own heap
// allocation (new); the list owns its nodes.
struct TrailerEntry {
  std::string Name;   // 1 to 19 characters, a bare file name, letter case as stored
  int32_t Offset;     // position in the Container of the file's first byte
  int32_t Size;       // bytes
  TrailerEntry* Next; // nullptr in the last node
};

extern TrailerEntry* FileTable;      // head; set by ReadSetupTrailer, freed by the unpack stage
extern TrailerEntry* FileTableTail;  // last node; set together with FileTable
extern int32_t UnpackedSize;         // Container bytes; 0 until the trailer is read

// Frees every node from FileTable on; FileTable and FileTableTail are nullptr afterwards.
// UnpackedSize is left as it is.
void FreeFileTable();

// One entry as a plain value: what the parser gives and the writer takes.
struct TrailerRecord {
  std::string Name;
  int32_t Offset;
  int32_t Size;
};

// A whole trailer as plain values.
struct SetupTrailer {
  std::vector<TrailerRecord> Entries;  // stored order
  int32_t UnpackedSize;
};

enum class TrailerResult {
  Ok,
  FileTooShort,    // shorter than 5 bytes, or than 5 + 28*N (also: too few tail bytes given)
  NoEntries,       // N is 0
  TooManyEntries,  // more than 255 (writer only: a stored count cannot exceed 255)
  BadUnpackedSize, // UnpackedSize is 0 or negative
  BadNameLength,   // a name length of 0 or over 19
  BadName,         // not a bare file name (see CheckEntryName)
  NegativeField,   // an Offset or Size below 0
  RangePastEnd,    // Offset + Size lies past UnpackedSize
};

// Checks one name against the rule that every entry name follows: 1 to 19 characters, and a
// file's name by FileNameProblem (system/files_pure.h), the one rule that the installer's
// /GROUP shares. Names are bytes of Windows code page 1252, one byte per character.
// Results: Ok; BadNameLength or BadName with *why set to plain words about the name (no
// prefix), e.g. "the name holds ':', which a file name cannot contain".
[[nodiscard]] TrailerResult CheckEntryName(const std::string& name, std::string* why);

// Entry names are stored in Windows code page 1252, one byte per character, as the installer's
// ANSI calls take them on a Western system.
// The Unicode character of a 1252 byte (the five bytes 1252 leaves free map to U+0081, U+008D,
// U+008F, U+0090, U+009D, as Windows maps them).
char32_t Cp1252ToUnicode(uint8_t byte);
// The 1252 byte of a Unicode character; false when 1252 has none.
[[nodiscard]] bool UnicodeToCp1252(char32_t character, uint8_t* byte);

// Checks a whole trailer against what the installer relies on: 1 to 255 entries, UnpackedSize
// above 0, every name by CheckEntryName, Offset and Size not negative, every range ending at or
// before UnpackedSize (64-bit sum). The first fault found is reported, entries in stored order.
// Results: Ok, or the fault with *reason in plain words naming the entry (1-based) and its name,
// e.g. entry 3 ("X.DLL"): its bytes end at 5000 but the archive holds only 4000 bytes.
[[nodiscard]] TrailerResult CheckSetupTrailer(const SetupTrailer& trailer, std::string* reason);

// Reads the file list that ends the given bytes.
//   tail, tailSize: the bytes that end where the list ends; tailSize is min(fileSize,
//                   TrailerMaxBytes) (more is allowed, only the last TrailerMaxBytes are looked at).
//   fileSize:       how many bytes end there (of a file, or of the list's part of it).
// Stray bytes behind a name inside its field are ignored. On Ok, *trailer holds the entries in
// stored order; otherwise *trailer is untouched and *reason says what is wrong (CheckSetupTrailer's
// faults, plus FileTooShort).
[[nodiscard]] TrailerResult ParseSetupTrailer(const uint8_t* tail, size_t tailSize,
                                              uint64_t fileSize, SetupTrailer* trailer,
                                              std::string* reason);

// The trailer's bytes for trailer (name fields zero-padded), to be appended to setup.exe.
// Checks it first with CheckSetupTrailer; on a fault *bytes is untouched and *reason is set.
[[nodiscard]] TrailerResult WriteSetupTrailer(const SetupTrailer& trailer,
                                              std::vector<uint8_t>* bytes, std::string* reason);

enum class DiskRecordResult {
  Ok,       // one record; *count set
  Missing,  // no tag followed by a count and its check
  Several,  // more than one: which one the installer uses cannot be told
};

// Looks for the disk-count record in a program's bytes (the whole file). On Ok, *offset (when
// given) is the record's place in bytes, where mksetup sets another count.
[[nodiscard]] DiskRecordResult FindDiskCountRecord(const uint8_t* bytes, size_t size,
                                                   int32_t* count, size_t* offset = nullptr);

// Replaces the FileTable by a new list made from trailer's entries in stored order (the old
// list is freed first) and sets UnpackedSize.
void BuildFileTable(const SetupTrailer& trailer);

// CRC-32 (zlib's crc32): crc is the sum of the bytes so far (0 before the first); gives the sum
// with count more bytes. Volumes are summed block by block as they are copied.
uint32_t Crc32Update(uint32_t crc, const uint8_t* bytes, size_t count);

constexpr int VolumeSumsTagBytes = 8;
constexpr int VolumeRecordBytes = 8;
constexpr int VolumeSumsFixedBytes = 16;  // count, block CRC and tag
constexpr int VolumeSumsMaxBytes = VolumeSumsFixedBytes + VolumeRecordBytes * MaxDiskCount;  // 48

struct VolumeSum {
  int32_t Size;  // bytes
  uint32_t Crc;  // CRC-32 of those bytes
};

// The sums of a disk set's volumes; fixed size, so that the installer holds it without the heap.
struct VolumeSums {
  int32_t Count;                     // volumes summed, 0 when the program has no block
  VolumeSum Volumes[MaxDiskCount];   // volume k at index k - 1
};

// The sums of the volumes that the running setup program carries; set by ReadSetupTrailer
// (Count 0 when it carries none), read by the copy stage.
extern VolumeSums DiskSums;

enum class VolumeSumsResult {
  Ok,       // *sums holds the block's Count volumes
  Missing,  // no tag before the trailer: *sums has Count 0 (a program made without sums)
  Damaged,  // a tag, but a count out of range, too few bytes for the records or a wrong CRC
};

// Reads the volume sums from the bytes before the trailer's start.
//   before, size: the size bytes that end right before the trailer (any number; fewer than the
//                 block needs is Damaged when the tag is there, Missing when it is not).
// *sums is always set: Count 0 unless Ok.
[[nodiscard]] VolumeSumsResult ParseVolumeSums(const uint8_t* before, size_t size,
                                               VolumeSums* sums);

// The bytes of the joined archive: the volumes' summed sizes, or ExpectedArchiveSize (the
// built-in product's) for a program that carries no sums. The copy stage's meter shows it as
// 100 percent.
int64_t ArchiveSizeOf(const VolumeSums& sums);

// The block's bytes for sums (Count 1 to MaxDiskCount, sizes not negative) into out, which
// holds VolumeSumsMaxBytes; gives how many were written, 0 when sums is out of range.
size_t WriteVolumeSums(const VolumeSums& sums, uint8_t* out);

// The sum block that ends what pack appends (layout at the top).
constexpr int TrailerSumBytes = 24;
constexpr int TrailerSumTagBytes = 8;
// The most bytes of zeros and product record in front of the volume sums.
constexpr uint32_t PackedFrontMaxBytes = CertificateAlignment - 1 + ProductRecordMaxBytes;

// The lengths of the parts that the sum block counts.
struct PackedLengths {
  uint32_t Front;  // F: the zeros and the product record
  uint32_t Sums;   // S: the volume sums, 0 without them
  uint32_t List;   // T: the file list
};

// Every byte the sum block counts, the block included.
inline uint64_t PackedEndBytes(const PackedLengths& lengths) {
  return uint64_t{lengths.Front} + lengths.Sums + lengths.List + TrailerSumBytes;
}

enum class TrailerSumResult {
  Ok,       // *lengths set
  Missing,  // neither the tag nor the block's own CRC: no block (a program as built, or one
            // packed by an mksetup that wrote none)
  Damaged,  // the tag or the block's own CRC wrong, but not both; or a length out of range, or
            // more bytes counted than dataEnd holds
};

// Reads the sum block: block is the TrailerSumBytes that end the program's own data, dataEnd
// the length of that data (the parts must fit in front of the block). *lengths is set on Ok.
[[nodiscard]] TrailerSumResult ReadTrailerSum(const uint8_t* block, uint64_t dataEnd,
                                              PackedLengths* lengths);

// The part of what pack appends that is damaged, or None (the installer looks its words up by
// this order).
enum class TrailerPart {
  None,           // every part sound, the sum over them right
  Sum,            // the sum block: missing, damaged, or counting more than the bytes hold
  ProductRecord,  // the product record, or the zeros in front of it
  VolumeSums,
  FileList,       // *why says how
};

// What pack appended, read and checked.
struct PackedEnd {
  SetupTrailer Trailer;                 // the file list
  VolumeSums Sums;                      // Count 0: packed without them
  uint32_t RecordBytes;                 // the product record's, its fixed part included;
                                        // 0: packed without one
  ProductItem Items[ProductValueEnd];   // its items (run/product_record.h), {nullptr, 0} when
                                        // left out; they point into the bytes given
};

// Checks everything that the sum block counts and splits it into its parts.
//   bytes, size: the last size bytes of the program's own data, the sum block last; only the
//                last PackedEndBytes of them are looked at.
// None: *end holds the parts. Otherwise the first damaged part found (the block first, then
// the list, the volume sums, the record, and last the sum over them all, which a damage to the
// list alone leaves to tell), *end is unspecified, and for FileList *why says in plain words
// what is wrong (CheckSetupTrailer's faults, or that the list does not match its sum).
[[nodiscard]] TrailerPart ParsePackedEnd(const uint8_t* bytes, size_t size, PackedEnd* end,
                                         std::string* why);

// What pack appends behind the image: front (the zeros and the product record), sums (empty:
// none) and list (WriteSetupTrailer's bytes), followed by their sum block. Lengths beyond the
// block's fields are the caller's to avoid (pack's parts are within them).
std::vector<uint8_t> JoinPackedEnd(const std::vector<uint8_t>& front,
                                   const std::vector<uint8_t>& sums,
                                   const std::vector<uint8_t>& list);
