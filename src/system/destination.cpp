#include "system/destination.h"

#include <windows.h>

#include "run/profile.h"
#include "system/files.h"
#include "system/files_pure.h"
#include "system/install_record_pure.h"
#include "system/registry.h"

namespace {

constexpr const char WindowsKey[] = "software\\microsoft\\windows";

}  // namespace

// A key that cannot be opened leaves the lookup to the root, where the default applies.
std::string ProposeDestination() {
  RegIniFile user = RegOpenObject("Software\\" + CompanyName);
  std::string proposal = RegReadString(user, ProductName, "RegDir", "");
  RegClose(user);
  if (!proposal.empty()) return proposal;

  RegIniFile machine;
  RegSwitchRoot(machine, HKEY_LOCAL_MACHINE);
  (void)RegOpenKeyPath(machine, WindowsKey, false);
  const std::string programFiles =
      RegReadString(machine, "CurrentVersion", "ProgramFilesDir", "C:\\Program Files");
  RegClose(machine);
  return ProposedFolder(ProductText(PvDestination, BuiltInDestination), programFiles);
}

bool OtherInstallationIn(const std::string& folder, std::string* name) {
  std::string text(MaxRecordBytes + 1, '\0');  // one more: a longer file is no record
  DWORD read = 0;
  HANDLE file = CreateFileA(JoinPath(folder, InstallRecordName).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!ReadFile(file, &text[0], MaxRecordBytes + 1, &read, nullptr) || read > MaxRecordBytes)
    read = 0;  // also when the file could not be opened
  CloseIfOpen(&file);
  text.resize(read);
  *name = RecordedEntry(text);
  if (name->empty() || *name == ProductName) return false;
  // The entry's display name: text of up to MaxRecordPath - 1 bytes, zeros after them.
  const std::string key = UninstallEntriesKey + ("\\" + *name);
  text.clear();
  text.resize(MaxRecordPath + 1);
  DWORD type = 0, size = MaxRecordPath;
  HKEY entry = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &entry) == ERROR_SUCCESS) {
    if (RegQueryValueExA(entry, "DisplayName", nullptr, &type, reinterpret_cast<BYTE*>(&text[0]),
                         &size) == ERROR_SUCCESS &&
        type == REG_SZ && text[0] != '\0')
      *name = text.c_str();
    RegCloseKey(entry);
  }
  return true;
}
