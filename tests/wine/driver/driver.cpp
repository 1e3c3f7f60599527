/*
 * Helpers that let the Wine tests drive programs from outside and check what they left behind.
 * Processes are started with Launch and then waited for, ended, or run to completion with captured
 * output. Their windows are found by polling EnumWindows, and a ProcessWatch stops a wait as soon
 * as the watched process has died. Message boxes are answered by chaining the window wait, a text
 * read, a posted click and a wait for the box to go away. Screen captures, registry reads and
 * writes, shortcut reads and mksetup runs (through RunAndCapture) give the outcome. Loading this
 * file also installs a crash reporter for the test program itself.
 */
#include "driver/driver.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstring>

namespace {

// Returns a copy of s with every byte equal to from replaced by to; it is used to turn slashes
// into backslashes.
std::string ReplaceAll(std::string s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
  return s;
}

// Passed to EnumWindows through its LPARAM. It holds the wanted caption, a process filter (0
// matches any process) and the result, which stays null until a window matches.
struct FindContext {
  const std::string* Caption;
  DWORD Pid;
  HWND Found;
};

// Skips invisible windows and, when Pid is non-zero, windows of other processes. On an exact
// caption match it stores the window and returns FALSE to stop the enumeration, so the first match
// in enumeration order wins.
BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param) {
  auto* ctx = reinterpret_cast<FindContext*>(param);
  if (!IsWindowVisible(window)) return TRUE;
  if (ctx->Pid != 0) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != ctx->Pid) return TRUE;
  }
  // WindowText returns an empty string when the window does not answer within its timeout, so a
  // hung window does not stall the search.
  if (WindowText(window) != *ctx->Caption) return TRUE;
  ctx->Found = window;
  return FALSE;
}

std::string ProgramPath(const char* unixPath) { return WinePath(unixPath); }

// What a crashed process leaves as its exit code: an NTSTATUS of the error class.
bool IsExceptionCode(DWORD code) { return (code & 0xF0000000u) == 0xC0000000u; }

// A crash of the test program itself: its exception code in the output, and the end at once
// (no debugger, no box), with that code as the exit code.
LONG WINAPI ReportOwnCrash(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info->ExceptionRecord;
  std::fprintf(stderr, "the test program crashed: %s at %p\n",
               DescribeExitCode(r->ExceptionCode).c_str(), r->ExceptionAddress);
  // Flushed because the process ends right after this filter returns, and output still sitting in
  // the buffer would be lost.
  std::fflush(stderr);
  return EXCEPTION_EXECUTE_HANDLER;
}
// Runs during static initialization of this file, before main, so the filter covers the whole test
// run; the bool exists only to give the call an initializer.
const bool OwnCrashReported = (SetUnhandledExceptionFilter(ReportOwnCrash), true);

}  // namespace

// A path whose second character is ':' is taken to be a Windows path already and is returned
// unchanged. Any other path is put under drive Z:, so "/tmp/a" gives "Z:\tmp\a".
std::string WinePath(const std::string& unixPath) {
  if (unixPath.size() >= 2 && unixPath[1] == ':') return unixPath;
  return "Z:" + ReplaceAll(unixPath, '/', '\\');
}

// HV_BINARY_DIR is a string literal joined with the suffix at compile time, so each path is fixed
// by the build and then mapped through WinePath.
std::string SetupExePath() { return ProgramPath(HV_BINARY_DIR "/setup.exe"); }
std::string MksetupExePath() { return ProgramPath(HV_BINARY_DIR "/tools/mksetup/mksetup.exe"); }
std::string SampleDir() { return ProgramPath(HV_BINARY_DIR "/sample/product"); }

// GetWindowsDirectoryA returns the length without the terminator, and that length sizes the
// string; on failure it returns 0, which gives an empty string.
std::string WindowsDirectory() {
  char buffer[MAX_PATH];
  UINT n = GetWindowsDirectoryA(buffer, sizeof buffer);
  return std::string(buffer, n);
}

