// What a packed setup program carries behind its own image, read back: where its data ends in
// front of a signature, its file list (the trailer), the volume sums before the list and the
// product record before those.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "media/product_record_pure.h"
#include "media/trailer_pure.h"

// Where path's own data ends (FindDataEnd, media/signature_pure.h): its length, or in a signed
// program the start of the certificate table, whose length goes to *table (0: unsigned).
// false with *reason when the file cannot be read or the table is not where a signer puts it.
[[nodiscard]] bool DataEndOf(const std::string& path, uint64_t* end, uint64_t* table,
                             std::string* reason);
// Reads the end of path's own data (in front of a signature) and parses its trailer. Ok:
// *trailer is set. A file that cannot be read, or whose signature is damaged, gives FileTooShort
// with *reason saying so; *readable tells the two apart.
[[nodiscard]] TrailerResult ReadTrailerOf(const std::string& path, SetupTrailer* trailer,
                                          std::string* reason, bool* readable);
// Reads the volume sums that lie before path's file list (trailer as ReadTrailerOf gave it).
// Missing: a program made without them (*sums has Count 0). Damaged, with *reason, when the
// block is there but unsound or the file cannot be read. *blockStart (when given) is set on Ok
// to the file offset of the block's first byte, where whatever was packed before it ends.
[[nodiscard]] VolumeSumsResult ReadVolumeSumsOf(const std::string& path,
                                                const SetupTrailer& trailer, VolumeSums* sums,
                                                std::string* reason,
                                                uint64_t* blockStart = nullptr);
// Reads the product record that path (a setup program with trailer as ReadTrailerOf gave it)
// carries before its volume sums. Ok: items (ProductValueEnd entries) point into *body.
// Missing: none (nor any sums). Damaged, with *reason, when the record or the sums are unsound.
[[nodiscard]] ProductRecordResult ReadProductRecordOf(const std::string& path,
                                                      const SetupTrailer& trailer,
                                                      std::vector<uint8_t>* body,
                                                      ProductItem* items, std::string* reason);
