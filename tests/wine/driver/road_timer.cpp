/*
 * Times a full unattended installation. setup.exe is launched, and each dialog is found by exact
 * caption within its process, answered at once and watched until it goes, with the times printed
 * on standard output. All times come from the performance counter, relative to Start, which
 * TimeRoad sets before the launch. Each stage waits up to ten minutes. The first expected window
 * that never shows ends the run: the output so far is flushed and setup.exe is ended.
 */
#include "driver/road_timer.h"

#include <cstdio>

#include "driver/driver.h"
#include "driver/stage_helpers.h"
#include "driver/user_helpers.h"

namespace {

constexpr int StageTimeoutMs = 600000;  // a slow machine decoding a large product

// Read by Seconds; set once per TimeRoad, before setup.exe starts.
LARGE_INTEGER Start;

// Elapsed ticks divided by ticks per second: 30,000,000 ticks on a 10,000,000 Hz counter give
// 3.000 s.
double Seconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - Start.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// Waits (polling every millisecond) until the window is gone; the time it went.
double GoneAt(HWND window) {
  while (IsWindow(window) && IsWindowVisible(window)) Sleep(1);
  return Seconds();
}

void Report(const char* stage, double appeared, double gone) {
  std::printf("stage %s %.3f %.3f\n", stage, appeared, gone);
}

// A question dialog: noted when it shows, answered with OK at once, noted when it has gone.
bool PassDialog(const char* stage, const std::string& caption, DWORD pid) {
  HWND dialog = WaitWindowNow(caption, pid, StageTimeoutMs);
  if (dialog == nullptr) return false;
  const double appeared = Seconds();
  ClickItem(dialog, IDOK);
  Report(stage, appeared, GoneAt(dialog));
  return true;
}

}  // namespace

int TimeRoad(const std::string& driveDir, const std::string& disksDir,
             const std::string& destDir) {
  QueryPerformanceCounter(&Start);
  Process setup = Launch(driveDir + "\\setup.exe", "", driveDir);
  if (setup.Handle == nullptr) return 1;
  const DWORD pid = setup.Pid;
  bool ok = false;
  // A loop run once, so that any missing window breaks out to the shared flush and EndProcess
  // below.
  do {
    HWND destination = WaitWindowNow("Destination Directory", pid, StageTimeoutMs);
    if (destination == nullptr) break;
    const double shown = Seconds();
    SetItemText(destination, 104, destDir);
    ClickItem(destination, IDOK);
    Report("destination", shown, GoneAt(destination));
    if (!PassDialog("licence", "License Agreement", pid)) break;

    HWND copy = WaitWindowWithText("Please Stand By...", CopyLabel, StageTimeoutMs, pid);
    if (copy == nullptr) break;
    const double copyShown = Seconds();
    // At most the prompts for disks 2 and 3. A missing prompt leaves only this loop, and the copy
    // is still timed.
    for (int disk = 2; disk <= 3; ++disk) {
      HWND prompt = WaitWindowNow("Marrowgate", pid, StageTimeoutMs);
      if (prompt == nullptr) break;
      // The disk is put in place before OK, so that the installer's retry finds it.
      InsertDisk(disksDir + "\\disk" + std::to_string(disk), driveDir);
      AnswerMessageBox(prompt, IDOK);
      WaitGone(prompt, StageTimeoutMs);
    }
    Report("copy", copyShown, GoneAt(copy));
    HWND unpack = WaitWindowWithText("Please Stand By...", UnpackLabel, StageTimeoutMs, pid);
    if (unpack == nullptr) break;
    const double unpackShown = Seconds();
    Report("unpack", unpackShown, GoneAt(unpack));
    if (!PassDialog("group", "Program Group", pid)) break;

    HWND question = WaitWindowNow("Marrowgate", pid, StageTimeoutMs);
    if (question == nullptr) break;
    std::printf("final_question %.3f\n", Seconds());
    AnswerMessageBox(question, IDNO);
    // Success needs setup.exe to end after No. If the question was reached but the process does
    // not exit, the result is still 1.
    ok = WaitExit(setup, StageTimeoutMs);
  } while (false);
  std::fflush(stdout);
  // Reached on every path, so setup.exe is ended whether or not it exited by itself.
  EndProcess(setup);
  return ok ? 0 : 1;
}
