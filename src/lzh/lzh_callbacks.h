// The decoder's byte source and sink types, apart from the decoder itself, so that whoever only
// keeps a source or a sink (the run state) does not take in the codec.
#pragma once
#include <cstdint>

// Fills buffer with up to count bytes; *actual says how many came. The decoder always asks for
// one byte and takes it only when *actual is exactly 1; otherwise it uses 0.
typedef void (*ReadBytesProc)(uint8_t* buffer, uint16_t count, uint16_t* actual);
// Takes count bytes; *actual says how many were accepted (the decoder ignores it). The decoder
// calls it once per output byte with count 1.
typedef void (*WriteBytesProc)(const uint8_t* buffer, uint16_t count, uint16_t* actual);
