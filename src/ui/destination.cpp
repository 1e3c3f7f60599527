#include "ui/destination.h"

#include <string>

#include "run/profile.h"
#include "run/state.h"
#include "system/destination.h"
#include "system/files.h"
#include "ui/conventions.h"
#include "ui/destination_pure.h"
#include "ui/question_dialog.h"

namespace {

constexpr int DirectoryEdit = 104;
constexpr int EntryBufferSize = 255;  // characters, the terminating zero included

void OnInitDialog(HWND dialog) {
  DestinationDir = OwnDirectory();
  SetWindowTextA(dialog, "Destination Directory");
  DefaultDestination = ProposeDestination();
  SetDlgItemTextA(dialog, DirectoryEdit, DefaultDestination.c_str());
  CentreOnScreen(dialog);
  SetFocus(GetDlgItem(dialog, DirectoryEdit));
}

// DestinationDir keeps the entry even when it is refused; a refusal leaves the dialog open
// without a word.
void OnOk(HWND dialog) {
  char text[EntryBufferSize] = "";
  SendDlgItemMessageA(dialog, DirectoryEdit, WM_GETTEXT, EntryBufferSize,
                      reinterpret_cast<LPARAM>(text));
  const std::string entry = text;
  DestinationDir = entry;
  if (DestinationEntryPasses(entry) && MakeDestinationDir(entry)) EndDialog(dialog, 1);
}

const QuestionHandlers Handlers = {OnInitDialog, OnOk, EndIfExitConfirmed};

}  // namespace

INT_PTR CALLBACK DestinationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return QuestionDialogMessage(Handlers, dialog, message, wParam);
}
