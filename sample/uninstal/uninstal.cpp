// UnInstal.Exe, the uninstaller of Marrowgate, which the uninstall entry points to.
//
//   UnInstal.Exe [/SILENT]
//
// It removes the product's files from its own directory (the list compiled in from
// sample/product.lst), the help book from the Windows help directory, the shortcuts in the
// programs folder that point to the main program in its directory (whatever their name: the
// user chose the group name), the uninstall entry when it names this uninstaller, and the
// directory when nothing else is left in it. It then says what it could not remove.
//
// A running program cannot delete its own file, nor can its directory go while the file is
// there. So the copy that the user starts only asks, then hands the work to a copy of itself in
// the temporary directory:
//
//   <temp copy> /finish DIR WAITHANDLE DELETEHANDLE REMOVEDEVENT FAILEDEVENT [/SILENT]
//
// The temporary copy removes everything but the first UnInstal.Exe and the directory, and sets
// REMOVEDEVENT when all of that went, FAILEDEVENT otherwise (inherited event handles). The first
// process waits for one of them and ends with the matching exit code, so that whoever started it
// learns the outcome. The copy then waits for the first process to end (WAITHANDLE, an
// inherited handle to it), removes the first UnInstal.Exe and the directory, and reports. Its own
// file was opened by the first process with FILE_FLAG_DELETE_ON_CLOSE and that handle
// (DELETEHANDLE) is inherited by the copy alone: when the copy ends, the last handle closes and
// the file goes too. Nothing is left, no reboot is needed, no registry value is written. Only if
// that handle could not be made does the copy fall back to MoveFileEx(MOVEFILE_DELAY_UNTIL_REBOOT).
//
// /SILENT answers the question with Yes and shows no window at all. Without it the user is asked
// and told. Exit codes: 0 removed; 1 could not start (an unknown switch); 2 cancelled by the
// user; 4 failed (a file, the shortcut or the entry could not be removed). A directory kept for
// files that the product did not install is no failure.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "product_files.h"
#include "runtime/runtime.h"
#include "system/files_pure.h"
#include "system/uninstall_pure.h"

namespace {

const char Caption[] = "Marrowgate";
const char MainProgram[] = "Pelworth.Exe";
const char Uninstaller[] = "UnInstal.Exe";
const char UninstallKey[] = "Software\\microsoft\\windows\\currentversion\\uninstall\\Marrowgate";
const char ShellFoldersKey[] =
    "Software\\microsoft\\windows\\currentversion\\explorer\\Shell Folders";
constexpr DWORD ParentWaitMs = 30000;      // the first process ends within moments of handing over
constexpr DWORD BusyFileRetryMs = 5000;    // an image being unmapped may stay locked briefly
constexpr DWORD BusyFileRetryStepMs = 100;

bool Quiet = false;  // set from /SILENT: no question, no final message, no window

// The exit codes.
constexpr int Removed = 0;
constexpr int CouldNotStart = 1;
constexpr int Cancelled = 2;
constexpr int Failed = 4;
constexpr DWORD CopyWorkWaitMs = 600000;  // the copy's removal, up to its signal

std::string ProgramPath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n < MAX_PATH ? n : 0);
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// GetLongPathNameA where the system has it: Windows 95 and NT 4.0 do not, and a program that
// imports it does not start there.
DWORD LongPathName(const char* path, char* longer, DWORD size) {
  typedef DWORD(WINAPI * LongPathNameProc)(const char*, char*, DWORD);
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  const FARPROC found = kernel != nullptr ? GetProcAddress(kernel, "GetLongPathNameA") : nullptr;
  if (found == nullptr) return 0;
  return reinterpret_cast<LongPathNameProc>(reinterpret_cast<void*>(found))(path, longer, size);
}

