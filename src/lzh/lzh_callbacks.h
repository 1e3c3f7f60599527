// The decoder's source and sink types, apart from the decoder itself, so that whoever only
// keeps a source or a sink (the run state) does not take in the codec.
#pragma once
#include <cstdint>

// Fills buffer with up to count bytes; *actual says how many came. The decoder always asks for
// one byte and takes it only when *actual is exactly 1; otherwise it uses 0.
typedef void (*ReadBytesProc)(uint8_t* buffer, uint16_t count, uint16_t* actual);
// Takes count bytes; *actual says how many were accepted (the decoder ignores it). The decoder
// calls it once per output byte with count 1.
typedef void (*WriteBytesProc)(const uint8_t* buffer, uint16_t count, uint16_t* actual);

// The block interface (LzhDecodeBlocks): the decoder keeps its own place in the source's block
// and hands the sink whole runs of its ring.
// Fills buffer with up to capacity bytes and gives how many came: 0 at the end of the input
// (the decoder then uses one 0 byte and asks again for the next byte), below 0 to stop the
// decode after the current symbol (the byte asked for counts as 0).
typedef int32_t (*LzhBlockSource)(void* context, uint8_t* buffer, uint32_t capacity);
// Takes count (1 to 4096) decoded bytes in output order; false stops the decode after the
// current symbol, and the sink is not called again.
typedef bool (*LzhBlockSink)(void* context, const uint8_t* bytes, uint32_t count);
