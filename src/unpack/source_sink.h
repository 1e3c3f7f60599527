// The decoder's source and sink over the staging file and the container (Win32): the block
// logic of unpack/source_sink_pure.h with ReadFile, WriteFile, PumpMessages and the meter plugged in.
#pragma once
#include <windows.h>
#include <cstdint>

// The two files of a decode, opened and closed by the unpack stage; INVALID_HANDLE_VALUE when
// not open.
extern HANDLE StagingHandle;    // the staging file, open for reading
extern HANDLE ContainerHandle;  // the container, open for writing
// GetLastError of the last failed block read or write (ERROR_DISK_FULL for a short write).
extern DWORD StagingError;
extern DWORD ContainerError;
// The CRC-32 of the main program (the container's bytes up to the first entry), summed by
// ContainerSink as the bytes pass, and how many it has summed; the unpack stage clears both
// before a decode.
extern uint32_t MainProgramCrc;
extern int64_t MainProgramSummed;

// The LzhBlockSource that the sequence puts into DecoderSource (SourceBlock): serves the
// decoder from InputBuffer, refilled from StagingHandle, and drains the message queue once per
// block. The context is not used.
int32_t StagingSource(void* context, uint8_t* buffer, uint32_t capacity);
// The LzhBlockSink that the sequence puts into DecoderSink (SinkBlock): gathers bytes in
// OutputBuffer and writes them to ContainerHandle in blocks, updating the meter (BytesWritten
// of UnpackedSize, rule WhenChanged) after each; sums the main program's bytes on the way.
bool ContainerSink(void* context, const uint8_t* bytes, uint32_t count);
// The final flush after the decoder has returned: the held bytes go to ContainerHandle.
void FlushContainer();