// A missing or unreadable path gives INVALID_FILE_ATTRIBUTES, so both this check and PathIsDir
// return false for it.
bool PathIsFile(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathIsDir(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Removes depth first. A file has its attributes reset to normal, which clears read-only, before
// it is deleted. A directory has each entry removed before the directory itself. A path that does
// not exist counts as success. Failures inside are not reported directly; the final
// RemoveDirectoryA fails if anything is left behind.
bool RemoveTree(const std::string& path) {
  if (PathIsFile(path)) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str()) != 0;
  }
  if (!PathIsDir(path)) return true;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      // Recursing into "." or ".." would walk the directory itself or its parent.
      if (name == "." || name == "..") continue;
      RemoveTree(path + "\\" + name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  return RemoveDirectoryA(path.c_str()) != 0;
}

// Makes sure C:\hvtest exists, wipes the named folder, then creates each level of the path. For
// the name "a\b" the loop stops at every backslash and at the end, so it creates "C:",
// "C:\hvtest", "C:\hvtest\a" and "C:\hvtest\a\b" in turn. Calls for levels that already exist fail
// and are ignored.
std::string FreshDir(const std::string& name) {
  CreateDirectoryA("C:\\hvtest", nullptr);
  std::string dir = "C:\\hvtest\\" + name;
  RemoveTree(dir);
  // Make every level, so that names like "a\\b" work.
  for (size_t i = 0; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '\\') CreateDirectoryA(dir.substr(0, i).c_str(), nullptr);
  return dir;
}

// Reads 64 KiB blocks until ReadFile reports zero bytes, which is the end of the file. The share
// flags allow reading a file that another process still holds open for writing. Returns false when
// the open or any read fails; bytes then holds what was read up to that point.
bool ReadBytes(const std::string& path, std::string* bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  bytes->clear();
  char block[65536];
  DWORD n = 0;
  bool ok = true;
  while ((ok = ReadFile(f, block, sizeof block, &n, nullptr) != 0) && n > 0) bytes->append(block, n);
  CloseHandle(f);
  return ok;
}

// CREATE_ALWAYS creates the file or truncates it, and a single WriteFile must write everything. A
// size above 4 GiB is truncated by the DWORD cast, so the n == size check then fails.
bool WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
            n == bytes.size();
  CloseHandle(f);
  return ok;
}

// FALSE for bFailIfExists, so an existing target is overwritten.
bool CopyOneFile(const std::string& from, const std::string& to) {
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

// Quotes exe and appends args unchanged. With an empty cwd the working directory becomes exe up to
// and including its last backslash or colon, so "Z:\b\setup.exe" gives "Z:\b\"; an exe with
// neither inherits the driver's directory. When the start fails, the returned Process has a null
// handle and pid 0, which WaitExit and EndProcess treat as nothing to do.
Process Launch(const std::string& exe, const std::string& args, const std::string& cwd,
               bool waitIdle) {
  Process p;
  std::string command = "\"" + exe + "\"";
  if (!args.empty()) command += " " + args;
  std::string dir = cwd;
  if (dir.empty()) {
    size_t slash = exe.find_last_of("\\:");
    if (slash != std::string::npos) dir = exe.substr(0, slash + 1);
  }
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // CreateProcessA needs a writable command-line buffer, so it gets this copy rather than
  // command.c_str().
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      dir.empty() ? nullptr : dir.c_str(), &si, &pi))
    return p;
  // The thread handle is not needed and is closed at once; the process handle is kept for WaitExit
  // and EndProcess.
  CloseHandle(pi.hThread);
  p.Handle = pi.hProcess;
  p.Pid = pi.dwProcessId;
  // The result is ignored: after 5000 ms without going idle, the process is still returned as
  // running.
  if (waitIdle) WaitForInputIdle(p.Handle, 5000);
  return p;
}

// Returns false for a null handle or a timeout, leaving the process running and its handle open.
// The exit code is read only after the wait succeeds, and exception-class codes are printed before
// the code is passed back.
bool WaitExit(Process& p, int timeoutMs, DWORD* exitCode) {
  if (!p.Handle) return false;
  if (WaitForSingleObject(p.Handle, timeoutMs) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(p.Handle, &code);
  if (IsExceptionCode(code))
    std::fprintf(stderr, "process %lu crashed: %s\n", static_cast<unsigned long>(p.Pid),
                 DescribeExitCode(code).c_str());
  if (exitCode) *exitCode = code;
  return true;
}

// Ordinary codes are printed in decimal. Exception-class codes are printed in hex, followed by a
// name for the few cases listed; a code that is not listed gets only its hex form.
std::string DescribeExitCode(DWORD code) {
  char text[96];
  if (!IsExceptionCode(code)) {
    std::snprintf(text, sizeof text, "exit code %lu", static_cast<unsigned long>(code));
    return text;
  }
  const char* name = "";
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: name = " (access violation)"; break;
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: name = " (array bounds exceeded)"; break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO: name = " (integer division by zero)"; break;
    case EXCEPTION_STACK_OVERFLOW: name = " (stack overflow)"; break;
    case EXCEPTION_ILLEGAL_INSTRUCTION: name = " (illegal instruction)"; break;
    case 0xC0000374: name = " (heap corruption)"; break;
    case 0xC0000409: name = " (stack buffer overrun)"; break;
  }
  std::snprintf(text, sizeof text, "exception 0x%08lX%s", static_cast<unsigned long>(code), name);
  return text;
}

