#include "ui/conventions.h"

#include "run/profile.h"
#include "run/state.h"
#include "run/texts.h"
#include "system/log.h"
#include "ui/conventions_pure.h"

void CentreOnScreen(HWND dialog) {
  RECT outer;
  GetWindowRect(dialog, &outer);
  const int32_t x = CentredOrigin(ScreenWidth, outer.right - outer.left);
  const int32_t y = CentredOrigin(ScreenHeight, outer.bottom - outer.top);
  // Without SWP_NOZORDER the dialog also comes to the top.
  SetWindowPos(dialog, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
}

namespace {

// What a box with these buttons counts as answered when no box may be shown: a report is taken
// as read, the exit question (Yes/No) as Yes; anything else is given up.
int UnattendedAnswer(UINT buttons) {
  if (buttons == MB_OK) return IDOK;
  if (buttons == MB_YESNO) return IDYES;
  return IDCANCEL;
}

}  // namespace

// Every box also goes to the log (when there is one), so that a run's log tells what its user
// was told.
int ShowMessage(HWND owner, const std::string& caption, const std::string& text, UINT buttons) {
  LogLine(Words(PvLogMessage, caption.c_str(), text.c_str()));
  return ShowLoggedMessage(owner, caption, text, buttons);
}

int ShowLoggedMessage(HWND owner, const std::string& caption, const std::string& text,
                      UINT buttons) {
  if (BoxesSuppressed) return UnattendedAnswer(buttons);
  return MessageBoxA(owner, text.c_str(), caption.c_str(), buttons);
}

int ShowMessage(HWND owner, const std::string& text, UINT buttons) {
  return ShowMessage(owner, ProductName, text, buttons);
}

bool ConfirmExit() {
  // No owner: the dialog underneath stays enabled while the question is up.
  return ShowMessage(nullptr, ProductText(PvExitCaption, "Exit") + (" " + ProductName), ExitQuestion,
                     MB_YESNO) == IDYES;
}

void SetProductTexts(HWND dialog, const DialogText* texts) {
  for (; texts->Value != 0; ++texts) {
    const std::string& text = ProductTexts[texts->Value];
    if (text.empty()) continue;
    if (texts->Control == 0)
      SetWindowTextA(dialog, text.c_str());
    else
      SetDlgItemTextA(dialog, texts->Control, text.c_str());
  }
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;  // a closed backdrop must not end a stage
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