// The full, long form of a path, for comparing two spellings of one file ("C:\PROGRA~1\x" and
// "c:\program files\x\"); the long form only where the path exists and the system has it.
std::string Canonical(const std::string& path) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  if (n == 0 || n >= MAX_PATH) return path;
  char longer[MAX_PATH];
  DWORD m = LongPathName(full, longer, MAX_PATH);
  std::string result = (m > 0 && m < MAX_PATH) ? std::string(longer, m) : std::string(full, n);
  while (result.size() > 3 && result.back() == '\\') result.pop_back();
  return result;
}

bool SamePath(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && lstrcmpiA(Canonical(a).c_str(), Canonical(b).c_str()) == 0;
}

// Deletes a file; a file that is not there counts as removed. A read-only file is made writable
// first. With retry, keeps trying for a few seconds (the first UnInstal.Exe's image).
bool RemoveFile(const std::string& path, bool retry) {
  for (DWORD waited = 0;; waited += BusyFileRetryStepMs) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & FILE_ATTRIBUTE_READONLY)
      SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (DeleteFileA(path.c_str())) return true;
    if (!retry || waited >= BusyFileRetryMs) return false;
    Sleep(BusyFileRetryStepMs);
  }
}

std::string ReadString(HKEY root, const char* key, const char* value) {
  HKEY handle;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::string();
  char data[MAX_PATH * 2] = {};
  DWORD size = sizeof data - 1;
  DWORD type = 0;
  LONG result = RegQueryValueExA(handle, value, nullptr, &type,
                                 reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
  return data;
}

// The target of a shortcut file, or empty when it cannot be read.
std::string ShortcutTarget(const std::string& linkPath) {
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return std::string();
  std::string target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH) > 0 &&
        SUCCEEDED(file->Load(wide, STGM_READ))) {
      char path[MAX_PATH] = {};
      if (SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH))) target = path;
    }
    file->Release();
  }
  link->Release();
  return target;
}

// Every *.lnk in folder whose target is mainProgram.
void RemoveShortcuts(const std::string& folder, const std::string& mainProgram,
                     std::vector<std::string>* notRemoved) {
  if (folder.empty()) return;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(JoinPath(folder, "*.lnk").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> links;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      links.push_back(JoinPath(folder, found.cFileName));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  for (const std::string& link : links) {
    if (SamePath(ShortcutTarget(link), mainProgram) && !RemoveFile(link, false))
      notRemoved->push_back("the shortcut " + link);
  }
}

// The uninstall entry, when it is this installation's (a later installation elsewhere owns it).
void RemoveUninstallEntry(const std::string& dir, std::vector<std::string>* notRemoved) {
  const std::string registered =
      CommandProgramPath(ReadString(HKEY_LOCAL_MACHINE, UninstallKey, "UnInstallString"));
  if (registered.empty() || !SamePath(registered, JoinPath(dir, Uninstaller))) return;
  // The whole key, and with it every value that this or an earlier installer wrote.
  if (RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKey) != ERROR_SUCCESS)
    notRemoved->push_back("the entry \"Marrowgate\" in the list of installed programs");
}

void RemoveListed(const std::string& path, bool retry, std::vector<std::string>* notRemoved) {
  if (!RemoveFile(path, retry)) notRemoved->push_back(path);
}

// Removes everything of the installation in dir but the uninstaller's own file and the
// directory. Gives what could not be removed, in words.
std::vector<std::string> RemoveProduct(const std::string& dir) {
  std::vector<std::string> notRemoved;
  const std::string mainProgram = JoinPath(dir, MainProgram);

  // Shortcuts first, while the main program still exists to compare long and short names. The
  // installer puts the shortcut into the product's directory when it finds no programs folder.
  CoInitialize(nullptr);
  RemoveShortcuts(ReadString(HKEY_CURRENT_USER, ShellFoldersKey, "programs"), mainProgram,
                  &notRemoved);
  RemoveShortcuts(dir, mainProgram, &notRemoved);
  CoUninitialize();

  RemoveUninstallEntry(dir, &notRemoved);

  char windows[MAX_PATH];
  UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string helpDir = JoinPath(std::string(windows, n < MAX_PATH ? n : 0), "Help");
  for (const char* name : ProductFiles) {
    if (UpperExtension(name) == ".HLP") {
      // Help books go below Windows, or beside the program when there was no help directory;
      // WinHelp leaves its index (.GID) beside the book.
      for (const std::string& folder : {helpDir, dir}) {
        RemoveListed(JoinPath(folder, name), false, &notRemoved);
        RemoveListed(JoinPath(folder, ReplaceExtension(name, ".GID")), false, &notRemoved);
      }
    } else if (lstrcmpiA(name, Uninstaller) != 0) {
      RemoveListed(JoinPath(dir, name), false, &notRemoved);
    }
  }
  return notRemoved;
}

