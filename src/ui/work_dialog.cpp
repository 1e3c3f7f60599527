#include "ui/work_dialog.h"

#include <string>

#include "run/state.h"
#include "ui/conventions.h"
#include "ui/meter.h"

namespace {

// The work running now, for FailWork and StopWork; set around work(dialog).
const char* RunningActivity = nullptr;
void (*RunningCloseFiles)() = nullptr;

}  // namespace

void FailWork(const char* words) {
  StageFailure = std::string("Setup met an error while ") + RunningActivity + ": " + words;
  StageFailed = true;
  ContinueFlag = 0;
}

const char* RunningWorkActivity() { return RunningActivity; }

void StopWork() {
  if (RunningActivity == nullptr) return;
  ContinueFlag = 0;
  RunningCloseFiles();
  MeterTearDown();
  RunningActivity = nullptr;
}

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
      RunningActivity = activity;
      RunningCloseFiles = closeFiles;
      work(dialog);
      RunningActivity = nullptr;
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
  StageFailed = true;
  ContinueFlag = 0;
}
