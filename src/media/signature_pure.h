// Where a setup program's own bytes end: at the file's end, or, once an Authenticode signer
// (signtool, osslsigncode) has signed it, where the certificate table starts. The signer
// appends that table behind everything else, so the volume sums and the file list, which are
// found from the end (media/trailer_pure.h), are looked for in front of it.
//
// The table is named by entry 4 of the optional header's data directories (the security
// directory): a FILE offset, not an address in memory, and a length.
//
//   file offset              field
//   0                        "MZ"; at 0x3C the offset P of the PE signature
//   P                        "PE\0\0", then the COFF header (20 bytes): sections at +2,
//                            optional header's size at +16
//   P + 24                   optional header: magic 0x10B (PE32) or 0x20B (PE32+);
//                            SizeOfHeaders at +60; the directories' count at +92 (PE32+: +108),
//                            the directories at +96 (PE32+: +112), 8 bytes each
//   P + 24 + optional size   section headers, 40 bytes each: raw size at +16, raw offset at +20
//
// A signer pads the file to a multiple of 8 before it appends the table (tables are 8-byte
// aligned); mksetup pack makes setup.exe's length a multiple of 8 so that it adds nothing.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t CertificateAlignment = 8;  // bytes: a table's start and a signer's padding
constexpr size_t CertificateHeaderBytes = 8;  // one certificate's length, revision and type
// The most of a file's start that is looked at for its headers: one page, which the loader maps
// for them whatever their size (the installer looks at its own headers as loaded).
constexpr size_t ProgramHeaderBytes = 4096;

enum class DataEndResult {
  Unsigned,          // no certificate table: *end is the file's length
  Signed,            // *end is where the certificate table starts
  NotProgram,        // the bytes hold no whole PE headers: *end is the file's length
  TableOutsideFile,  // the table starts or ends past the file's end
  TableNotAtEnd,     // bytes follow the table: appended after signing, or a damaged entry
  TableInImage,      // the table starts inside the headers or a section's data
  TableBadShape,     // its start is not 8-byte aligned, or it is shorter than one certificate
};

// The end of the program's own bytes.
//   headers, size: the file's first size bytes (at least its headers and section table; the
//                  running installer gives its headers as loaded, which are the file's).
//   fileLength:    the whole file's length.
// On Unsigned, Signed and NotProgram *end is set; on the others (a certificate table that is
// not where a signer puts it) *end is untouched and the program is to be refused as damaged.
[[nodiscard]] DataEndResult FindDataEnd(const uint8_t* headers, size_t size, uint64_t fileLength,
                                        uint64_t* end);

// Plain words about a refused table for mksetup, e.g. "its signature (the certificate table)
// reaches past the end of the file"; "" for Unsigned, Signed and NotProgram. (The installer,
// which must stay small, says only that its signature is not where a signer puts it.)
const char* DataEndProblem(DataEndResult result);