// Opens no handle for pid 0 or for this process, since a wait on its own process would never end.
// A failed OpenProcess also leaves the handle null, and then Ended always returns false.
// SYNCHRONIZE allows the wait and PROCESS_QUERY_INFORMATION allows reading the exit code.
ProcessWatch::ProcessWatch(DWORD pid) : Pid(pid) {
  if (pid != 0 && pid != GetCurrentProcessId())
    Handle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
}

ProcessWatch::~ProcessWatch() {
  if (Handle) CloseHandle(Handle);
}

// Polls with a zero timeout, so callers can call it on every round of a loop. Told makes sure the
// message is printed only once across those calls.
bool ProcessWatch::Ended(const std::string& waitedFor) {
  if (!Handle || WaitForSingleObject(Handle, 0) != WAIT_OBJECT_0) return false;
  if (!Told) {
    DWORD code = 0;
    GetExitCodeProcess(Handle, &code);
    std::fprintf(stderr, "waiting for %s: process %lu has ended, %s\n", waitedFor.c_str(),
                 static_cast<unsigned long>(Pid), DescribeExitCode(code).c_str());
    Told = true;
  }
  return true;
}

// Terminates the process with exit code 1 only if it is still running, then gives it up to 5 s to
// finish before closing the handle. Resetting the handle to null makes later calls and WaitExit do
// nothing.
void EndProcess(Process& p) {
  if (!p.Handle) return;
  if (WaitForSingleObject(p.Handle, 0) != WAIT_OBJECT_0) {
    TerminateProcess(p.Handle, 1);
    WaitForSingleObject(p.Handle, 5000);
  }
  CloseHandle(p.Handle);
  p.Handle = nullptr;
}

// Sends the child's stdout and stderr into one pipe, so both streams end up interleaved in the
// order the child wrote them.
int RunAndCapture(const std::string& exe, const std::string& args, std::string* output,
                  int timeoutMs) {
  // Both pipe ends start out inheritable; the next step clears inheritance on the read end, so the
  // child gets only the write end.
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return -1;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi = {};
  std::string command = "\"" + exe + "\" " + args;
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                nullptr, nullptr, &si, &pi);
  // The parent closes its own copy of the write end right away; otherwise ReadFile would never
  // reach the end of the pipe, because a writer would still be open.
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return -1;
  }
  if (output) output->clear();
  char block[4096];
  DWORD n = 0;
  // The pipe closes when the child ends; reading to its end also keeps the child from blocking.
  while (ReadFile(readEnd, block, sizeof block, &n, nullptr) && n > 0)
    if (output) output->append(block, n);
  CloseHandle(readEnd);
  // The code stays -1 when the child has not ended within timeoutMs; the child is then terminated.
  // Because the result is returned as an int, exception-class exit codes come back negative.
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &code);
  else
    TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return static_cast<int>(code);
}

// Searches every 50 ms, rebuilding the context each round. The process watch is used only when
// timeoutMs > 0, so a timeout of 0 searches exactly once. The waited count adds up only the
// sleeps, so with 10000 ms up to 201 searches run and the real time can be longer. A wait also
// ends early, returning null, when process pid has ended.
HWND WaitWindow(const std::string& caption, int timeoutMs, DWORD pid) {
  ProcessWatch owner(timeoutMs > 0 ? pid : 0);
  for (int waited = 0;; waited += 50) {
    FindContext ctx = {&caption, pid, nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&ctx));
    if (ctx.Found) {
      Sleep(100);  // let the dialog finish its WM_INITDIALOG and first paint
      return ctx.Found;
    }
    if (waited >= timeoutMs || owner.Ended('"' + caption + '"')) return nullptr;
    Sleep(50);
  }
}

