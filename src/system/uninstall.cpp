#include "system/uninstall.h"

#include <windows.h>

#include <string>

#include "run/profile.h"
#include "run/state.h"
#include "system/files.h"
#include "system/files_pure.h"
#include "system/install_record_pure.h"
#include "system/registry.h"
#include "system/uninstall_pure.h"

bool RegisterUninstall(int64_t unpackedBytes, const std::string& recordSha256) {
  UninstallEntryValue values[UninstallEntryValueCount];
  UninstallEntryValues({ProductName, ProductVersion, Publisher, DestinationDir, MainProgramPath(),
                        UninstallerPath(), unpackedBytes, recordSha256},
                       values);
  // Every registry object starts under HKEY_CURRENT_USER, which leaves this key there too.
  RegIniFile reg = RegOpenObject(UninstallEntriesKey);
  RegSwitchRoot(reg, HKEY_LOCAL_MACHINE);
  // Without the uninstall key the entry would land directly below HKEY_LOCAL_MACHINE: refuse.
  bool written = RegOpenKeyPath(reg, UninstallEntriesKey, true);
  for (const UninstallEntryValue& value : values) {
    if (!written) break;
    const RegWriteResult result =
        value.Kind == EntryValueKind::Text
            ? RegWriteString(reg, ProductName, value.Name, value.Text)
            : RegWriteNumber(reg, ProductName, value.Name, value.Number);
    written = result == RegWriteResult::Written;
  }
  RegClose(reg);
  return written;
}

// ShellExecuteA of the system folder's shell32.dll, loaded by its full path when it is needed.
// An import would load shell32 and the DLLs it needs before the program's entry point, where
// the program's own folder is still searched for them (Wine's shell32 takes shcore.dll from
// there); now they come from the system folder (runtime.cpp narrows the search first).
void LaunchProduct() {
  MainProgramFile = ReplaceExtension(MainProgramFile, ".Exe");
  char shell[MAX_PATH];
  const UINT n = GetSystemDirectoryA(shell, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  const HMODULE library = LoadLibraryA(JoinPath(std::string(shell, n), "shell32.dll").c_str());
  const FARPROC found = library != nullptr ? GetProcAddress(library, "ShellExecuteA") : nullptr;
  if (found == nullptr) return;
  typedef HINSTANCE(WINAPI * ShellExecuteProc)(HWND, const char*, const char*, const char*,
                                               const char*, int);
  reinterpret_cast<ShellExecuteProc>(reinterpret_cast<void*>(found))(
      BackdropWindow, nullptr, MainProgramPath().c_str(), nullptr, DestinationDir.c_str(),
      SW_SHOW);
}
