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
  DefaultDestination = GivenDestination.empty() ? ProposeDestination() : GivenDestination;
  SetDlgItemTextA(dialog, DirectoryEdit, DefaultDestination.c_str());
  CentreOnScreen(dialog);
  SetFocus(GetDlgItem(dialog, DirectoryEdit));
}

// DestinationDir keeps the entry even when it is refused; a refusal leaves the dialog open.
void OnOk(HWND dialog) {
  char text[EntryBufferSize] = "";
  SendDlgItemMessageA(dialog, DirectoryEdit, WM_GETTEXT, EntryBufferSize,
                      reinterpret_cast<LPARAM>(text));
  std::string refusal;
  if (AcceptDestination(text, &refusal)) EndDialog(dialog, 1);
}

const QuestionHandlers Handlers = {OnInitDialog, OnOk, EndIfExitConfirmed};

}  // namespace

bool AcceptDestination(const std::string& entry, std::string* refusal) {
  refusal->clear();
  DestinationDir = entry;
  return DestinationEntryPasses(entry) && MakeDestinationDir(entry);
}

INT_PTR CALLBACK DestinationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return QuestionDialogMessage(Handlers, dialog, message, wParam);
}
