#include "ui/licence.h"

#include "run/profile.h"
#include "ui/conventions.h"
#include "ui/licence_pure.h"
#include "ui/question_dialog.h"

namespace {

constexpr DWORD LicenseEditStyle = 0x50200804;  // child, visible, vertical scroll, read-only, multi-line
constexpr int AgreeButton = 1;

constexpr DialogText Texts[] = {{0, PvLicenceCaption}, {AgreeButton, PvAgreeButton},
                                {IDCANCEL, PvExitButton}, {101, PvLicenceFooter},
                                {102, PvLicenceHeading}, {0, 0}};

// The text box; it belongs to the dialog and goes with it.
HWND LicenseEdit = nullptr;

// No font is set on the text box: it shows the agreement in the system font.
void OnInitDialog(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  SetProductTexts(dialog, Texts);
  LicenseEdit = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit",
                                ProductText(PvLicence, LicenseAgreementText),
                                LicenseEditStyle, 10, 10, client.right - 20, client.bottom - 90,
                                dialog, nullptr, GetModuleHandleA(nullptr), nullptr);
  CentreOnScreen(dialog);
  SetFocus(GetDlgItem(dialog, AgreeButton));
}

void OnAgree(HWND dialog) { EndDialog(dialog, 1); }

const QuestionHandlers Handlers = {OnInitDialog, OnAgree, EndIfExitConfirmed};

}  // namespace

INT_PTR CALLBACK LicenseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return QuestionDialogMessage(Handlers, dialog, message, wParam);
}
