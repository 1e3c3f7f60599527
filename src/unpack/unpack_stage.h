// The unpack stage: decodes the staging file into the container (named like the main program),
// deletes the staging file, copies every FileTable entry out of the container into a file of its
// own and cuts the container back to the main program.
#pragma once
#include <windows.h>
#include "ui/work_dialog.h"

// The dialog procedure of the "Progress" template. The dialog ends with ContinueFlag: 1 when
// every file is in place, 0 when the user cancelled or the stage failed (it has then shown its
// own message, or put plain words into StageFailure for an unexpected error such as a
// decoder result other than Done). Sets ContainerWritten once it has created or opened the container.
// Uses DecoderSource and DecoderSink as the sequence set them (unpack/source_sink.h).
INT_PTR CALLBACK UnpackStageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The same work for a run without windows (RunWorkWithoutWindow).
extern const WorkStage UnpackWork;

// The stage's work in its two steps, each with ContinueFlag 0 after a failure it has reported
// (nullptr as dialog: no window, as in RunWorkWithoutWindow). DecodeArchive decodes the staging
// file into the container and deletes the staging file; SplitContainer, run only after a
// decode that left ContinueFlag 1, extracts the entries (ExtractFiles) and cuts the container
// back to the main program. The unpack stage runs one after the other; a bench times them apart.
void DecodeArchive(HWND dialog);
void SplitContainer(HWND dialog);

enum class ExtractResult {
  Done,    // every entry is in place (or kept, for an existing .LIB or .DTP)
  Failed,  // a file could not be made in full; the stage has said which and stopped
};

// Copies each FileTable entry's byte range out of the container in DestinationDir into a file
// of its own: .HLP files into WindowsDir\Help (DestinationDir when that cannot be created),
// others into DestinationDir; an existing .LIB or .DTP file there is kept and its entry skipped.
// Any failure (the container cannot be opened, a file cannot be created in either place, or
// not written in full, including an entry that reaches past the container's end) is reported
// in a message box owned by dialog, the partly written file is removed, ContinueFlag cleared.
[[nodiscard]] ExtractResult ExtractFiles(HWND dialog);
