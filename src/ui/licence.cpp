#include "ui/licence.h"

#include "ui/conventions.h"
#include "ui/licence_text.h"

namespace {

constexpr DWORD LicenseEditStyle = 0x50200804;  // child, visible, vertical scroll, read-only, multi-line
constexpr int AgreeButton = 1;

// The text box; it belongs to the dialog and goes with it.
HWND LicenseEdit = nullptr;

// No font is set on the text box: it shows the agreement in the system font.
void OnInitDialog(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  LicenseEdit = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", LicenseAgreementText,
                                LicenseEditStyle, 10, 10, client.right - 20, client.bottom - 90,
                                dialog, nullptr, GetModuleHandleA(nullptr), nullptr);
  CentreOnScreen(dialog);
  SetFocus(GetDlgItem(dialog, AgreeButton));
}

void OnCommand(HWND dialog, WPARAM wParam) {
  switch (CommandId(wParam)) {
    case IDOK:
      EndDialog(dialog, 1);
      break;
    case IDCANCEL:
      if (ConfirmExit()) EndDialog(dialog, 0);
      break;
    default:
      break;
  }
}

}  // namespace

INT_PTR CALLBACK LicenseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(dialog);
      return 0;
    case WM_COMMAND:
    case WM_SYSCOMMAND:
      OnCommand(dialog, wParam);
      return 0;
    case WM_DESTROY:
      EndDialog(dialog, 0);
      return 0;
    default:
      return 0;
  }
}
