// The Group dialog (template "Group") and the Start-menu shortcut named after its entry.
#pragma once
#include <windows.h>

// Stores the entry in GroupName and ends with 1 on OK; ends with 0 on Cancel (no question) or
// when the dialog is destroyed.
INT_PTR CALLBACK GroupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Saves a shortcut to DestinationDir\MainProgramFile in the user's programs folder under
// GroupName + ".LNK" (GroupName keeps the suffix). Nothing is reported: a shortcut that cannot
// be made is skipped.
void CreateProgramShortcut();
