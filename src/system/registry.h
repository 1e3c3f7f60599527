// A key-per-section view of the registry: an object holds a root and at most one open key;
// a "section" is a subkey below the open key (or below the root when none is open), holding
// named string values. Every key is opened with full access (KEY_ALL_ACCESS).
//
// Results:
//   RegOpenKeyPath gives false when the key could not be opened (or created); nothing changed.
//   RegReadString never fails: a missing section or value, or a value that is not text, gives
//   the default.
//   RegWriteString and RegWriteNumber give RegWriteResult::Written, or say which step failed;
//   nothing raises. Each value written, and each failure with Windows' error code, goes to the
//   installation log.
#pragma once
#include <windows.h>
#include <string>

struct RegIniFile {
  HKEY Root = HKEY_CURRENT_USER;  // the base of paths while no key is open
  HKEY Key = nullptr;             // the open key; nullptr when none is open
  std::string KeyPath;            // the open key's full name, for the log; empty when none is open
};

enum class RegWriteResult {
  Written,
  SectionNotCreated,  // the section's subkey could neither be opened nor created
  ValueNotSet,        // the subkey is there but the value could not be set
};

// An object under HKEY_CURRENT_USER with keyPath opened at once, created when missing. When
// that fails the object has no open key.
[[nodiscard]] RegIniFile RegOpenObject(const std::string& keyPath);
// Closes the open key and makes root the base of later paths.
void RegSwitchRoot(RegIniFile& reg, HKEY root);
// Opens keyPath below the open key (or the root when none is open), creating it when create is
// set; on success it replaces the open key.
[[nodiscard]] bool RegOpenKeyPath(RegIniFile& reg, const std::string& keyPath, bool create);
// The REG_SZ or REG_EXPAND_SZ (unexpanded) value name of the subkey section, up to its first
// zero byte; defaultValue when the subkey or the value is missing or the value is of another
// type.
std::string RegReadString(const RegIniFile& reg, const std::string& section,
                          const std::string& name, const std::string& defaultValue);
// Sets the REG_SZ value name of the subkey section, creating the subkey when missing.
[[nodiscard]] RegWriteResult RegWriteString(const RegIniFile& reg, const std::string& section,
                                            const std::string& name, const std::string& text);
// Sets the REG_DWORD value name of the subkey section, creating the subkey when missing; of type
// REG_BINARY (4 bytes, little-endian) where type says so.
[[nodiscard]] RegWriteResult RegWriteNumber(const RegIniFile& reg, const std::string& section,
                                            const std::string& name, DWORD number,
                                            DWORD type = REG_DWORD);
// Closes the open key, if any.
void RegClose(RegIniFile& reg);
