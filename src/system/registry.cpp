#include "system/registry.h"

#include <vector>

#include "run/texts.h"
#include "system/log.h"
#include "system/log_pure.h"

namespace {

HKEY BaseKey(const RegIniFile& reg) { return reg.Key != nullptr ? reg.Key : reg.Root; }

// The name the log gives the base of a path: the open key's, or the root's.
std::string BaseName(const RegIniFile& reg) {
  if (reg.Key != nullptr) return reg.KeyPath;
  return reg.Root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Gives the registry's status: ERROR_SUCCESS when *opened holds the key.
LONG OpenSubkey(HKEY base, const std::string& path, bool create, HKEY* opened) {
  if (create)
    return RegCreateKeyExA(base, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, opened, nullptr);
  return RegOpenKeyExA(base, path.c_str(), 0, KEY_ALL_ACCESS, opened);
}

// The text of a string value; false when it is missing or not REG_SZ/REG_EXPAND_SZ.
bool QueryText(HKEY key, const std::string& name, std::string* text) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return false;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // One byte more than asked for, so that a value stored without its zero still ends in one.
  std::vector<char> data(size + 1, '\0');
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                       &size) != ERROR_SUCCESS) {
    return false;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;  // changed between the two calls
  text->assign(data.data());
  return true;
}

// Sets a value of the subkey section, creating the subkey when missing; shown is the data as
// the log gives it.
RegWriteResult SetValue(const RegIniFile& reg, const std::string& section, const std::string& name,
                        DWORD type, const BYTE* data, DWORD size, const std::string& shown) {
  const std::string key = BaseName(reg) + "\\" + section;
  HKEY sectionKey = nullptr;
  const LONG opened = OpenSubkey(BaseKey(reg), section, true, &sectionKey);
  if (opened != ERROR_SUCCESS) {
    LogError(Words(PvLogKeyNotCreated, key.c_str()), static_cast<DWORD>(opened));
    return RegWriteResult::SectionNotCreated;
  }
  const LONG status = RegSetValueExA(sectionKey, name.c_str(), 0, type, data, size);
  RegCloseKey(sectionKey);
  if (status != ERROR_SUCCESS) {
    LogError(Words(PvLogValueNotWritten, key.c_str(), name.c_str()), static_cast<DWORD>(status));
    return RegWriteResult::ValueNotSet;
  }
  LogLine(RegistryValueText(key, name, shown));
  return RegWriteResult::Written;
}

}  // namespace

RegIniFile RegOpenObject(const std::string& keyPath) {
  RegIniFile reg;
  (void)RegOpenKeyPath(reg, keyPath, true);
  return reg;
}

void RegSwitchRoot(RegIniFile& reg, HKEY root) {
  RegClose(reg);
  reg.Root = root;
}

bool RegOpenKeyPath(RegIniFile& reg, const std::string& keyPath, bool create) {
  HKEY opened = nullptr;
  if (OpenSubkey(BaseKey(reg), keyPath, create, &opened) != ERROR_SUCCESS) return false;
  std::string name = BaseName(reg) + "\\" + keyPath;
  RegClose(reg);
  reg.Key = opened;
  reg.KeyPath = name;
  return true;
}

std::string RegReadString(const RegIniFile& reg, const std::string& section,
                          const std::string& name, const std::string& defaultValue) {
  HKEY sectionKey = nullptr;
  if (OpenSubkey(BaseKey(reg), section, false, &sectionKey) != ERROR_SUCCESS) return defaultValue;
  std::string text;
  const bool found = QueryText(sectionKey, name, &text);
  RegCloseKey(sectionKey);
  return found ? text : defaultValue;
}

RegWriteResult RegWriteString(const RegIniFile& reg, const std::string& section,
                              const std::string& name, const std::string& text) {
  return SetValue(reg, section, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>(text.size() + 1), text);
}

RegWriteResult RegWriteNumber(const RegIniFile& reg, const std::string& section,
                              const std::string& name, DWORD number, DWORD type) {
  return SetValue(reg, section, name, type, reinterpret_cast<const BYTE*>(&number),
                  sizeof number, std::to_string(number));
}

void RegClose(RegIniFile& reg) {
  if (reg.Key != nullptr) RegCloseKey(reg.Key);
  reg.Key = nullptr;
  reg.KeyPath.clear();
}
