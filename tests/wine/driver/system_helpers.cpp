/*
 * Runs a dialog modally on the calling thread while a second thread finds and drives it, sends
 * synchronous clicks, reads another thread's focus, and reads, writes, saves and restores registry
 * values. RunDrivenDialog shares a DriveContext on its stack with DriveThread and joins the thread
 * before returning, so the context's pointers stay valid for the thread's whole life. Each
 * registry helper opens its key, does one query or change and closes it again. Failure shows as
 * false, an empty result or 0xFFFFFFFF. SaveValue and RestoreValue pair up: the value is put back
 * as it was found, or deleted when it was absent.
 */
#include "driver/system_helpers.h"

#include "driver/driver.h"

#include <sddl.h>

#include <algorithm>

namespace {

// The pointers refer to RunDrivenDialog's arguments, which outlive the thread because the caller
// waits for it.
struct DriveContext {
  const std::string* Caption;
  const std::function<void(HWND)>* drive;
  DWORD Pid;
  bool Seen;
};

// Waits up to 10 s for the dialog in this process, hands it to drive, then gives it 2 s to close
// before sending WM_DESTROY.
DWORD WINAPI DriveThread(void* param) {
  auto* ctx = static_cast<DriveContext*>(param);
  HWND dialog = WaitWindow(*ctx->Caption, 10000, ctx->Pid);
  // Written by this thread, read by the caller only after the join.
  ctx->Seen = dialog != nullptr;
  if (!dialog) return 0;
  (*ctx->drive)(dialog);
  if (IsWindow(dialog) && !WaitGone(dialog, 2000)) SendMessageA(dialog, WM_DESTROY, 0, 0);
  return 0;
}

}  // namespace

INT_PTR RunDrivenDialog(const char* templateName, DLGPROC proc, const std::string& caption,
                        const std::function<void(HWND)>& drive, bool* seen) {
  DriveContext ctx = {&caption, &drive, GetCurrentProcessId(), false};
  HANDLE thread = CreateThread(nullptr, 0, DriveThread, &ctx, 0, nullptr);
  // Blocks in the dialog's message loop until the dialog ends, so all driving happens on the other
  // thread.
  const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), templateName, nullptr, proc, 0);
  // If the window never showed, the thread returns after its own 10 s wait and this join ends.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  if (seen) *seen = ctx.Seen;
  return result;
}

