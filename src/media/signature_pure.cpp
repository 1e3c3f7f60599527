#include "media/signature_pure.h"

namespace {

// Little-endian fields. Always inlined: in setup.exe a call takes more bytes than the load.
[[gnu::always_inline]] inline uint32_t Load16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
[[gnu::always_inline]] inline uint32_t Load32(const uint8_t* p) {
  return Load16(p) | Load16(p + 2) << 16;
}

// Where the fields lie (the layout in signature_pure.h).
constexpr size_t DosHeaderBytes = 64;
constexpr size_t PePointerAt = 0x3C;
constexpr size_t SectionCountAt = 2;          // in the COFF header
constexpr size_t OptionalBytesAt = 16;        // in the COFF header
constexpr size_t OptionalAt = 24;             // from the PE signature
constexpr size_t HeadersBytesAt = 60;         // SizeOfHeaders, in the optional header
constexpr uint32_t DirectoriesAt = 96;        // in a PE32 optional header
constexpr uint32_t DirectoriesAtPlus = 112;   // in PE32+ (an 8-byte image base, no BaseOfData)
constexpr uint32_t SecurityEntry = 4;         // the certificate table's directory entry
constexpr size_t SectionHeaderBytes = 40;
constexpr size_t RawSizeAt = 16;              // SizeOfRawData, in a section header
constexpr size_t RawPlaceAt = 20;             // PointerToRawData

// FindDataEnd's work: *end is the file's length unless the table's start is found. Offsets in
// the headers are 32 bits wide, as the fields that hold them.
DataEndResult CertificateTable(const uint8_t* headers, size_t size, uint64_t fileLength,
                               uint64_t* end) {
  *end = fileLength;
  if (size < DosHeaderBytes || Load16(headers) != 0x5A4D)  // "MZ"
    return DataEndResult::NotProgram;
  const uint32_t pe = Load32(headers + PePointerAt);
  if (pe > size - OptionalAt - 2 || Load32(headers + pe) != 0x4550)  // "PE\0\0"
    return DataEndResult::NotProgram;
  const uint8_t* const coff = headers + pe + 4;
  const uint8_t* const optional = headers + pe + OptionalAt;
  const uint32_t optionalBytes = Load16(coff + OptionalBytesAt);
  const uint32_t count = Load16(coff + SectionCountAt);
  const uint32_t sections = pe + OptionalAt + optionalBytes;
  const uint32_t magic = Load16(optional);
  const bool plus = magic == 0x20B;
  if ((magic != 0x10B && !plus) || optionalBytes < HeadersBytesAt + 4 ||
      sections + SectionHeaderBytes * count > size)
    return DataEndResult::NotProgram;
  const uint32_t directories = plus ? DirectoriesAtPlus : DirectoriesAt;
  const uint32_t entry = directories + 8 * SecurityEntry;
  // The directories' count stands right before them.
  if (optionalBytes < entry + 8 || Load32(optional + directories - 4) <= SecurityEntry)
    return DataEndResult::Unsigned;
  const uint32_t start = Load32(optional + entry);
  const uint32_t length = Load32(optional + entry + 4);
  if (start == 0 && length == 0) return DataEndResult::Unsigned;
  const uint64_t tableEnd = static_cast<uint64_t>(start) + length;
  if (tableEnd > fileLength) return DataEndResult::TableOutsideFile;
  if (tableEnd != fileLength) return DataEndResult::TableNotAtEnd;
  // In the headers, or in front of the end of a section's data (start < place + raw, without
  // the sum, which may pass 32 bits).
  if (start < Load32(optional + HeadersBytesAt) || start < sections + SectionHeaderBytes * count)
    return DataEndResult::TableInImage;
  for (uint32_t k = 0; k < count; ++k) {
    const uint8_t* const section = headers + sections + SectionHeaderBytes * k;
    const uint32_t raw = Load32(section + RawSizeAt), place = Load32(section + RawPlaceAt);
    if (raw != 0 && (start < place || start - place < raw)) return DataEndResult::TableInImage;
  }
  if (start % CertificateAlignment != 0 || length < CertificateHeaderBytes)
    return DataEndResult::TableBadShape;
  *end = start;
  return DataEndResult::Signed;
}

}  // namespace

DataEndResult FindDataEnd(const uint8_t* headers, size_t size, uint64_t fileLength,
                          uint64_t* end) {
  uint64_t found = 0;
  const DataEndResult result = CertificateTable(headers, size, fileLength, &found);
  if (result <= DataEndResult::NotProgram) *end = found;
  return result;
}

const char* DataEndProblem(DataEndResult result) {
  switch (result) {
    case DataEndResult::TableOutsideFile:
      return "its signature (the certificate table) reaches past the end of the file";
    case DataEndResult::TableNotAtEnd:
      return "bytes follow its signature (the certificate table): something was added after "
             "signing";
    case DataEndResult::TableInImage:
      return "its signature (the certificate table) is said to start inside the program itself";
    case DataEndResult::TableBadShape:
      return "its signature (the certificate table) is not 8-byte aligned or too short to hold "
             "a certificate";
    default:
      return "";
  }
}
