// LzhDecode: the archive's LZHUF stream (LZSS, 4096-byte window, matches of 3 to 60 bytes,
// adaptive Huffman code over 314 symbols; no length prefix) back into bytes. Knows nothing of
// files or windows: it pulls one byte at a time from a source and hands every decoded byte to a
// sink.
#pragma once
#include <cstdint>

#include "lzh/lzh_callbacks.h"

// What a decode ends with. Stopping early through *keepGoing is Done: the caller knows the flag.
enum class LzhResult {
  Done,          // total bytes handed to sink (or *keepGoing cleared); tables released
  NoMemory,      // its tables could not be obtained; no callback was called
  TablesDamaged, // its tables were found overwritten when they were released
};

// The decoder's own words for a result other than Done, e.g. for a stage's failure message.
const char* LzhResultMessage(LzhResult result);

// Decodes until total bytes have been handed to sink (a match in progress is finished, so up to
// 59 more may follow) or *keepGoing is 0. *keepGoing is read before every symbol, never inside
// a match: a callback may clear it (the installer passes its ContinueFlag, which the source's
// message draining and the source and sink themselves clear). A total of 0 or less calls
// neither callback. Results as above; a callback's exception (native tools only) passes on
// after the tables are released.
[[nodiscard]] LzhResult LzhDecode(int32_t total, ReadBytesProc source, WriteBytesProc sink,
                                  const int32_t* keepGoing);
