// The volume copy stage: reads the setup trailer, then joins the archive volumes from the disks
// into the staging file in the destination, asking for each further disk. Also the block copy
// and the plain words for file errors that the unpack stage shares.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

// The dialog procedure of the "IProgress" template. The dialog ends with ContinueFlag: 1 when
// every volume was copied, 0 when the user cancelled or the stage failed (it has then shown its
// own message, or put plain words into StageFailure for an unexpected error). Sets
// StagingFileWritten once it has created the staging file.
INT_PTR CALLBACK CopyStageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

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

// The message handling that both work stages share: WM_INITDIALOG (caption, meter, focus on
// Cancel, StartWorkMessage posted), Cancel (the exit question; Yes clears ContinueFlag),
// WM_DESTROY (clears it), and StartWorkMessage: work(dialog) runs; an exception it lets out
// (the decoder's ElzhException, std::bad_alloc) becomes plain words in StageFailure naming
// activity, and clears ContinueFlag; then closeFiles(), MeterTearDown, EndDialog with
// ContinueFlag. Gives what the dialog procedure returns.
INT_PTR WorkDialogMessage(HWND dialog, UINT message, WPARAM wParam, void (*work)(HWND),
                          void (*closeFiles)(), const char* activity);

// Closes *handle unless it is INVALID_HANDLE_VALUE, which it then holds.
void CloseIfOpen(HANDLE* handle);

// A stage's own failure: a message box owned by the stage dialog, captioned ProductName, with no
// icon; then ContinueFlag is cleared, so the stage ends with 0.
void StopStage(HWND dialog, const std::string& text);
