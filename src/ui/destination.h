// The Destination dialog (template "Main"): proposes a directory from the registry, accepts an
// entry that starts with a drive letter and a colon, creates and enters the directory and sets
// DestinationDir. Ends with 1 when a directory was accepted, 0 on a confirmed exit or when the
// dialog is destroyed.
#pragma once
#include <windows.h>

INT_PTR CALLBACK DestinationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
