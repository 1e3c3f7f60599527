// What every stage dialog shares: centring, the exit question, the commands, and for the two
// work dialogs the start message and the queue draining that keeps the screen alive.
#pragma once
#include <windows.h>
#include <string>
#include "run/continue_flag.h"

constexpr UINT StartWorkMessage = 32000;  // posted by a work dialog to itself when it opens

// The command of WM_COMMAND and WM_SYSCOMMAND alike: the low 16 bits of wParam (1 OK, 2 Cancel).
inline unsigned CommandId(WPARAM wParam) { return static_cast<unsigned>(wParam & 0xFFFF); }

// Places the dialog in the middle of the screen (ScreenWidth, ScreenHeight read at start) and
// at the top of the Z order; the size stays.
void CentreOnScreen(HWND dialog);

// Every message box the user reads: text under caption, owned by owner (nullptr: none), with
// these buttons and no icon. Gives the button the user chose (IDOK, IDYES, ...). The text also
// goes to the log. With BoxesSuppressed no box shows: a report (MB_OK) gives IDOK, the exit
// question (MB_YESNO) IDYES, any other question IDCANCEL.
int ShowMessage(HWND owner, const std::string& caption, const std::string& text, UINT buttons);
// The same captioned ProductName, as most of the installer's messages are.
int ShowMessage(HWND owner, const std::string& text, UINT buttons);

// Asks ExitQuestion, captioned "Exit " + ProductName, with no owner; true on "Yes".
bool ConfirmExit();

// Dispatches every waiting message of the thread's queue; WM_QUIT is removed and dropped.
void PumpMessages();
