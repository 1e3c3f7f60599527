/*
 * Acts as a user toward the installer and its product. It finds windows of a given process by
 * caption and child text, copies disk folders into the drive folder, and closes the product. It
 * also runs the uninstaller both with its boxes answered and quietly, watching until the
 * uninstaller's temporary copy has left the temporary folder. Window searches pass a small struct
 * through LPARAM to EnumWindows callbacks, and read captions with GetWindowTextA. Every wait
 * polls: every PollMs for short-lived dialogs, every 20 or 100 ms elsewhere, and some stop early
 * once the watched process has ended.
 */
#include "driver/user_helpers.h"

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "driver/sample_helpers.h"
#include "system/uninstall_pure.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int PollMs = 2;  // the work dialogs can be short-lived: look often

std::string TextOf(HWND window) {
  // GetWindowTextA reads another process's caption without a message to it: a busy installer
  // cannot hold the search up.
  char text[256];
  // Captions longer than 255 characters are cut; a failed read or an empty caption gives an empty
  // string.
  int n = GetWindowTextA(window, text, sizeof text);
  return std::string(text, n > 0 ? n : 0);
}

struct TextSearch {
  const std::string* Caption;
  const std::string* Text;
  DWORD Pid;
  HWND Found;
};

// Stops the child enumeration at the first child whose text matches exactly, and notes that
// child's root window, the dialog that holds it.
BOOL CALLBACK MatchChild(HWND child, LPARAM param) {
  auto* search = reinterpret_cast<TextSearch*>(param);
  if (TextOf(child) != *search->Text) return TRUE;
  search->Found = GetAncestor(child, GA_ROOT);
  return FALSE;
}

// Only visible windows of the given process with exactly this caption are searched; returning
// FALSE ends EnumWindows once a child has matched.
BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<TextSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->Pid || !IsWindowVisible(window) || TextOf(window) != *search->Caption)
    return TRUE;
  EnumChildWindows(window, MatchChild, param);
  return search->Found == nullptr;
}

}  // namespace

bool PressUntilGone(HWND window, WORD virtualKey, int waitMs) {
  // Worst case is three times waitMs, 15 s with the default.
  for (int attempt = 0; attempt < 3; ++attempt) {
    PressKey(window, virtualKey);
    if (WaitGone(window, waitMs)) return true;
  }
  return false;
}

bool InsertDisk(const std::string& diskDir, const std::string& driveDir) {
  WIN32_FIND_DATAA found;
  // Only files directly in diskDir are copied; subfolders are skipped.
  HANDLE search = FindFirstFileA((diskDir + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      ok = CopyOneFile(diskDir + "\\" + found.cFileName, driveDir + "\\" + found.cFileName) && ok;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return ok;
}

HWND WaitWindowWithText(const std::string& caption, const std::string& text, int timeoutMs,
                        DWORD pid) {
  const DWORD start = GetTickCount();
  ProcessWatch owner(pid);
  for (;;) {
    TextSearch search = {&caption, &text, pid, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.Found) return search.Found;
    // Unsigned subtraction of GetTickCount values stays right across the counter's wraparound.
    if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return nullptr;
    // Stops waiting when owner reports that the process ended, passing it a description of the
    // awaited window.
    if (owner.Ended('"' + caption + "\" showing \"" + text + '"')) return nullptr;
    Sleep(PollMs);
  }
}

HWND WaitProductWindow(int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 100) {
    // Found by class alone, in any process. With 100 ms steps the wait rounds up: timeoutMs 250
    // sleeps three times, 300 ms.
    HWND window = FindWindowA("PelworthMain", nullptr);
    if (window && IsWindowVisible(window)) return window;
    Sleep(100);
  }
  return nullptr;
}

bool CloseProduct(HWND window, int timeoutMs) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // The handle is taken before WM_CLOSE so the process can still be waited on if it exits at once;
  // without a handle only the window's end is awaited and nothing is ended by force.
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  PostMessageA(window, WM_CLOSE, 0, 0);
  if (process == nullptr) return WaitGone(window, timeoutMs);
  const bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
  if (!ended) {
    // Ended by force after the timeout and given 5 s to go; the result still reports false.
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
  }
  CloseHandle(process);
  return ended;
}

bool UninstallAsUser(int timeoutMs, const std::function<void(HWND box)>& seen) {
  bool found = false;
  const std::string uninstaller = CommandProgramPath(
      RegString(HKEY_LOCAL_MACHINE, UninstallEntry, "UnInstallString", &found));
  if (!found) return false;
  Process run = Launch(uninstaller, "");
  if (run.Handle == nullptr) return false;
  // The question comes from the installed uninstaller, the report from its temporary copy.
  bool answered = true;
  // The second entry, 0, is the temporary copy, whose process id is not known here.
  const DWORD pids[] = {run.Pid, 0};
  for (DWORD pid : pids) {
    HWND box = WaitWindow("Marrowgate", timeoutMs, pid);
    if (box == nullptr) {
      answered = false;
      break;
    }
    if (seen) seen(box);
    answered = PressUntilGone(box, VK_RETURN) && answered;  // Yes, then OK: the defaults
    // After the question, waits for the installed uninstaller itself to exit before looking for
    // the report.
    if (pid) WaitExit(run, timeoutMs);
  }
  EndProcess(run);
  // The uninstaller is ended regardless; success also needs the copy's folder and file gone.
  return WaitUninstallerCopyGone(run.Pid, timeoutMs) && answered;
}

