// The message table that the three question dialogs (Destination, licence, Group) share: a question dialog opens,
// takes OK and Cancel from WM_COMMAND and WM_SYSCOMMAND alike (low 16 bits of wParam), and ends
// with 0 when it is destroyed before it ended itself.
#pragma once
#include <windows.h>

// What each question dialog does on opening, on OK and on Cancel.
struct QuestionHandlers {
  void (*Opened)(HWND dialog);
  void (*Accepted)(HWND dialog);
  void (*Cancelled)(HWND dialog);
};

// Handles one message of a question dialog and gives what its dialog procedure returns: always
// 0, as each dialog sets its focus itself and leaves every other message to default processing.
INT_PTR QuestionDialogMessage(const QuestionHandlers& handlers, HWND dialog, UINT message,
                              WPARAM wParam);

// Cancel in the Destination and licence dialogs: the exit question; "Yes" ends with 0.
void EndIfExitConfirmed(HWND dialog);
