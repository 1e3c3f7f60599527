// The Wine tests' hands and eyes: start setup.exe (or another program), find its windows by
// caption, type and press as a user would, answer message boxes, and read the outcome from
// outside (files, registry, shortcut files, the screen).
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

// ---- paths and files ----
// A Unix path as Wine sees it through drive Z: ("/work/x" -> "Z:\work\x").
std::string WinePath(const std::string& unixPath);
// The programs under test, as Windows paths.
std::string SetupExePath();    // setup.exe of this build (build/win32 or build/win64)
std::string MksetupExePath();  // the same build's tools/mksetup/mksetup.exe
std::string SampleDir();       // the same build's sample product, may not exist
// A fresh empty directory for one test, below C:\hvtest (removed first if it exists).
std::string FreshDir(const std::string& name);
bool RemoveTree(const std::string& path);
bool PathIsFile(const std::string& path);
bool PathIsDir(const std::string& path);
bool ReadBytes(const std::string& path, std::string* bytes);
bool WriteBytes(const std::string& path, const std::string& bytes);
bool CopyOneFile(const std::string& from, const std::string& to);
// Windows directory (C:\windows) as GetWindowsDirectoryA gives it.
std::string WindowsDirectory();

// ---- processes ----
struct Process {
  HANDLE Handle = nullptr;
  DWORD Pid = 0;
};
// Starts exe with the command-line tail args in directory cwd (empty: the exe's directory), and
// waits until it waits for input (up to 5 s) unless waitIdle is false: a run that asks nothing
// may be over by then.
Process Launch(const std::string& exe, const std::string& args = "", const std::string& cwd = "",
               bool waitIdle = true);
// Waits for the process to end; true with its exit code when it ended within timeoutMs. A crash
// (an exception code as exit code) is named on stderr.
bool WaitExit(Process& p, int timeoutMs, DWORD* exitCode = nullptr);
// An exit code in words for a failure message: "exit code 3", or for a crash
// "exception 0xC0000005 (access violation)".
std::string DescribeExitCode(DWORD code);
// The process whose windows a wait looks for. The waits end as soon as it has ended: its windows
// will not come, and its exit code (the exception's code when it crashed) says why, on stderr.
class ProcessWatch {
 public:
  explicit ProcessWatch(DWORD pid);  // 0: no process, never ended
  ~ProcessWatch();
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;
  // True once the process has ended; the first time, says so naming what was waited for.
  bool Ended(const std::string& waitedFor);

 private:
  HANDLE Handle = nullptr;
  DWORD Pid = 0;
  bool Told = false;
};
// Ends the process if it still runs and closes its handle.
void EndProcess(Process& p);
// Runs a console program to its end, capturing stdout+stderr; returns its exit code (-1 when it
// could not start or did not end within timeoutMs).
int RunAndCapture(const std::string& exe, const std::string& args, std::string* output,
                  int timeoutMs = 120000);

// ---- windows ----
// The first visible top-level window with exactly this caption (of process pid when pid != 0),
// waiting up to timeoutMs; nullptr when none came, at once when process pid has ended.
HWND WaitWindow(const std::string& caption, int timeoutMs = 10000, DWORD pid = 0);
// Waits until the window is gone (destroyed or hidden).
bool WaitGone(HWND window, int timeoutMs = 10000);
std::string WindowText(HWND window);
std::string ItemText(HWND dialog, int id);
// Puts text into an edit control as typing would end up (WM_SETTEXT).
void SetItemText(HWND dialog, int id, const std::string& text);
// Clicks a button the way a mouse click does (BM_CLICK, sent).
void ClickItem(HWND dialog, int id);
// Brings the window forward and presses and releases a key through the input queue (SendInput).
void PressKey(HWND window, WORD virtualKey);
// The text of a message box (its static control), and its button by id (IDOK, IDYES, ...).
std::string MessageBoxText(HWND box);
void AnswerMessageBox(HWND box, int buttonId);
// Waits for a message box with this caption, answers it with buttonId and gives its text.
bool Answer(const std::string& caption, int buttonId, std::string* text = nullptr,
            int timeoutMs = 10000, DWORD pid = 0);
// The window rectangle of a top-level window.
RECT WindowRect(HWND window);

// ---- screen ----
struct Screenshot {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // 0x00RRGGBB, row by row from the top
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};
Screenshot CaptureScreen();
// Captures until isDrawn accepts the picture or timeoutMs has passed, and gives the last
// capture: what a window paints reaches the X server a moment later under Wine, later still on
// a loaded or emulated machine.
template <typename Accept>
Screenshot CaptureWhen(Accept isDrawn, int timeoutMs = 10000) {
  Screenshot shot = CaptureScreen();
  for (int waited = 0; !isDrawn(shot) && waited < timeoutMs; waited += 50) {
    Sleep(50);
    shot = CaptureScreen();
  }
  return shot;
}
// Saves the capture as a 24-bit BMP (the harness turns BMPs into PNGs for people to look at).
bool SaveBmp(const Screenshot& shot, const std::string& path);

// ---- registry ----
// A string value; found is false when the key or value is missing or not REG_SZ/REG_EXPAND_SZ.
std::string RegString(HKEY root, const std::string& key, const std::string& value,
                      bool* found = nullptr);
// view: 0 for the program's own registry view, KEY_WOW64_64KEY or KEY_WOW64_32KEY for another.
bool RegKeyExists(HKEY root, const std::string& key, REGSAM view = 0);
bool RegSetString(HKEY root, const std::string& key, const std::string& value,
                  const std::string& data);
bool RegSetDword(HKEY root, const std::string& key, const std::string& value, DWORD data);
bool RegDeleteTree(HKEY root, const std::string& key);

// ---- shortcut files ----
struct LinkInfo {
  std::string Target;
  std::string WorkingDirectory;
  int ShowCommand = 0;
};
bool ReadShortcut(const std::string& path, LinkInfo* info);

// ---- disks ----
// Packs the product that productFile describes into disks below outDir with the Windows build
// of mksetup, from setupExe. Gives mksetup's output in log.
bool MakeDisksFromProduct(const std::string& outDir, const std::string& setupExe,
                          const std::string& productFile, std::string* log);
// Packs files (main program first) into disks below outDir with the Windows build of mksetup,
// using setupExe as the program to carry the trailer. Gives mksetup's output in log.
bool MakeDisks(const std::string& outDir, const std::string& setupExe,
               const std::string& mainFile, const std::vector<std::string>& files,
               int diskCount, std::string* log);