namespace {

BOOL CALLBACK NoteVisible(HWND window, LPARAM list) {
  if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> VisibleWindows() {
  std::vector<HWND> windows;
  EnumWindows(NoteVisible, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The caption of a visible top-level window that is not in before ("" when there is none).
std::string NewWindow(const std::vector<HWND>& before) {
  // The caption is returned in quotes, so even a new window with an empty caption gives a
  // non-empty result and stops the caller's search.
  for (HWND window : VisibleWindows())
    if (std::find(before.begin(), before.end(), window) == before.end())
      return "\"" + TextOf(window) + "\"";
  return std::string();
}

}  // namespace

int UninstallQuietly(int timeoutMs, std::string* windowSeen) {
  windowSeen->clear();
  bool found = false;
  const std::string command =
      RegString(HKEY_LOCAL_MACHINE, UninstallEntry, "QuietUninstallString", &found);
  if (!found) return -1;
  const std::string program = CommandProgramPath(command);
  const size_t closing = command.find('"', command.find('"') + 1);
  const std::string args =
      closing == std::string::npos ? std::string() : command.substr(closing + 1);
  // Taken before the launch, so any visible window that appears afterwards counts, whatever
  // process owns it.
  const std::vector<HWND> before = VisibleWindows();
  Process run = Launch(program, args.empty() ? args : args.substr(args.find_first_not_of(' ')));
  if (run.Handle == nullptr) return -1;
  // Looks for windows until the temporary copy, the last of the uninstaller, is gone.
  DWORD code = 0;
  bool ended = false;
  // Each 20 ms step notes the first new window, checks the uninstaller's exit without waiting, and
  // stops once it has exited and its copy is gone.
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (windowSeen->empty()) *windowSeen = NewWindow(before);
    if (!ended) ended = WaitExit(run, 0, &code);
    if (ended && WaitUninstallerCopyGone(run.Pid, 0)) break;
    Sleep(20);
  }
  // Checked again after the loop so that a timeout with the copy still present gives -1 even when
  // the uninstaller itself exited.
  const bool copyGone = WaitUninstallerCopyGone(run.Pid, 0);
  EndProcess(run);
  return ended && copyGone ? static_cast<int>(code) : -1;
}

std::string TempFolder() {
  char temp[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, temp);
  // n counts without the terminator; a failure (0) or a path too long for the buffer gives an
  // empty string.
  return std::string(temp, n < MAX_PATH ? n : 0);
}

bool WaitUninstallerCopyGone(DWORD pid, int timeoutMs, const std::string& notItsOwn) {
  const std::string temp = TempFolder();
  // A folder of the copy's names, or the file that leaves one at the copy's end (its name with
  // ".Exe").
  const auto there = [&] {
    // Each attempt number gives another candidate folder name for this pid; any one present, as a
    // folder or as its .Exe file, means the copy is not gone yet.
    for (int attempt = 0; attempt < UninstallerCopyFolderTries; ++attempt) {
      const std::string folder = UninstallerCopyFolder(temp, pid, attempt);
      // lstrcmpiA compares without case; notItsOwn excuses only the folder, never a file with
      // ".Exe" beside it.
      if (lstrcmpiA(folder.c_str(), notItsOwn.c_str()) != 0 && PathIsDir(folder)) return true;
      if (PathIsFile(folder + ".Exe")) return true;
    }
    return false;
  };
  // Polls every 100 ms; with timeoutMs 0 it never sleeps and only checks.
  for (int waited = 0; there() && waited < timeoutMs; waited += 100) Sleep(100);
  return !there();
}

namespace {

struct CaptionWatch {
  DWORD Pid;
  std::vector<std::string>* Seen;
};

BOOL CALLBACK NoteCaption(HWND window, LPARAM param) {
  auto* watch = reinterpret_cast<CaptionWatch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != watch->Pid || !IsWindowVisible(window)) return TRUE;
  const std::string caption = TextOf(window);
  // Captions are kept by text, so two windows with one caption count once, in the order first
  // seen.
  if (std::find(watch->Seen->begin(), watch->Seen->end(), caption) == watch->Seen->end())
    watch->Seen->push_back(caption);
  return TRUE;
}

}  // namespace

std::vector<std::string> CaptionsUntilExit(Process& p, int timeoutMs, DWORD* exitCode,
                                           bool* ended) {
  std::vector<std::string> seen;
  CaptionWatch watch = {p.Pid, &seen};
  *ended = false;
  // Windows are listed before each exit check, so a window still visible on the last pass is
  // caught.
  for (int waited = 0; !*ended && waited < timeoutMs; waited += PollMs) {
    EnumWindows(NoteCaption, reinterpret_cast<LPARAM>(&watch));
    *ended = WaitExit(p, 0, exitCode);
    if (!*ended) Sleep(PollMs);
  }
  return seen;
}

// Gives the box's text and answers it by its button, waiting for it to go.
std::string ReadAndAnswer(HWND box, int buttonId) {
  // The placeholder then appears in the caller's check of the text.
  if (box == nullptr) return "<no message box>";
  const std::string text = MessageBoxText(box);
  AnswerMessageBox(box, buttonId);
  // EXPECT rather than ASSERT: the failure is recorded but the text is still returned.
  EXPECT_TRUE(WaitGone(box)) << "\"" << text << "\" stayed";
  return text;
}
