#include "system/uninstall.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "run/profile.h"
#include "run/state.h"
#include "system/files.h"
#include "system/files_pure.h"
#include "system/registry.h"

namespace {

constexpr const char UninstallKey[] = "Software\\microsoft\\windows\\currentversion\\uninstall";

}  // namespace

bool RegisterUninstall() {
  // Every registry object starts under HKEY_CURRENT_USER, which leaves this key there too.
  RegIniFile reg = RegOpenObject(UninstallKey);
  RegSwitchRoot(reg, HKEY_LOCAL_MACHINE);
  // Without the uninstall key the entry would land directly below HKEY_LOCAL_MACHINE: refuse.
  bool written = RegOpenKeyPath(reg, UninstallKey, true);
  written = written &&
            RegWriteString(reg, ProductName, "DisplayName", ProductName) ==
                RegWriteResult::Written &&
            RegWriteString(reg, ProductName, "UnInstallString",
                           UninstallerPath()) == RegWriteResult::Written;
  RegClose(reg);
  return written;
}

void LaunchProduct() {
  MainProgramFile = ReplaceExtension(MainProgramFile, ".Exe");
  ShellExecuteA(BackdropWindow, nullptr, MainProgramPath().c_str(), nullptr, DestinationDir.c_str(),
                SW_SHOW);
}
