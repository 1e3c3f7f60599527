/*
 * Plants copies of a test DLL and watches for their loads. The constructor creates the marker
 * folder, exports it through the environment, and sets every planted name to "native,builtin" for
 * each shipped program, saving the old value first. PlantInto copies the DLL and records each
 * copy, Loads collects the marker files, and the destructor undoes all three.
 */
#include "driver/planted_dlls.h"

#include <windows.h>

#include "driver/driver.h"

const char* const PlantedDllNames[] = {
    "shcore.dll", "uxtheme.dll", "version.dll", "dwmapi.dll", "cryptbase.dll",
};
// Computed from the array itself, so adding a name changes the count too.
const int PlantedDllCount = sizeof PlantedDllNames / sizeof PlantedDllNames[0];

namespace {

// The programs whose search Wine is told to treat as Windows does.
const char* const ShippedPrograms[] = {"setup.exe", "UnInstal.Exe"};

}  // namespace

PlantedDlls::PlantedDlls() : Markers(FreshDir("planted-markers")) {
  SetEnvironmentVariableA("HV_PLANTED_MARKERS", Markers.c_str());
  for (const char* program : ShippedPrograms) {
    const std::string key = std::string("Software\\Wine\\AppDefaults\\") + program + "\\DllOverrides";
    for (int i = 0; i < PlantedDllCount; ++i) {
      const std::string name = PlantedDllNames[i];
      // An override is named by module without the extension: "uxtheme.dll" becomes "uxtheme".
      const std::string module = name.substr(0, name.rfind('.'));
      // Saved before it is overwritten so the destructor can restore it: 2 programs times 5 names
      // gives 10 saved values.
      Overrides.push_back(SaveValue(HKEY_CURRENT_USER, key, module));
      RegSetString(HKEY_CURRENT_USER, key, module, "native,builtin");
    }
  }
}

PlantedDlls::~PlantedDlls() {
  SetEnvironmentVariableA("HV_PLANTED_MARKERS", nullptr);
  for (const SavedValue& value : Overrides) RestoreValue(value);
  for (const std::string& path : Planted) DeleteFileA(path.c_str());
}

bool PlantedDlls::PlantInto(const std::string& folder) {
  const std::string dll = WinePath(HV_PLANTED_DLL);
  for (int i = 0; i < PlantedDllCount; ++i) {
    const std::string path = folder + "\\" + PlantedDllNames[i];
    // Stops at the first failed copy; copies made before it are already in Planted and are still
    // removed by the destructor.
    if (!CopyOneFile(dll, path)) return false;
    Planted.push_back(path);
  }
  return true;
}

// Joins every *.loaded file in the marker folder in search order, skipping any file that cannot be
// read.
std::string PlantedDlls::Loads() const {
  std::string loads;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((Markers + "\\*.loaded").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return loads;
  do {
    std::string lines;
    if (ReadBytes(Markers + "\\" + found.cFileName, &lines)) loads += lines;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return loads;
}
