// The message table that the two work dialogs (volume copy, unpack) share.
#pragma once
#include <windows.h>
#include <string>

#include "run/product_record.h"
#include "ui/conventions.h"

// What a work stage runs: its work (given its dialog, nullptr when it runs without one), what
// closes its files whatever happened, and the text of its activity ("copying the installation
// disks") for the reports.
struct WorkStage {
  void (*Work)(HWND dialog);
  void (*CloseFiles)();
  ProductValue Activity;
  const DialogText* Texts;  // what the product record may replace (SetProductTexts)
};

// The message handling that both work stages share: WM_INITDIALOG (caption, meter, focus on
// Cancel, StartWorkMessage posted), Cancel (the exit question; Yes clears ContinueFlag),
// WM_DESTROY (clears it), and StartWorkMessage: the stage's work runs, then its files are
// closed, MeterTearDown, EndDialog with ContinueFlag. Gives what the dialog procedure returns.
INT_PTR WorkDialogMessage(HWND dialog, UINT message, WPARAM wParam, const WorkStage& stage);

// The stage's work with no window at all (/VERYSILENT): ContinueFlag set to 1, the work run with
// no dialog and no meter, its files closed. Gives the flag as the dialog would have ended with
// it; the flag is 0 afterwards, as after a work dialog.
[[nodiscard]] int RunWorkWithoutWindow(const WorkStage& stage);

// Called by a stage's work on a failure it cannot report itself (the decoder's result): the
// WorkFailed text with the activity and the words of what in StageFailure, StageFailed set and
// ContinueFlag cleared.
void FailWork(ProductValue what);

// For the installer's answer to an allocation that cannot be served, which ends the run at
// once: the running work's activity ("copying the installation disks"), 0 outside work; and
// StopWork, which closes the work's files and the meter when work is running.
ProductValue RunningWorkActivity();
void StopWork();

// A work stage's own failure: the message, owned by the stage dialog, captioned ProductName;
// then StageFailed is set and ContinueFlag cleared, so the stage ends with 0.
void StopStage(HWND dialog, const std::string& text);
// The same for a failed file operation: the user gets FileMessage's words for fault followed by
// more, the log the same with Windows' error code.
void StopOnFileError(HWND dialog, ProductValue fault, const std::string& path, DWORD error,
                     const std::string& more = std::string());

