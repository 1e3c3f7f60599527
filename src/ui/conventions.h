// What every stage dialog shares: centring, the exit question, the commands, and for the two
// work dialogs the start message and the queue draining that keeps the screen alive.
#pragma once
#include <windows.h>
#include "run/continue_flag.h"

constexpr UINT StartWorkMessage = 32000;  // posted by a work dialog to itself when it opens

// The command of WM_COMMAND and WM_SYSCOMMAND alike: the low 16 bits of wParam (1 OK, 2 Cancel).
inline unsigned CommandId(WPARAM wParam) { return static_cast<unsigned>(wParam & 0xFFFF); }

// Places the dialog in the middle of the screen (ScreenWidth, ScreenHeight read at start) and
// at the top of the Z order; the size stays.
void CentreOnScreen(HWND dialog);

// Asks ExitQuestion, captioned "Exit " + ProductName, with no owner; true on "Yes".
bool ConfirmExit();

// Dispatches every waiting message of the thread's queue; WM_QUIT is removed and dropped.
void PumpMessages();
