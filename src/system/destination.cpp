#include "system/destination.h"

#include <string>

#include "run/profile.h"
#include "run/state.h"
#include "system/destination_entry.h"
#include "system/directories.h"
#include "system/paths.h"
#include "ui/question_dialog.h"
#include "system/registry.h"
#include "ui/conventions.h"

namespace {

constexpr int kDirectoryEdit = 104;
constexpr int kEntryBufferSize = 255;  // characters, the terminating zero included

// The company and product names in the registry are fixed texts of this dialog.
constexpr const char kCompanyKey[] = "Software\\Halverdane";
constexpr const char kProductSection[] = "Marrowgate";
constexpr const char kWindowsKey[] = "software\\microsoft\\windows";
constexpr const char kProductFolder[] = "Marrowgate";

// The setup program's own directory, up to and including the last '\' or ':'.
std::string OwnDirectory() {
  std::string path(32768, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
  path.resize(length);
  return DirectoryPart(path);
}

// The proposal: the product's "RegDir" when it is set, else the Program Files directory joined
// with the product folder. A key that cannot be opened leaves the lookup to the root, where the
// default applies.
std::string ProposeDestination() {
  RegIniFile user = RegOpenObject(kCompanyKey);
  std::string proposal = RegReadString(user, kProductSection, "RegDir", "");
  RegClose(user);
  if (!proposal.empty()) return proposal;

  RegIniFile machine;
  RegSwitchRoot(machine, HKEY_LOCAL_MACHINE);
  (void)RegOpenKeyPath(machine, kWindowsKey, false);
  const std::string programFiles =
      RegReadString(machine, "CurrentVersion", "ProgramFilesDir", "C:\\Program Files");
  RegClose(machine);
  return JoinPath(programFiles, kProductFolder);
}

void OnInitDialog(HWND dialog) {
  DestinationDir = OwnDirectory();
  SetWindowTextA(dialog, "Destination Directory");
  DefaultDestination = ProposeDestination();
  SetDlgItemTextA(dialog, kDirectoryEdit, DefaultDestination.c_str());
  CentreOnScreen(dialog);
  SetFocus(GetDlgItem(dialog, kDirectoryEdit));
}

// DestinationDir keeps the entry even when it is refused; a refusal leaves the dialog open
// without a word.
void OnOk(HWND dialog) {
  char text[kEntryBufferSize] = "";
  SendDlgItemMessageA(dialog, kDirectoryEdit, WM_GETTEXT, kEntryBufferSize,
                      reinterpret_cast<LPARAM>(text));
  const std::string entry = text;
  DestinationDir = entry;
  if (DestinationEntryPasses(entry) && MakeDestinationDir(entry)) EndDialog(dialog, 1);
}

const QuestionHandlers kHandlers = {OnInitDialog, OnOk, EndIfExitConfirmed};

}  // namespace

INT_PTR CALLBACK DestinationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return QuestionDialogMessage(kHandlers, dialog, message, wParam);
}
