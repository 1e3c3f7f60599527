// LzhDecode: the archive's LZHUF stream (LZSS, 4096-byte window, matches of 3 to 60 bytes,
// adaptive Huffman code over 314 symbols; no length prefix) back into bytes. Knows nothing of
// files or windows: it pulls one byte at a time from a source and hands every decoded byte to a
// sink.
#pragma once
#include <cstdint>
#include <stdexcept>

// Fills buffer with up to count bytes; *actual says how many came. The decoder always asks for
// one byte and takes it only when *actual is exactly 1; otherwise it uses 0.
typedef void (*ReadBytesProc)(uint8_t* buffer, uint16_t count, uint16_t* actual);
// Takes count bytes; *actual says how many were accepted (the decoder ignores it). The decoder
// calls it once per output byte with count 1.
typedef void (*WriteBytesProc)(const uint8_t* buffer, uint16_t count, uint16_t* actual);

// The decoder's own error: its tables could not be obtained or released.
class ElzhException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes until total bytes have been handed to sink (a match in progress is finished, so up to
// 59 more may follow) or ContinueFlag is 0. A total of 0 or less calls neither callback.
// Throws ElzhException when its tables cannot be had; passes on a callback's exception after
// releasing its tables.
void LzhDecode(int32_t total, ReadBytesProc source, WriteBytesProc sink);
