// The licence dialog (template "License"): the agreement in a scrolling read-only text box;
// "I Agree" ends it with 1, "Exit" (or Escape, or Close) asks the exit question and on "Yes"
// ends it with 0.
#pragma once
#include <windows.h>

// Returns 0 for every message; it sets the focus itself.
INT_PTR CALLBACK LicenseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
