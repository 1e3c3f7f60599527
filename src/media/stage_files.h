// What both work stages do with files: the block copy, plain words for a file error, and a
// stage's own failure message.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

enum class CopyResult {
  Done,         // limit bytes, or everything up to the end of the source, were copied
  Stopped,      // ContinueFlag was 0 before a block
  ReadFailed,   // a read failed, or the source ended before limit bytes (ERROR_HANDLE_EOF)
  WriteFailed,  // a write failed or was short (ERROR_DISK_FULL)
};

// Called after each block has been written, with the block's size.
typedef void (*BlockDoneProc)(DWORD bytes);

// Copies from the current position of from to to in blocks of 2048 bytes: limit bytes, or up to
// the end of from when limit is negative. ContinueFlag is tested before each block. blockDone
// may be null. On ReadFailed and WriteFailed, *error holds the Win32 error.
[[nodiscard]] CopyResult CopyBlocks(HANDLE from, HANDLE to, int64_t limit,
                                    BlockDoneProc blockDone, DWORD* error);

// "Setup cannot <action> <path>:\r\n<what the error means>." in plain words, for a message box.
std::string FileMessage(const std::string& action, const std::string& path, DWORD error);

// Closes *handle unless it is INVALID_HANDLE_VALUE, which it then holds.
void CloseIfOpen(HANDLE* handle);

// A stage's own failure: a message box owned by the stage dialog, captioned ProductName, with no
// icon; then ContinueFlag is cleared, so the stage ends with 0.
void StopStage(HWND dialog, const std::string& text);
