/*
 * Adapts the block logic of source_sink_pure to Win32 files. ReadStaging and WriteContainer wrap
 * ReadFile and WriteFile as the block procs and keep a failure's cause in StagingError or
 * ContainerError. ContainerSink sums the main program's CRC-32 before handing bytes on.
 */
#include "unpack/source_sink.h"

#include "media/trailer_pure.h"
#include "run/state.h"
#include "ui/conventions.h"
#include "ui/meter.h"
#include "unpack/source_sink_pure.h"

HANDLE StagingHandle = INVALID_HANDLE_VALUE;
HANDLE ContainerHandle = INVALID_HANDLE_VALUE;
DWORD StagingError = 0;
DWORD ContainerError = 0;
uint32_t MainProgramCrc = 0;
int64_t MainProgramSummed = 0;

namespace {

bool ReadStaging(uint8_t* buffer, uint32_t count, uint32_t* got) {
  DWORD read = 0;
  if (!ReadFile(StagingHandle, buffer, count, &read, nullptr)) {
    StagingError = GetLastError();
    *got = 0;
    return false;
  }
  *got = read;
  return true;
}

bool WriteContainer(const uint8_t* buffer, uint32_t count) {
  DWORD written = 0;
  if (!WriteFile(ContainerHandle, buffer, count, &written, nullptr)) {
    ContainerError = GetLastError();
    return false;
  }
  // WriteFile can succeed yet write fewer bytes; this is treated as a full disk, so the report
  // still has an error code.
  if (written != count) {
    ContainerError = ERROR_DISK_FULL;
    return false;
  }
  return true;
}

void ShowDecodeProgress(int32_t bytesWritten) {
  MeterUpdate(bytesWritten, UnpackedSize, MeterRule::WhenChanged);
}

}  // namespace

int32_t StagingSource(void*, uint8_t* buffer, uint32_t capacity) {
  return SourceBlock(InputBuffer, ReadStaging, PumpMessages, buffer, capacity);
}

bool ContainerSink(void*, const uint8_t* bytes, uint32_t count) {
  // The unsummed rest of the main program. With Offset 5000, 4096 summed and count 2048: rest 904,
  // and 904 bytes are summed. Every later call finds rest 0.
  const int64_t rest =
      (FileTable != nullptr ? FileTable->Offset : UnpackedSize) - MainProgramSummed;
  if (rest > 0) {
    const uint32_t summed = rest < count ? static_cast<uint32_t>(rest) : count;
    MainProgramCrc = Crc32Update(MainProgramCrc, bytes, summed);
    MainProgramSummed += summed;
  }
  return SinkBlock(OutputBuffer, WriteContainer, ShowDecodeProgress, bytes, count);
}

void FlushContainer() {
  uint16_t actual = 0;
  // A count of 0 is the flush. actual is not read; a failed write shows in ContainerWriteFailed.
  SinkRequest(OutputBuffer, WriteContainer, ShowDecodeProgress, nullptr, 0, &actual);
}
