// DLLs planted where the shipped programs run from (beside setup.exe, beside the installed
// UnInstal.Exe, in the temporary folder), under the names of DLLs that a program or the
// system's own DLLs could load by searching: each a copy of the DLL of
// tests/wine/planted/planted_dll.cpp, which notes every load of it in a marker file.
//
// Wine takes a DLL of its own over one that a search finds first, but for the few that it
// prefers to find elsewhere: shcore.dll is one, and its shell32 needs it through shlwapi. So
// that a search behaves as on Windows, where a DLL that is no KnownDLL (uxtheme.dll, which
// user32 loads when a window is first drawn, version.dll, dwmapi.dll, cryptbase.dll) is taken
// from the first folder that holds it, the shipped programs are told meanwhile to prefer a
// planted name's DLL wherever their search finds it (Wine's per-program DllOverrides, "native,
// builtin"; the uninstaller's temporary copy has the installed one's name).
#pragma once
#include <string>
#include <vector>

#include "driver/system_helpers.h"

extern const char* const PlantedDllNames[];
extern const int PlantedDllCount;

class PlantedDlls {
 public:
  // A fresh folder for the markers below the tests' folder, named to every program started
  // from now on through the environment (HV_PLANTED_MARKERS), and the overrides above.
  PlantedDlls();
  // Removes every copy planted and puts the environment and the overrides back.
  ~PlantedDlls();
  PlantedDlls(const PlantedDlls&) = delete;
  PlantedDlls& operator=(const PlantedDlls&) = delete;

  // Copies the DLL into folder under each of PlantedDllNames; false when one could not be
  // copied (or the DLL is missing).
  bool PlantInto(const std::string& folder);
  // Every load noted so far: a line each, "<DLL path> in <program path>"; empty when none.
  std::string Loads() const;

 private:
  std::string Markers;
  std::vector<SavedValue> Overrides;  // as they were
  std::vector<std::string> Planted;
};