// A window that has been destroyed or is merely hidden counts as gone. It polls every 50 ms, and a
// timeoutMs of 0 checks once.
bool WaitGone(HWND window, int timeoutMs) {
  for (int waited = 0;; waited += 50) {
    if (!IsWindow(window) || !IsWindowVisible(window)) return true;
    if (waited >= timeoutMs) return false;
    Sleep(50);
  }
}

// n is the number of characters copied, without the terminator. Text longer than the 1024-byte
// buffer is cut short, and a failure or timeout gives an empty string.
std::string WindowText(HWND window) {
  char buffer[1024];
  // WM_GETTEXT through SendMessageTimeout: a window of a busy process must not hang the test.
  DWORD_PTR n = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                           SMTO_ABORTIFHUNG, 2000, &n))
    return std::string();
  return std::string(buffer, static_cast<size_t>(n));
}

std::string ItemText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

void SetItemText(HWND dialog, int id, const std::string& text) {
  SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void ClickItem(HWND dialog, int id) {
  // Posted: the click may open a modal box, which must not block the test.
  PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// The key goes to the foreground window's focus, so the window is brought forward first. The
// sleeps give the switch and the key handling time to happen. The down and up events go in one
// SendInput call.
void PressKey(HWND window, WORD virtualKey) {
  SetForegroundWindow(window);
  Sleep(100);
  INPUT input[2] = {};
  input[0].type = INPUT_KEYBOARD;
  input[0].ki.wVk = virtualKey;
  input[1] = input[0];
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
  Sleep(100);
}

std::string MessageBoxText(HWND box) {
  // The message text is the static control with id 0xFFFF.
  return ItemText(box, 0xFFFF);
}

void AnswerMessageBox(HWND box, int buttonId) { ClickItem(box, buttonId); }

// Reads the text before clicking, because the box is destroyed once it is answered. The same
// timeout applies to both the appearance wait and the disappearance wait, so the whole call can
// take about twice timeoutMs. Returns false when the box never comes or never goes.
bool Answer(const std::string& caption, int buttonId, std::string* text, int timeoutMs,
            DWORD pid) {
  HWND box = WaitWindow(caption, timeoutMs, pid);
  if (!box) return false;
  if (text) *text = MessageBoxText(box);
  AnswerMessageBox(box, buttonId);
  return WaitGone(box, timeoutMs);
}

// The rectangle stays all zero when GetWindowRect fails.
RECT WindowRect(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r;
}

// Blits the screen into a 32-bit top-down DIB section. GdiFlush makes sure the blit has finished
// before the bits are read. Masking the top byte leaves 0x00RRGGBB values that compare exactly. A
// 1920x1080 screen gives 2,073,600 pixels, which is 8,294,400 bytes copied.
Screenshot CaptureScreen() {
  Screenshot shot;
  shot.Width = GetSystemMetrics(SM_CXSCREEN);
  shot.Height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shot.Width;
  info.bmiHeader.biHeight = -shot.Height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The old bitmap is kept so it can be selected back in, which releases the DIB before it is
  // deleted.
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, shot.Width, shot.Height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  shot.Pixels.resize(static_cast<size_t>(shot.Width) * shot.Height);
  std::memcpy(shot.Pixels.data(), bits, shot.Pixels.size() * 4);
  for (uint32_t& p : shot.Pixels) p &= 0x00FFFFFF;
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

// BMP rows are padded to a multiple of 4 bytes, so a width of 1366 gives (4098 + 3) & ~3 = 4100
// bytes. A positive biHeight means the rows are stored bottom-up, hence the loop from the last y
// down to 0. Each pixel is written blue, green, red, and the padding bytes keep the zeros the row
// was created with.
bool SaveBmp(const Screenshot& shot, const std::string& path) {
  const int rowBytes = (shot.Width * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = shot.Width;
  info.biHeight = shot.Height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = rowBytes * shot.Height;
  file.bfType = 0x4D42;
  // The pixel data starts right after the two headers, and the file size adds the image size to
  // that offset.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  std::string row(rowBytes, '\0');
  for (int y = shot.Height - 1; y >= 0; --y) {
    for (int x = 0; x < shot.Width; ++x) {
      uint32_t p = shot.At(x, y);
      row[x * 3] = static_cast<char>(p & 0xFF);
      row[x * 3 + 1] = static_cast<char>((p >> 8) & 0xFF);
      row[x * 3 + 2] = static_cast<char>((p >> 16) & 0xFF);
    }
    bytes += row;
  }
  return WriteBytes(path, bytes);
}

// found is reset first, so every failure path reports false. The size leaves one byte free for a
// terminator, because registry string data need not end in one. A value longer than 2047 bytes
// fails and reads as missing. REG_EXPAND_SZ comes back unexpanded, and the result stops at the
// first NUL.
std::string RegString(HKEY root, const std::string& key, const std::string& value, bool* found) {
  if (found) *found = false;
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::string();
  char buffer[2048];
  DWORD size = sizeof buffer - 1, type = 0;
  LONG r = RegQueryValueExA(k, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                            &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
  buffer[size] = '\0';
  if (found) *found = true;
  return std::string(buffer);
}

bool RegKeyExists(HKEY root, const std::string& key, REGSAM view) {
  HKEY k = nullptr;
  // view is OR'ed into the access mask, and 0 keeps the default view.
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | view, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// Creates the key, and any missing parents, when it does not exist yet, then writes the value. It
// fails if either step fails.
static bool RegSet(HKEY root, const std::string& key, const std::string& value, DWORD type,
                   const void* data, DWORD size) {
  HKEY k = nullptr;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExA(k, value.c_str(), 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

bool RegSetString(HKEY root, const std::string& key, const std::string& value,
                  const std::string& data) {
  // The size includes the terminating NUL that REG_SZ data carries.
  return RegSet(root, key, value, REG_SZ, data.c_str(), static_cast<DWORD>(data.size() + 1));
}

bool RegSetDword(HKEY root, const std::string& key, const std::string& value, DWORD data) {
  return RegSet(root, key, value, REG_DWORD, &data, sizeof data);
}

// A key that is already missing counts as success, so cleanup can call this without checking
// first.
bool RegDeleteTree(HKEY root, const std::string& key) {
  LONG r = RegDeleteTreeA(root, key.c_str());
  return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

// Initializes COM for each call and balances it with CoUninitialize. The path is converted to
// UTF-16 because IPersistFile::Load takes a wide string, and SLGP_RAWPATH gives the target without
// expanding environment strings. info is filled only after Load succeeds. The buffer is cleared
// between reads so a failed read leaves that field empty.
bool ReadShortcut(const std::string& path, LinkInfo* info) {
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  IPersistFile* file = nullptr;
  bool ok = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(file->Load(wide, STGM_READ))) {
      char buffer[MAX_PATH] = "";
      link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
      info->Target = buffer;
      buffer[0] = '\0';
      link->GetWorkingDirectory(buffer, MAX_PATH);
      info->WorkingDirectory = buffer;
      link->GetShowCmd(&info->ShowCommand);
      ok = true;
    }
  }
  if (file) file->Release();
  if (link) link->Release();
  CoUninitialize();
  return ok;
}

// Runs mksetup's pack command with each path quoted and the default 120 s timeout. Success means
// exit code 0, and log receives the output even on failure.
bool MakeDisksFromProduct(const std::string& outDir, const std::string& setupExe,
                          const std::string& productFile, std::string* log) {
  std::string output;
  const int code = RunAndCapture(MksetupExePath(), "pack --setup \"" + setupExe + "\" --product \"" +
                                                       productFile + "\" --out \"" + outDir + "\"",
                                 &output);
  if (log) *log = output;
  return code == 0;
}

bool MakeDisks(const std::string& outDir, const std::string& setupExe,
               const std::string& mainFile, const std::vector<std::string>& files,
               int diskCount, std::string* log) {
  // The stage tests' child sets its DiskCount while it runs, so the set is made for diskCount
  // whatever the program was built with.
  std::string args = "pack --setup \"" + setupExe + "\" --main \"" + mainFile + "\" --out \"" +
                     outDir + "\" --any-disk-count --disks " + std::to_string(diskCount);
  // Each file is quoted so that a path with spaces stays one argument; the files keep their order
  // after the main file.
  for (const std::string& f : files) args += " \"" + f + "\"";
  std::string output;
  int code = RunAndCapture(MksetupExePath(), args, &output);
  if (log) *log = output;
  return code == 0;
}
