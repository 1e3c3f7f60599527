#include "system/destination.h"

#include <windows.h>

#include "run/profile.h"
#include "system/files_pure.h"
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
