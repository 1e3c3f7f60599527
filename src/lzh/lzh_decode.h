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

// The same decode for a caller that holds its input and takes its output in blocks: the decoder
// keeps its own place in the source's block and hands the sink whole runs of its ring, so no
// callback runs per byte. It learns when to stop from the callbacks' results only.
//
// The callbacks are LzhBlockSource and LzhBlockSink (lzh/lzh_callbacks.h).

struct LzhBlockResult {
  LzhResult Result;  // as LzhDecode's; NoMemory also when the input block cannot be had
  int64_t Produced;  // bytes decoded; a last match may pass total by up to 59, the sink gets
                     // at most total of them
  int64_t Consumed;  // input bytes the decoder took, each 0 it used in place of a byte
                     // included: a complete stream of n bytes gives n + 1
  bool Stopped;      // a callback asked to stop
};

// Decodes until total bytes are produced or a callback asks to stop. A total of 0 or less
// calls neither callback. Results as LzhDecode's; a callback's exception (native tools only)
// passes on after the tables are released.
[[nodiscard]] LzhBlockResult LzhDecodeBlocks(int32_t total, LzhBlockSource source,
                                             LzhBlockSink sink, void* context);
