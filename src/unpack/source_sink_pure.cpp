/*
 * Serves the decoder from one input block and gathers its output in another, with 1-based
 * positions kept in process-wide globals. StartSourceSink must reset them before each decode.
 * SourceBlock and SinkBlock call SourceRequest and SinkRequest, which refill or write a whole
 * block when needed. Faults are recorded in flags and clear ContinueFlag. The two outcome
 * functions read those flags afterwards.
 */
#include "unpack/source_sink_pure.h"

#include <cstring>

#include "run/continue_flag.h"

uint16_t InputPosition = 1;
int32_t InputCount = 0;
uint16_t OutputPosition = 1;
int32_t BytesWritten = 0;
int32_t SourceRequestsPastEnd = 0;
bool StagingReadFailed = false;
bool ContainerWriteFailed = false;
int64_t SinkBytesTaken = 0;

namespace {

// A complete stream makes the decoder ask for one byte beyond the byte that holds its last bit.
constexpr int32_t RequestsPastEndOfCompleteStream = 1;

// Fills the block behind the unread bytes, which move to its front first. Gives false when the
// block is still empty (end of file or failed read).
bool RefillBlock(uint8_t* block, BlockReadProc read) {
  // For example, InputCount 2048 and InputPosition 2040 leave 9 unread bytes. These move to the
  // front, and up to 2039 more are read behind them.
  int32_t unread = InputCount - InputPosition + 1;
  // A request that ran past the end leaves InputPosition beyond InputCount + 1. With InputCount 5
  // after 10 were asked, the position is 11 and unread would be -5.
  if (unread < 0) unread = 0;
  if (unread > 0) std::memmove(block, block + InputPosition - 1, static_cast<size_t>(unread));
  uint32_t got = 0;
  if (!read(block + unread, static_cast<uint32_t>(BufferBlockSize - unread), &got)) {
    got = 0;
    StagingReadFailed = true;
    ContinueFlag = 0;
  }
  InputCount = unread + static_cast<int32_t>(got);
  // InputPosition is not reset here, so the next request tries to refill again.
  if (InputCount == 0) {
    ++SourceRequestsPastEnd;
    if (SourceRequestsPastEnd > RequestsPastEndOfCompleteStream) ContinueFlag = 0;
    return false;
  }
  InputPosition = 1;
  return true;
}

}  // namespace

void StartSourceSink() {
  InputPosition = 1;
  InputCount = 0;
  OutputPosition = 1;
  SourceRequestsPastEnd = 0;
  StagingReadFailed = false;
  ContainerWriteFailed = false;
  SinkBytesTaken = 0;
}

void SourceRequest(uint8_t* block, BlockReadProc read, DrainProc drain, uint8_t* buffer,
                   uint16_t count, uint16_t* actual) {
  *actual = 0;
  if (ContinueFlag == 0) return;
  bool refilled = false;
  // The last byte wanted lies past the valid bytes.
  if (InputPosition + count - 1 > InputCount) {
    if (!RefillBlock(block, read)) return;
    refilled = true;
  }
  // All count bytes are copied even when fewer are valid. Only *actual tells how many are real.
  std::memcpy(buffer, block + InputPosition - 1, count);
  InputPosition = static_cast<uint16_t>(InputPosition + count);
  int32_t beyond = InputPosition - InputCount - 1;
  *actual = static_cast<uint16_t>(beyond > 0 ? count - beyond : count);
  if (refilled) drain();
}

void SinkRequest(uint8_t* block, BlockWriteProc write, WrittenProc written,
                 const uint8_t* buffer, uint16_t count, uint16_t* actual) {
  if (ContinueFlag == 0) {
    *actual = 0;
    return;
  }
  uint32_t held = static_cast<uint32_t>(OutputPosition - 1);
  // A flush leaves OutputPosition and BytesWritten as they are, so the flushed bytes are never
  // counted in BytesWritten.
  if (count == 0) {
    if (held > 0 && !write(block, held)) {
      ContainerWriteFailed = true;
      ContinueFlag = 0;
    }
    return;
  }
  // This is true only when held plus count exceeds 2048. With 2048 held and 1 new byte, 2050 >
  // 2049 and the block is written. With 2000 held and 48 new bytes, 2049 is not greater, so the
  // block just fills.
  if (OutputPosition + count > BufferBlockSize + 1) {
    if (!write(block, held)) {
      ContainerWriteFailed = true;
      ContinueFlag = 0;
      *actual = 0;
      return;
    }
    BytesWritten += static_cast<int32_t>(held);
    OutputPosition = 1;
    written(BytesWritten);
  }
  std::memcpy(block + OutputPosition - 1, buffer, count);
  OutputPosition = static_cast<uint16_t>(OutputPosition + count);
  SinkBytesTaken += count;
  *actual = count;
}

int32_t SourceBlock(uint8_t* block, BlockReadProc read, DrainProc drain, uint8_t* buffer,
                    uint32_t capacity) {
  // The clamp keeps the count within a block and within uint16_t.
  const uint32_t count = capacity < BufferBlockSize ? capacity : BufferBlockSize;
  uint16_t actual = 0;
  SourceRequest(block, read, drain, buffer, static_cast<uint16_t>(count), &actual);
  return ContinueFlag == 0 ? -1 : actual;
}

bool SinkBlock(uint8_t* block, BlockWriteProc write, WrittenProc written, const uint8_t* bytes,
               uint32_t count) {
  while (count > 0) {
    // A full block is written by the piece after it, as by the byte after it.
    const uint32_t held = static_cast<uint32_t>(OutputPosition - 1);
    // With 2000 held and 100 bytes to take, the first piece of 48 fills the block. The next finds
    // 2048 held, so its 52 bytes make SinkRequest write the block first.
    const uint32_t room = held < BufferBlockSize ? BufferBlockSize - held : BufferBlockSize;
    const uint16_t piece = static_cast<uint16_t>(count < room ? count : room);
    uint16_t actual = 0;
    SinkRequest(block, write, written, bytes, piece, &actual);
    if (actual != piece) return false;
    bytes += piece;
    count -= piece;
  }
  return true;
}

DecodeOutcome CurrentDecodeOutcome() {
  // Faults are checked first, because each one also clears ContinueFlag.
  if (ContainerWriteFailed) return DecodeOutcome::ContainerWriteFailed;
  if (StagingReadFailed) return DecodeOutcome::StagingReadFailed;
  if (SourceRequestsPastEnd > RequestsPastEndOfCompleteStream)
    return DecodeOutcome::StagingTooShort;
  if (ContinueFlag == 0) return DecodeOutcome::Stopped;
  return DecodeOutcome::Complete;
}

DecodeOutcome FinishedDecodeOutcome(int32_t total, int64_t produced) {
  const DecodeOutcome outcome = CurrentDecodeOutcome();
  if (outcome != DecodeOutcome::Complete) return outcome;
  // No request past the end means the decoder finished before the staging file did.
  if (SourceRequestsPastEnd < RequestsPastEndOfCompleteStream)
    return DecodeOutcome::ArchiveNotAllRead;
  if (produced > total) return DecodeOutcome::ArchivePastSize;
  return DecodeOutcome::Complete;
}
