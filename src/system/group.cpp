#include "system/group.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shlguid.h>

#include <string>

#include "run/profile.h"
#include "run/state.h"
#include "system/paths.h"
#include "ui/question_dialog.h"
#include "system/registry.h"
#include "ui/conventions.h"

namespace {

constexpr int kGroupEdit = 102;
constexpr int kEntryBufferSize = 255;     // characters, the terminating zero included
constexpr int kWideNameSize = 255;        // wide characters, the terminating zero included
constexpr const char kExplorerKey[] = "Software\\microsoft\\windows\\currentversion\\explorer";

void OnInitDialog(HWND dialog) {
  SetWindowTextA(dialog, "Program Group");
  CentreOnScreen(dialog);
  SetDlgItemTextA(dialog, kGroupEdit, GroupName.c_str());
  SetFocus(GetDlgItem(dialog, IDOK));  // Enter accepts the proposal at once
}

// The entry is taken as it is: an empty name or one a file cannot have is the user's choice.
void OnOk(HWND dialog) {
  char text[kEntryBufferSize] = "";
  SendDlgItemMessageA(dialog, kGroupEdit, WM_GETTEXT, kEntryBufferSize,
                      reinterpret_cast<LPARAM>(text));
  GroupName = text;
  EndDialog(dialog, 1);
}

// No question here: the installation goes on without a shortcut.
void OnCancel(HWND dialog) { EndDialog(dialog, 0); }

const QuestionHandlers kHandlers = {OnInitDialog, OnOk, OnCancel};

// The user's Start-menu programs folder; empty when the registry does not name it.
std::string ProgramsFolder() {
  RegIniFile reg = RegOpenObject(kExplorerKey);
  std::string folder = RegReadString(reg, "Shell Folders", "programs", "");
  RegClose(reg);
  return folder;
}

// name in UTF-16 through the ANSI code page; all or nothing, so a name too long for the buffer
// becomes the empty name (which no save accepts).
void WideName(const std::string& name, WCHAR (&wide)[kWideNameSize]) {
  if (MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide, kWideNameSize) == 0) wide[0] = L'\0';
}

// Sets the link's three properties and saves it under linkName. Failures stay silent.
void SaveLink(IShellLinkA* link, const std::string& linkName) {
  link->SetPath(JoinPath(DestinationDir, MainProgramFile).c_str());
  link->SetWorkingDirectory(DestinationDir.c_str());
  link->SetShowCmd(SW_SHOWNORMAL);
  IPersistFile* file = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) return;
  WCHAR wide[kWideNameSize];
  WideName(linkName, wide);
  file->Save(wide, FALSE);
  file->Release();
}

}  // namespace

INT_PTR CALLBACK GroupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return QuestionDialogMessage(kHandlers, dialog, message, wParam);
}

void CreateProgramShortcut() {
  const std::string programs = ProgramsFolder();
  const HRESULT com = CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    GroupName += ".LNK";
    SaveLink(link, JoinPath(programs, GroupName));
    link->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
}