// The last of it, once the first UnInstal.Exe has ended (its image may stay locked briefly).
void RemoveUninstallerAndDirectory(const std::string& dir, std::vector<std::string>* notRemoved) {
  RemoveListed(JoinPath(dir, Uninstaller), true, notRemoved);
  if (!RemoveDirectoryA(dir.c_str()) && Exists(dir))
    notRemoved->push_back("the directory " + dir + " (it still holds files that Marrowgate did "
                          "not install)");
}

void Report(const std::vector<std::string>& notRemoved) {
  if (Quiet) return;
  std::string text;
  if (notRemoved.empty()) {
    text = "Marrowgate has been removed from your computer.";
  } else {
    text = "Marrowgate has been removed, but these could not be removed:\r\n";
    for (const std::string& item : notRemoved) text += "\r\n" + item;
    text += "\r\n\r\nYou can remove them yourself.";
  }
  MessageBoxA(nullptr, text.c_str(), Caption, MB_OK);
}

// The second half: runs from the temporary copy. The first process ends on the event.
int Finish(const std::string& dir, HANDLE parent, HANDLE ownFile, HANDLE removedEvent,
           HANDLE failedEvent) {
  std::vector<std::string> notRemoved = RemoveProduct(dir);
  const int code = notRemoved.empty() ? Removed : Failed;
  HANDLE outcome = code == Removed ? removedEvent : failedEvent;
  if (outcome) SetEvent(outcome);
  if (parent) {
    WaitForSingleObject(parent, ParentWaitMs);
    CloseHandle(parent);
  }
  RemoveUninstallerAndDirectory(dir, &notRemoved);
  Report(notRemoved);
  // ownFile stays open until this process ends; its close deletes this copy.
  if (ownFile == nullptr) MoveFileExA(ProgramPath().c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return code;
}

std::string HandleText(HANDLE handle) {
  return std::to_string(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(handle)));
}

// The decimal digits at the start of text as a handle (HandleText's form).
HANDLE HandleFromText(const char* text) {
  UINT_PTR value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<UINT_PTR>(*text - '0');
  return reinterpret_cast<HANDLE>(value);
}

