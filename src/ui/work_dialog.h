// The message table that the two work dialogs (volume copy, unpack) share.
#pragma once
#include <windows.h>
#include <string>

// The message handling that both work stages share: WM_INITDIALOG (caption, meter, focus on
// Cancel, StartWorkMessage posted), Cancel (the exit question; Yes clears ContinueFlag),
// WM_DESTROY (clears it), and StartWorkMessage: work(dialog) runs; an exception it lets out
// (the decoder's ElzhException, std::bad_alloc) becomes plain words in StageFailure naming
// activity, and clears ContinueFlag; then closeFiles(), MeterTearDown, EndDialog with
// ContinueFlag. Gives what the dialog procedure returns.
INT_PTR WorkDialogMessage(HWND dialog, UINT message, WPARAM wParam, void (*work)(HWND),
                          void (*closeFiles)(), const char* activity);

// A work stage's own failure: the message, owned by the stage dialog, captioned ProductName;
// then ContinueFlag is cleared, so the stage ends with 0.
void StopStage(HWND dialog, const std::string& text);

