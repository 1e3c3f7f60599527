#include "ui/conventions.h"

#include "run/profile.h"
#include "run/state.h"
#include "ui/centre_math.h"

void CentreOnScreen(HWND dialog) {
  RECT outer;
  GetWindowRect(dialog, &outer);
  const int32_t x = CentredOrigin(ScreenWidth, outer.right - outer.left);
  const int32_t y = CentredOrigin(ScreenHeight, outer.bottom - outer.top);
  // Without SWP_NOZORDER the dialog also comes to the top.
  SetWindowPos(dialog, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
}

bool ConfirmExit() {
  // No owner: the dialog underneath stays enabled while the question is up.
  const std::string caption = "Exit " + ProductName;
  return MessageBoxA(nullptr, ExitQuestion.c_str(), caption.c_str(), MB_YESNO) == IDYES;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;  // a closed backdrop must not end a stage
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
