#include "ui/work_dialog.h"

#include <exception>
#include <new>
#include <string>

#include "run/state.h"
#include "ui/conventions.h"
#include "ui/meter.h"

INT_PTR WorkDialogMessage(HWND dialog, UINT message, WPARAM wParam, void (*work)(HWND),
                          void (*closeFiles)(), const char* activity) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowTextA(dialog, "Please Stand By...");
      MeterSetUp(dialog);
      SetFocus(GetDlgItem(dialog, IDCANCEL));
      PostMessageA(dialog, StartWorkMessage, 0, 0);
      return 0;
    case WM_COMMAND:
    case WM_SYSCOMMAND:
      if (CommandId(wParam) == IDCANCEL && ConfirmExit()) ContinueFlag = 0;
      return 0;
    case WM_DESTROY:
      ContinueFlag = 0;
      return 0;
    case StartWorkMessage:
      try {
        work(dialog);
      } catch (const std::bad_alloc&) {
        StageFailure = std::string("Setup ran out of memory while ") + activity + ".";
        ContinueFlag = 0;
      } catch (const std::exception& e) {
        StageFailure = std::string("Setup met an error while ") + activity + ": " + e.what();
        ContinueFlag = 0;
      }
      closeFiles();
      MeterTearDown();
      EndDialog(dialog, ContinueFlag);
      return 1;
    default:
      return 0;
  }
}

void StopStage(HWND dialog, const std::string& text) {
  ShowMessage(dialog, text, MB_OK);
  ContinueFlag = 0;
}
