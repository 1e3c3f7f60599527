/*
 * Routes each question dialog's messages to its three handlers; a command with any id other than
 * OK or Cancel reaches none of them.
 */
#include "ui/question_dialog.h"

#include "ui/conventions.h"

static void OnCommand(const QuestionHandlers& handlers, HWND dialog, unsigned command) {
  if (command == IDOK) handlers.Accepted(dialog);
  else if (command == IDCANCEL) handlers.Cancelled(dialog);
}

INT_PTR QuestionDialogMessage(const QuestionHandlers& handlers, HWND dialog, UINT message,
                              WPARAM wParam) {
  switch (message) {
    case WM_INITDIALOG: handlers.Opened(dialog); break;
    case WM_COMMAND:
    case WM_SYSCOMMAND: OnCommand(handlers, dialog, CommandId(wParam)); break;
    case WM_DESTROY: EndDialog(dialog, 0); break;
  }
  // Returning 0 leaves every message, handled or not, to default processing as well.
  return 0;
}

void EndIfExitConfirmed(HWND dialog) {
  if (ConfirmExit()) EndDialog(dialog, 0);
}
