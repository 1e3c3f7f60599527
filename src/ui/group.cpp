#include "ui/group.h"

#include <string>

#include "run/profile.h"
#include "system/files_pure.h"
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

// A name that cannot name the shortcut file is refused, as /GROUP refuses it: a box says why and
// the dialog stays open with the text as typed.
void OnOk(HWND dialog) {
  char text[EntryBufferSize] = "";
  SendDlgItemMessageA(dialog, GroupEdit, WM_GETTEXT, EntryBufferSize,
                      reinterpret_cast<LPARAM>(text));
  const std::string entry = text;
  const std::string refusal = GroupNameRefusal(entry);
  if (!refusal.empty()) {
    ShowMessage(dialog, refusal, MB_OK);
    return;
  }
  GroupName = entry;
  EndDialog(dialog, 1);
}

// No question here: the installation goes on without a shortcut.
void OnCancel(HWND dialog) { EndDialog(dialog, 0); }

const QuestionHandlers Handlers = {OnInitDialog, OnOk, OnCancel};

}  // namespace

INT_PTR CALLBACK GroupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return QuestionDialogMessage(Handlers, dialog, message, wParam);
}
