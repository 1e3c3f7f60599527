#include "system/destination.h"

#include <windows.h>

#include "system/files_pure.h"
#include "system/registry.h"

namespace {

// The company and product names in the registry are fixed texts of the Destination dialog.
constexpr const char CompanyKey[] = "Software\\Halverdane";
constexpr const char ProductSection[] = "Marrowgate";
constexpr const char WindowsKey[] = "software\\microsoft\\windows";
constexpr const char ProductFolder[] = "Marrowgate";

}  // namespace

// A key that cannot be opened leaves the lookup to the root, where the default applies.
std::string ProposeDestination() {
  RegIniFile user = RegOpenObject(CompanyKey);
  std::string proposal = RegReadString(user, ProductSection, "RegDir", "");
  RegClose(user);
  if (!proposal.empty()) return proposal;

  RegIniFile machine;
  RegSwitchRoot(machine, HKEY_LOCAL_MACHINE);
  (void)RegOpenKeyPath(machine, WindowsKey, false);
  const std::string programFiles =
      RegReadString(machine, "CurrentVersion", "ProgramFilesDir", "C:\\Program Files");
  RegClose(machine);
  return JoinPath(programFiles, ProductFolder);
}
