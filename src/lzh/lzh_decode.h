// LzhDecode: the archive's LZHUF stream (LZSS, 4096-byte window, matches of 3 to 60 bytes,
// adaptive Huffman code over 314 symbols; no length prefix) back into bytes. Knows nothing of
// files or windows: it pulls one byte at a time from a source and hands every decoded byte to a
// sink.
#pragma once
#include <cstdint>
#include <stdexcept>

#include "lzh/lzh_callbacks.h"

// The decoder's own error: its tables could not be obtained or released.
class ElzhException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes until total bytes have been handed to sink (a match in progress is finished, so up to
// 59 more may follow) or *keepGoing is 0. *keepGoing is read before every symbol, never inside
// a match: a callback may clear it (the installer passes its ContinueFlag, which the source's
// message draining and the source and sink themselves clear). A total of 0 or less calls
// neither callback. Throws ElzhException when its tables cannot be had; passes on a callback's
// exception after releasing its tables.
void LzhDecode(int32_t total, ReadBytesProc source, WriteBytesProc sink,
               const int32_t* keepGoing);
