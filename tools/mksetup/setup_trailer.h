// What a packed setup program carries behind its own image, read back: where its data ends in
// front of a signature, and what pack appended there (media/trailer_pure.h), checked whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "media/trailer_pure.h"

// Where path's own data ends (FindDataEnd, media/signature_pure.h): its length, or in a signed
// program the start of the certificate table, whose length goes to *table (0: unsigned).
// false with *reason when the file cannot be read or the table is not where a signer puts it.
[[nodiscard]] bool DataEndOf(const std::string& path, uint64_t* end, uint64_t* table,
                             std::string* reason);

// What pack appended to a setup program, as ReadPackedProgram gives it.
struct PackedProgram {
  std::vector<uint8_t> Bytes;  // every byte the sum block counts, and the block; End's items
                               // point into them
  PackedEnd End;               // the file list, the volume sums and the product record
  uint64_t Table;              // bytes of the signature behind them; 0: unsigned
};

enum class PackedResult {
  Ok,          // *program is set
  None,        // no sum block and no file list: a program as built
  Unsummed,    // a file list without the sum block, as an earlier mksetup packed it
  Damaged,     // the sum block is there, but a part is damaged: *reason names it
  Unreadable,  // the file cannot be read, or its signature is not where a signer puts it
};

// Reads and checks what pack appended to path, as the installer does at its start. *reason says
// what is wrong (the program's path first) for every result but Ok.
[[nodiscard]] PackedResult ReadPackedProgram(const std::string& path, PackedProgram* program,
                                             std::string* reason);
