/*
 * Runs a work stage, inside its dialog or with no window, and stops it on failure or on request.
 * RunWork records the stage's activity and its close function, so that FailWork and StopWork,
 * called from within the work, can name the activity and close its files. ContinueFlag carries the
 * outcome. MeterSetUp or RunWorkWithoutWindow sets it. Cancel, destruction, failure or StopWork
 * clears it. It becomes the dialog's end value.
 */
#include "ui/work_dialog.h"

#include <string>

#include "run/profile.h"
#include "run/state.h"
#include "run/texts.h"
#include "system/files.h"
#include "system/log.h"
#include "ui/conventions.h"
#include "ui/meter.h"

namespace {

// The work running now, for FailWork and StopWork; set around the stage's work.
ProductValue RunningActivity = ProductValue(0);
void (*RunningCloseFiles)() = nullptr;

void RunWork(HWND dialog, const WorkStage& stage) {
  RunningActivity = stage.Activity;
  RunningCloseFiles = stage.CloseFiles;
  stage.Work(dialog);
  // Cleared before CloseFiles, so a StopWork during the close returns without closing the files a
  // second time.
  RunningActivity = ProductValue(0);
  stage.CloseFiles();
}

void StopFailed() {
  StageFailed = true;
  ContinueFlag = 0;
}

}  // namespace

void FailWork(ProductValue what) {
  StageFailure = Words(PvWorkFailed, TextOf(RunningActivity), TextOf(what));
  StageFailed = true;
  ContinueFlag = 0;
}

ProductValue RunningWorkActivity() { return RunningActivity; }

void StopWork() {
  // No work is running, so there are no files or meter of a stage to close.
  if (RunningActivity == 0) return;
  ContinueFlag = 0;
  RunningCloseFiles();
  MeterTearDown();
  RunningActivity = ProductValue(0);
}

INT_PTR WorkDialogMessage(HWND dialog, UINT message, WPARAM wParam, const WorkStage& stage) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowTextA(dialog, "Please Stand By...");
      SetProductTexts(dialog, stage.Texts);
      MeterSetUp(dialog);
      SetFocus(GetDlgItem(dialog, IDCANCEL));
      // Posted, not run here: the work starts only after WM_INITDIALOG has returned and the
      // dialog's message loop picks the message up.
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
      RunWork(dialog, stage);
      // The work ran inside this message; the dialog ends with 1 only when nothing cleared
      // ContinueFlag meanwhile.
      MeterTearDown();
      EndDialog(dialog, ContinueFlag);
      return 1;
    default:
      return 0;
  }
}

int RunWorkWithoutWindow(const WorkStage& stage) {
  ContinueFlag = 1;
  RunWork(nullptr, stage);
  const int result = ContinueFlag;
  ContinueFlag = 0;
  return result;
}

void StopStage(HWND dialog, const std::string& text) {
  ShowMessage(dialog, text, MB_OK);
  StopFailed();
}

// The log gets the message once, with Windows' error code.
void StopOnFileError(HWND dialog, ProductValue fault, const std::string& path, DWORD error,
                     const std::string& more) {
  // more is appended directly, with no separator.
  const std::string text = FileMessage(fault, path, error) + more;
  LogError(text, error);
  ShowLoggedMessage(dialog, ProductName, text, MB_OK);
  StopFailed();
}
