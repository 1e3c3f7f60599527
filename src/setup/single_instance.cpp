#include "setup/single_instance.h"

#include <windows.h>

#include <string>

#include "run/profile.h"
#include "ui/backdrop.h"

namespace {

// The first installer's backdrop, and the window its user is at.
struct FirstWindows {
  HWND Backdrop;
  HWND Front;
};

// Takes the first visible, enabled window of the thread other than the backdrop: while a modal
// dialog or a message box is open, the backdrop is disabled or below it, and that window is
// where the user works. Windows are enumerated from the top of the Z order.
BOOL CALLBACK TakeUsersWindow(HWND window, LPARAM windows) {
  FirstWindows* first = reinterpret_cast<FirstWindows*>(windows);
  if (window == first->Backdrop || !IsWindowVisible(window) || !IsWindowEnabled(window))
    return TRUE;
  first->Front = window;
  return FALSE;
}

void BringFirstForward() {
  FirstWindows first = {FindWindowA(BackdropClassName, nullptr), nullptr};
  if (first.Backdrop == nullptr) return;  // the first runs without a window, or has none yet
  first.Front = first.Backdrop;
  EnumThreadWindows(GetWindowThreadProcessId(first.Backdrop, nullptr), TakeUsersWindow,
                    reinterpret_cast<LPARAM>(&first));
  SetForegroundWindow(first.Front);
}

}  // namespace

bool ClaimSingleInstance() {
  // Named after the backdrop's class and the product, so that installers of other products made
  // from these sources do not stop each other. The handle stays open until the process ends.
  const std::string name = std::string(BackdropClassName) + " " + ProductName;
  HANDLE claim = CreateMutexA(nullptr, FALSE, name.c_str());
  const DWORD error = GetLastError();
  // A mutex that this process may not open belongs to another installer (run by another user);
  // any other failure cannot tell, and a run is better than a refusal then.
  const bool otherRuns = claim != nullptr ? error == ERROR_ALREADY_EXISTS
                                          : error == ERROR_ACCESS_DENIED;
  if (!otherRuns) return true;
  if (claim != nullptr) CloseHandle(claim);
  BringFirstForward();
  return false;
}
