// The message table that the two work dialogs (volume copy, unpack) share.
#pragma once
#include <windows.h>
#include <string>

// The message handling that both work stages share: WM_INITDIALOG (caption, meter, focus on
// Cancel, StartWorkMessage posted), Cancel (the exit question; Yes clears ContinueFlag),
// WM_DESTROY (clears it), and StartWorkMessage: work(dialog) runs, then closeFiles(),
// MeterTearDown, EndDialog with ContinueFlag. Gives what the dialog procedure returns.
INT_PTR WorkDialogMessage(HWND dialog, UINT message, WPARAM wParam, void (*work)(HWND),
                          void (*closeFiles)(), const char* activity);

// Called by a stage's work on a failure it cannot report itself (the decoder's result): plain
// words in StageFailure, "Setup met an error while <activity>: <words>", StageFailed set and
// ContinueFlag cleared.
void FailWork(const char* words);

// For the installer's answer to an allocation that cannot be served, which ends the run at
// once: the running work's activity ("copying the installation disks"), nullptr outside work;
// and StopWork, which closes the work's files and the meter when work is running.
const char* RunningWorkActivity();
void StopWork();

// A work stage's own failure: the message, owned by the stage dialog, captioned ProductName;
// then StageFailed is set and ContinueFlag cleared, so the stage ends with 0.
void StopStage(HWND dialog, const std::string& text);

