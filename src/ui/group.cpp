#include "ui/group.h"

#include <string>

#include "run/profile.h"
#include "ui/conventions.h"
#include "ui/question_dialog.h"

namespace {

constexpr int GroupEdit = 102;
constexpr int EntryBufferSize = 255;     // characters, the terminating zero included

constexpr DialogText Texts[] = {{0, PvGroupCaption}, {IDOK, PvOkButton},
                                {IDCANCEL, PvCancelButton}, {101, PvGroupPrompt}, {0, 0}};

void OnInitDialog(HWND dialog) {
  SetWindowTextA(dialog, "Program Group");
  SetProductTexts(dialog, Texts);
  CentreOnScreen(dialog);
  SetDlgItemTextA(dialog, GroupEdit, GroupName.c_str());
  SetFocus(GetDlgItem(dialog, IDOK));  // Enter accepts the proposal at once
}

// The entry is taken as it is: an empty name or one a file cannot have is the user's choice.
void OnOk(HWND dialog) {
  char text[EntryBufferSize] = "";
  SendDlgItemMessageA(dialog, GroupEdit, WM_GETTEXT, EntryBufferSize,
                      reinterpret_cast<LPARAM>(text));
  GroupName = text;
  EndDialog(dialog, 1);
}

// No question here: the installation goes on without a shortcut.
void OnCancel(HWND dialog) { EndDialog(dialog, 0); }

const QuestionHandlers Handlers = {OnInitDialog, OnOk, OnCancel};

}  // namespace

INT_PTR CALLBACK GroupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return QuestionDialogMessage(Handlers, dialog, message, wParam);
}
