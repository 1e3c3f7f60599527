// The Group dialog (template "Group"): the name of the Start-menu shortcut.
#pragma once
#include <windows.h>

// Stores the entry in GroupName and ends with 1 on OK; ends with 0 on Cancel (no question) or
// when the dialog is destroyed.
INT_PTR CALLBACK GroupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
