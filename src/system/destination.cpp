#include "system/destination.h"

#include <windows.h>

#include "system/files_pure.h"
#include "system/registry.h"

namespace {

// The company and product names in the registry are fixed texts of the Destination dialog.
constexpr const char kCompanyKey[] = "Software\\Halverdane";
constexpr const char kProductSection[] = "Marrowgate";
constexpr const char kWindowsKey[] = "software\\microsoft\\windows";
constexpr const char kProductFolder[] = "Marrowgate";

}  // namespace

// A key that cannot be opened leaves the lookup to the root, where the default applies.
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