// SendMessageA returns only after the dialog has handled the click.
void ClickNow(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

bool DialogOpen(HWND window) { return IsWindow(window) && IsWindowVisible(window); }

HWND FocusOf(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  // GetGUIThreadInfo reads the focus of another thread, which GetFocus cannot; nullptr when the
  // call fails.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

std::string CurrentDirectory() {
  char buffer[MAX_PATH] = "";
  const DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
  // n excludes the terminator; a failure gives 0 and an empty string.
  return std::string(buffer, n);
}

SavedValue SaveValue(HKEY root, const std::string& key, const std::string& name) {
  SavedValue saved;
  saved.Root = root;
  saved.Key = key;
  saved.Name = name;
  HKEY k = nullptr;
  // An unopenable key leaves Existed false, so RestoreValue will delete the value.
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return saved;
  DWORD size = 0;
  // The first call only asks for the size; the second fills Data. Existed is true only when both
  // succeed.
  if (RegQueryValueExA(k, name.c_str(), nullptr, &saved.Type, nullptr, &size) == ERROR_SUCCESS) {
    saved.Data.resize(size);
    saved.Existed = RegQueryValueExA(k, name.c_str(), nullptr, &saved.Type, saved.Data.data(),
                                     &size) == ERROR_SUCCESS;
  }
  RegCloseKey(k);
  return saved;
}

void RestoreValue(const SavedValue& saved) {
  if (saved.Existed) {
    RegSetRaw(saved.Root, saved.Key, saved.Name, saved.Type, saved.Data.data(),
              static_cast<DWORD>(saved.Data.size()));
  } else {
    RegDeleteValueOf(saved.Root, saved.Key, saved.Name);
  }
}

bool RegDeleteValueOf(HKEY root, const std::string& key, const std::string& name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return false;
  const LONG r = RegDeleteValueA(k, name.c_str());
  RegCloseKey(k);
  // A value already missing counts as success, so restoring an absent value twice is harmless.
  return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

bool RegSetRaw(HKEY root, const std::string& key, const std::string& name, DWORD type,
               const void* data, DWORD size) {
  HKEY k = nullptr;
  // Creates the key path when missing; the bytes are written as given for type.
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const LONG r = RegSetValueExA(k, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

bool RegValueType(HKEY root, const std::string& key, const std::string& name, DWORD* type) {
  *type = 0;
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  // No data buffer: only the type is asked for.
  const LONG r = RegQueryValueExA(k, name.c_str(), nullptr, type, nullptr, nullptr);
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

DWORD RegDword(HKEY root, const std::string& key, const std::string& name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return 0xFFFFFFFF;
  DWORD type = 0, value = 0, size = sizeof value;
  const LONG r = RegQueryValueExA(k, name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(k);
  // Another type, or a REG_DWORD of another length, gives 0xFFFFFFFF, as does a stored 0xFFFFFFFF
  // itself.
  return r == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : 0xFFFFFFFF;
}

bool RegKeyCounts(HKEY root, const std::string& key, DWORD* values, DWORD* subkeys) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  const LONG r = RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, subkeys, nullptr, nullptr, values,
                                  nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

std::vector<std::string> RegValueNames(HKEY root, const std::string& key) {
  std::vector<std::string> names;
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return names;
  // Enumerates by index until RegEnumValueA stops succeeding; size is reset each pass because the
  // call overwrites it with the name's length.
  for (DWORD i = 0;; ++i) {
    char name[16384];  // the registry's longest value name, and its terminator
    DWORD size = sizeof name;
    if (RegEnumValueA(k, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.emplace_back(name, size);
  }
  RegCloseKey(k);
  // std::string compares chars as unsigned, so this is byte order, independent of the registry's
  // own enumeration order.
  std::sort(names.begin(), names.end());
  return names;
}

bool MakeKeyReadOnly(HKEY root, const std::string& key) {
  HKEY entry = nullptr;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &entry,
                      nullptr) != ERROR_SUCCESS)
    return false;
  PSECURITY_DESCRIPTOR readOnly = nullptr;
  LONG secured = ERROR_INVALID_PARAMETER;
  // P blocks inherited entries; the one entry grants Everyone (WD) key read (KR), delete (SD) and
  // change of the access list (WD), and no write.
  if (ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;KRSDWD;;;WD)",
                                                           SDDL_REVISION_1, &readOnly, nullptr)) {
    secured = RegSetKeySecurity(entry, DACL_SECURITY_INFORMATION, readOnly);
    LocalFree(readOnly);
  }
  // The handle is closed either way; a descriptor that did not convert leaves secured at
  // ERROR_INVALID_PARAMETER.
  RegCloseKey(entry);
  if (secured != ERROR_SUCCESS) return false;
  HKEY probe = nullptr;
  // Proof of enforcement: opening for full access must now fail; if it succeeds the list is not
  // applied and the result is false.
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &probe) != ERROR_SUCCESS) return true;
  RegCloseKey(probe);
  return false;
}

std::string VersionString(const std::string& program, const std::string& name, bool* found) {
  if (found != nullptr) *found = false;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
  // 0 means no version resource or an unreadable file.
  if (size == 0) return "";
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(program.c_str(), 0, size, block.data())) return "";
  char* value = nullptr;
  UINT length = 0;
  const std::string path = "\\StringFileInfo\\040904E4\\" + name;
  if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
      value == nullptr)
    return "";
  if (found != nullptr) *found = true;
  // length counts characters and may include the terminating zero, which is dropped.
  return std::string(value, length > 0 && value[length - 1] == '\0' ? length - 1 : length);
}
