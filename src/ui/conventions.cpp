#include "ui/conventions.h"

#include "run/profile.h"
#include "run/state.h"
#include "ui/conventions_pure.h"

void CentreOnScreen(HWND dialog) {
  RECT outer;
  GetWindowRect(dialog, &outer);
  const int32_t x = CentredOrigin(ScreenWidth, outer.right - outer.left);
  const int32_t y = CentredOrigin(ScreenHeight, outer.bottom - outer.top);
  // Without SWP_NOZORDER the dialog also comes to the top.
  SetWindowPos(dialog, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
}

int ShowMessage(HWND owner, const std::string& caption, const std::string& text, UINT buttons) {
  return MessageBoxA(owner, text.c_str(), caption.c_str(), buttons);
}

int ShowMessage(HWND owner, const std::string& text, UINT buttons) {
  return ShowMessage(owner, ProductName, text, buttons);
}

bool ConfirmExit() {
  // No owner: the dialog underneath stays enabled while the question is up.
  return ShowMessage(nullptr, "Exit " + ProductName, ExitQuestion, MB_YESNO) == IDYES;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;  // a closed backdrop must not end a stage
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
