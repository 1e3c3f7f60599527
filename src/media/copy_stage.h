// The volume copy stage: reads the setup trailer, then joins the archive volumes from the disks
// into the staging file in the destination, asking for each further disk.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include "ui/work_dialog.h"

// The dialog procedure of the "IProgress" template. The dialog ends with ContinueFlag: 1 when
// every volume was copied, 0 when the user cancelled or the stage failed (it has then shown its
// own message, or put plain words into StageFailure for an unexpected error). Sets
// StagingFileWritten once it has created the staging file.
INT_PTR CALLBACK CopyStageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The same work for a run without windows (RunWorkWithoutWindow).
extern const WorkStage CopyWork;
