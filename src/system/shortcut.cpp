#include "system/shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shlguid.h>

#include <string>

#include "run/profile.h"
#include "run/state.h"
#include "run/texts.h"
#include "system/files.h"
#include "system/files_pure.h"
#include "system/install_record.h"
#include "system/log.h"
#include "system/registry.h"
#include "system/uninstall_pure.h"

namespace {

constexpr int WideNameSize = 255;  // wide characters, the terminating zero included

// The user's Start-menu programs folder; empty when the registry does not name it.
std::string ProgramsFolder() {
  RegIniFile reg = RegOpenObject(ExplorerKey);
  std::string folder = RegReadString(reg, ShellFoldersSection, ProgramsValue, "");
  RegClose(reg);
  return folder;
}

// name in UTF-16 through the ANSI code page; all or nothing, so a name too long for the buffer
// becomes the empty name (which no save accepts).
void WideName(const std::string& name, WCHAR (&wide)[WideNameSize]) {
  if (MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide, WideNameSize) == 0) wide[0] = L'\0';
}

// Sets the link's three properties and saves it under linkName. Failures stay silent but for
// the log.
void SaveLink(IShellLinkA* link, const std::string& linkName) {
  link->SetPath(MainProgramPath().c_str());
  link->SetWorkingDirectory(DestinationDir.c_str());
  link->SetShowCmd(SW_SHOWNORMAL);
  IPersistFile* file = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) return;
  WCHAR wide[WideNameSize];
  WideName(linkName, wide);
  const HRESULT saved = file->Save(wide, FALSE);
  file->Release();
  if (SUCCEEDED(saved)) {
    LogFileWritten(linkName);
    NoteShortcut(linkName);
  } else {
    LogError(Words(PvLogShortcutNotSaved, linkName.c_str()), static_cast<DWORD>(saved));
  }
}

}  // namespace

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
