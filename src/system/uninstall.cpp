#include "system/uninstall.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "run/profile.h"
#include "run/state.h"
#include "system/files.h"
#include "system/files_pure.h"
#include "system/registry.h"
#include "system/uninstall_pure.h"

namespace {

constexpr const char UninstallKey[] = "Software\\microsoft\\windows\\currentversion\\uninstall";

}  // namespace

bool RegisterUninstall(int64_t unpackedBytes, const std::string& recordSha256) {
  UninstallEntryValue values[UninstallEntryValueCount];
  UninstallEntryValues({ProductName, ProductVersion, Publisher, DestinationDir, MainProgramPath(),
                        UninstallerPath(), unpackedBytes, recordSha256},
                       values);
  // Every registry object starts under HKEY_CURRENT_USER, which leaves this key there too.
  RegIniFile reg = RegOpenObject(UninstallKey);
  RegSwitchRoot(reg, HKEY_LOCAL_MACHINE);
  // Without the uninstall key the entry would land directly below HKEY_LOCAL_MACHINE: refuse.
  bool written = RegOpenKeyPath(reg, UninstallKey, true);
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

void LaunchProduct() {
  MainProgramFile = ReplaceExtension(MainProgramFile, ".Exe");
  ShellExecuteA(BackdropWindow, nullptr, MainProgramPath().c_str(), nullptr, DestinationDir.c_str(),
                SW_SHOW);
}
