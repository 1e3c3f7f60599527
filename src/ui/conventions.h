// What every stage dialog shares: centring, the exit question, the commands, and for the two
// work dialogs the start message and the queue draining that keeps the screen alive.
#pragma once
#include <windows.h>
#include <cstdint>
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
// ShowMessage for a text that the log has already, with more than the box says.
int ShowLoggedMessage(HWND owner, const std::string& caption, const std::string& text,
                      UINT buttons);

// One text of a dialog that the product record may give: the control's id (0: the caption) and
// the value (run/product_record.h). A list of them ends with {0, 0}.
struct DialogText {
  uint16_t Control;
  uint16_t Value;
};
// Replaces each text of the dialog in texts that the product record gives; the others stay as
// the template or the dialog set them.
void SetProductTexts(HWND dialog, const DialogText* texts);

// The id of a template's label that has none of its own (-1 in the template).
constexpr uint16_t LabelId = 0xFFFF;

// Asks ExitQuestion, captioned "Exit" (or the record's ExitCaption), a blank and ProductName,
// with no owner; true on "Yes".
bool ConfirmExit();

// Dispatches every waiting message of the thread's queue; WM_QUIT is removed and dropped.
void PumpMessages();
