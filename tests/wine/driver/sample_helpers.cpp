#include "driver/sample_helpers.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <fstream>

#include "driver/driver.h"

std::vector<std::string> SampleProductFiles() {
  // Its MainProgram= and its File= lines, in order; these values carry no comment.
  std::vector<std::string> names(1);
  std::ifstream ini(HV_SOURCE_DIR "/sample/marrowgate/marrowgate.ini");
  for (std::string line; std::getline(ini, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (equals == std::string::npos || line[0] == ';') continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "MainProgram") names[0] = value;
    if (key == "File") names.push_back(value);
  }
  return names;
}

bool WindowsIs64Bit() {
  if (!InstallerIs32Bit) return true;
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::string ProposedProgramFiles() {
  return InstallerIs32Bit && WindowsIs64Bit() ? "C:\\Program Files (x86)" : "C:\\Program Files";
}

static const char UninstallEntryBelowWow64[] =
    "Software\\Wow6432Node\\microsoft\\windows\\currentversion\\uninstall\\Marrowgate";

std::string UninstallEntryFrom64() {
  return InstallerIs32Bit && WindowsIs64Bit() ? UninstallEntryBelowWow64 : UninstallEntry;
}

std::string UninstallEntryOtherView() {
  if (!WindowsIs64Bit()) return std::string();
  return InstallerIs32Bit ? UninstallEntry : UninstallEntryBelowWow64;
}

bool IsHelpBook(const std::string& name) {
  return name.size() > 4 && lstrcmpiA(name.c_str() + name.size() - 4, ".hlp") == 0;
}

bool MakeShortcut(const std::string& path, const std::string& target, const std::string& dir) {
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  bool saved = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(dir.c_str());
    link->SetShowCmd(SW_SHOWNORMAL);
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t wide[MAX_PATH];
      MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
      saved = SUCCEEDED(file->Save(wide, TRUE));
      file->Release();
    }
    link->Release();
  }
  return saved;
}

std::string ProgramsFolder() {
  return RegString(HKEY_CURRENT_USER,
                   "Software\\microsoft\\windows\\currentversion\\explorer\\Shell Folders",
                   "programs");
}
