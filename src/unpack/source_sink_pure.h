// The decoder's byte source and sink over blocks: the source serves the decoder's one-byte
// requests from 2048-byte blocks of the staging file, the sink gathers decoded bytes into
// 2048-byte blocks for the container. This is the block logic only; the block reads and writes,
// the queue draining and the meter are given as functions, so that the logic runs against an
// in-memory file in the tests and against ReadFile/WriteFile in the installer
// (unpack/source_sink.h).
//
// Buffer positions are 1-based: the source's unread bytes are block[InputPosition - 1] up to
// block[InputCount - 1]; the sink holds OutputPosition - 1 bytes.
#pragma once
#include <cstdint>

#include "run/blocks.h"

// The source's and sink's positions, process-wide (one decode per process). The unpack stage
// sets them with StartSourceSink before decoding.
extern uint16_t InputPosition;   // next byte to deliver
extern int32_t InputCount;       // valid bytes in the source's block
extern uint16_t OutputPosition;  // where the sink puts its next byte
extern int32_t BytesWritten;     // bytes the sink's block writes have put into the container
                                 // (not the final flush); 0 at process start

// What went wrong during a decode, kept for the unpack stage to report. Reset by StartSourceSink.
extern int32_t SourceRequestsPastEnd;  // requests that found the staging file used up
extern bool StagingReadFailed;         // a block read failed
extern bool ContainerWriteFailed;      // a block write failed or was short (flush included)
extern int64_t SinkBytesTaken;         // decoded bytes the sink accepted (64 bits: a last match
                                       // may run past a total near the 32-bit limit)

// Reads up to count bytes into buffer; *got is how many came (0 at the end of the file).
// false when the read failed.
typedef bool (*BlockReadProc)(uint8_t* buffer, uint32_t count, uint32_t* got);
// Writes count bytes; true only when all of them were written.
typedef bool (*BlockWriteProc)(const uint8_t* buffer, uint32_t count);
// Drains the message queue (the installer's PumpMessages).
typedef void (*DrainProc)();
// Told the new BytesWritten after each block write of the sink (the installer's meter update).
typedef void (*WrittenProc)(int32_t bytesWritten);

// Prepares a decode: InputPosition 1, InputCount 0, OutputPosition 1, the three fault records
// and SinkBytesTaken cleared. BytesWritten is left as it is.
void StartSourceSink();

// The source, for a request of count (1 to 2048) bytes into buffer, with block as its
// 2048-byte buffer.
//   ContinueFlag 0: *actual = 0; nothing is read, nothing drained.
//   Otherwise the bytes come from the block, refilled through read when it holds too few. A
//   refill that finds nothing (end of file, or a failed read) reports 0 without draining; the
//   first such request is the one that every complete stream causes, a second one means the
//   staging file ended before the decoder was done: SourceRequestsPastEnd says so, and
//   ContinueFlag is cleared to stop the decode (a failed read is recorded and stops it at once).
//   After a request that refilled the block and delivered bytes, drain runs once: once per
//   block, not per byte.
//   *actual = the valid bytes delivered (fewer than count only at the end of the file).
void SourceRequest(uint8_t* block, BlockReadProc read, DrainProc drain, uint8_t* buffer,
                   uint16_t count, uint16_t* actual);

// The sink, for count (0 to 2048) bytes from buffer, with block as its 2048-byte buffer.
//   ContinueFlag 0: *actual = 0; nothing is kept or written (the final flush too).
//   count 0 is the final flush: the held bytes are written; positions, BytesWritten and *actual
//   stay as they are.
//   Otherwise, when the held and the new bytes exceed 2048, the held block is written first,
//   BytesWritten grows by it and written(BytesWritten) is told; then the bytes are kept and
//   *actual = count.
//   A failed or short write is recorded in ContainerWriteFailed, clears ContinueFlag and
//   reports 0 accepted.
void SinkRequest(uint8_t* block, BlockWriteProc write, WrittenProc written,
                 const uint8_t* buffer, uint16_t count, uint16_t* actual);

// The same source and sink for the decoder's block interface (LzhDecodeBlocks), built on the
// two routines above, so that the staging file is read in the same blocks, the queue drained
// after the same reads, the container written and the meter told at the same points as through
// one-byte calls.
//
// The source: up to capacity (at least 1) bytes into buffer through one SourceRequest of up
// to 2048: the unread bytes of the block, or the next block of the file. Gives how many came;
// 0 when the file had nothing more (the one request past its end that a complete stream
// causes); -1 once ContinueFlag is 0 (a cancel seen during the block's drain, a failed read, a
// second request past the end): the decoder then stops after its current symbol.
[[nodiscard]] int32_t SourceBlock(uint8_t* block, BlockReadProc read, DrainProc drain,
                                  uint8_t* buffer, uint32_t capacity);
// The sink: count decoded bytes, handed to SinkRequest in pieces that fill the block, so that a
// block is written when a byte arrives while 2048 are held. false when a piece was refused
// (ContinueFlag 0, or a failed write): the decoder then stops.
[[nodiscard]] bool SinkBlock(uint8_t* block, BlockWriteProc write, WrittenProc written,
                             const uint8_t* bytes, uint32_t count);

enum class DecodeOutcome {
  Complete,              // the decoder ran to its total on a stream that was all there
  Stopped,               // ContinueFlag was cleared by the user
  StagingReadFailed,     // reading the staging file failed
  StagingTooShort,       // the staging file ended before the decoder was done
  ContainerWriteFailed,  // writing the container failed or was short
  ArchiveNotAllRead,     // the decoder was done before the staging file's end: bytes of it
                         // were never read
  ArchivePastSize,       // the archive's last match runs past the unpacked size
};

// How the decode that StartSourceSink began has gone so far, faults first: a fault clears
// ContinueFlag too, so Stopped means the user's cancel only.
[[nodiscard]] DecodeOutcome CurrentDecodeOutcome();

// How a decode to total bytes ended, once the decoder has returned having produced `produced`
// bytes (through one-byte calls, SinkBytesTaken): CurrentDecodeOutcome's fault or Stopped, else
// whether the stream ended where the file list says. A complete stream makes the decoder ask
// exactly once past the staging file's end (never: bytes were left unread) and produce exactly
// total bytes (more: its last match ran past the size; the block sink is given only total).
// Either is the mark of a damaged archive or of a volume from another set, whose bytes
// decode to other bytes.
[[nodiscard]] DecodeOutcome FinishedDecodeOutcome(int32_t total, int64_t produced);