// The first half: asks, then starts the temporary copy and ends so that its own file is free.
int Start() {
  const std::string self = ProgramPath();
  const std::string dir = DirectoryPart(self).empty() ? "." : Canonical(DirectoryPart(self));
  if (!Quiet) {
    const std::string question = "Do you want to remove Marrowgate and all of its files from\r\n" +
                                 dir + "\r\nand the shortcut from your Start menu?";
    if (MessageBoxA(nullptr, question.c_str(), Caption, MB_YESNO) != IDYES) return Cancelled;
  }

  char tempDir[MAX_PATH];
  DWORD n = GetTempPathA(MAX_PATH, tempDir);
  const std::string tempRoot(tempDir, n < MAX_PATH ? n : 0);
  const std::string copy =
      JoinPath(tempRoot, "MgUninst" + std::to_string(GetCurrentProcessId()) + ".exe");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE ownHandle = nullptr;
  HANDLE copyFile = INVALID_HANDLE_VALUE;
  HANDLE removedEvent = CreateEventA(&inherit, TRUE, FALSE, nullptr);
  HANDLE failedEvent = CreateEventA(&inherit, TRUE, FALSE, nullptr);
  if (!tempRoot.empty() && removedEvent && failedEvent &&
      CopyFileA(self.c_str(), copy.c_str(), FALSE)) {
    copyFile = CreateFileA(copy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           &inherit, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &ownHandle,
                    SYNCHRONIZE, TRUE, 0);
    std::string command = "\"" + copy + "\" /finish \"" + dir + "\" " + HandleText(ownHandle) +
                          " " + HandleText(copyFile == INVALID_HANDLE_VALUE ? nullptr : copyFile) +
                          " " + HandleText(removedEvent) + " " + HandleText(failedEvent) +
                          (Quiet ? " /SILENT" : "");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(copy.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                       tempRoot.c_str(), &startup, &process)) {
      CloseHandle(process.hThread);
      // The copy's outcome, or its end without one (a crash); it carries on with this
      // program's own file once this process has ended.
      const HANDLE waited[] = {removedEvent, failedEvent, process.hProcess};
      const DWORD which = WaitForMultipleObjects(3, waited, FALSE, CopyWorkWaitMs);
      CloseHandle(process.hProcess);
      CloseHandle(removedEvent);
      CloseHandle(failedEvent);
      return which == WAIT_OBJECT_0 ? Removed : Failed;
    }
    if (copyFile != INVALID_HANDLE_VALUE) CloseHandle(copyFile);  // deletes the copy
    RemoveFile(copy, false);
    if (ownHandle) CloseHandle(ownHandle);
  }
  if (removedEvent) CloseHandle(removedEvent);
  if (failedEvent) CloseHandle(failedEvent);
  // No copy could be started: remove what can go while this file runs, and say what stays.
  std::vector<std::string> notRemoved = RemoveProduct(dir);
  const int code = notRemoved.empty() ? Removed : Failed;
  RemoveUninstallerAndDirectory(dir, &notRemoved);
  Report(notRemoved);
  return code;
}

}  // namespace

// Without a C run time there is nobody else to say it: plain words, then the end.
void OutOfMemory() {
  if (!Quiet) MessageBoxA(nullptr, "There is not enough memory to remove Marrowgate.", Caption, MB_OK);
  ExitProcess(Failed);
}

void LibraryFault(const char* what) {
  if (!Quiet) MessageBoxA(nullptr, what, Caption, MB_OK);
  ExitProcess(Failed);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::string dir;
  HANDLE parent = nullptr;
  HANDLE ownFile = nullptr;
  HANDLE removedEvent = nullptr;
  HANDLE failedEvent = nullptr;
  bool finish = false;
  const char* unknown = nullptr;
  const int count = ArgumentCount();
  for (int i = 1; i < count; ++i) {
    const char* arg = ArgumentAt(i);
    if (lstrcmpiA(arg, "/SILENT") == 0) {
      Quiet = true;
    } else if (lstrcmpiA(arg, "/finish") == 0 && i + 5 < count) {
      finish = true;
      dir = ArgumentAt(i + 1);
      parent = HandleFromText(ArgumentAt(i + 2));
      ownFile = HandleFromText(ArgumentAt(i + 3));
      removedEvent = HandleFromText(ArgumentAt(i + 4));
      failedEvent = HandleFromText(ArgumentAt(i + 5));
      i += 5;
    } else if (unknown == nullptr) {
      unknown = arg;
    }
  }
  if (unknown != nullptr) {
    if (!Quiet) {
      const std::string text = std::string("Unknown switch: ") + unknown +
                               "\r\n\r\nUsage: UnInstal.Exe [/SILENT]";
      MessageBoxA(nullptr, text.c_str(), Caption, MB_OK);
    }
    return CouldNotStart;
  }
  return finish ? Finish(dir, parent, ownFile, removedEvent, failedEvent) : Start();
}
