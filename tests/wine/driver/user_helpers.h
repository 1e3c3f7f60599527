// What a user of setup.exe does beyond one click or one key: press a key until the window
// answers, change the disk in the drive, tell the two work dialogs apart by their labels, and
// meet the started product. Shared by the acceptance tests, the road bench and the demo.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/driver.h"

// Presses the key in the window (a real key press) until the window is gone: up to three
// presses, each waited for up to waitMs. False when the window is still there.
bool PressUntilGone(HWND window, WORD virtualKey, int waitMs = 5000);

// "Changes the disk": copies every file of diskDir into driveDir, the folder the installer
// runs from. False when a file could not be copied.
bool InsertDisk(const std::string& diskDir, const std::string& driveDir);

// A visible top-level window of process pid with this caption that holds a child window with
// this text (the copy and the unpack dialog share their caption; their labels differ). Polls
// every few milliseconds; nullptr after timeoutMs.
HWND WaitWindowWithText(const std::string& caption, const std::string& text, int timeoutMs,
                        DWORD pid);
// The labels that tell the two work dialogs apart.
constexpr char CopyLabel[] = "Installing the Marrowgate files.";
constexpr char UnpackLabel[] = "Uncompressing the Marrowgate files.";

// The product's main window (class "PelworthMain"), once it shows; nullptr after timeoutMs.
HWND WaitProductWindow(int timeoutMs);
// Closes the product's window with WM_CLOSE and waits for its process to end. When it does not
// end within timeoutMs it is ended through its handle. True when it ended by itself.
bool CloseProduct(HWND window, int timeoutMs);

// Runs the uninstaller that the product's uninstall entry names, as "Add/Remove Programs"
// would, answers its question with Yes and its report with OK, and waits until its temporary
// copy is gone. seen, when given, is called with each of the two boxes before it is answered.
// False when the entry, a box or the end did not come within timeoutMs each.
bool UninstallAsUser(int timeoutMs, const std::function<void(HWND box)>& seen = nullptr);
// Runs the uninstall entry's QuietUninstallString as a deployment tool would, and waits for the
// uninstaller and its temporary copy to end. Gives the first process's exit code (-1 when the
// entry, the start or the end did not come within timeoutMs) and, in windowSeen, the caption of
// the first visible top-level window that appeared meanwhile ("" when none).
int UninstallQuietly(int timeoutMs, std::string* windowSeen);
// The uninstaller started as process pid runs its work from a temporary copy of itself in a
// folder of its own below the temporary folder (UninstallerCopyFolder); at its end the copy's
// file leaves the folder (as the folder's name with ".Exe") and both go: waits for that. False
// when such a folder or file is still there after timeoutMs; notItsOwn, a folder of that name
// that the test made itself, is not counted.
bool WaitUninstallerCopyGone(DWORD pid, int timeoutMs, const std::string& notItsOwn = "");
// The temporary folder as GetTempPathA gives it, with its trailing backslash.
std::string TempFolder();

// Watches process p until it ends (up to timeoutMs): gives the captions of the visible top-level
// windows of it that showed meanwhile, each once, in the order first seen; *exitCode is its exit
// code, *ended whether it ended in time.
std::vector<std::string> CaptionsUntilExit(Process& p, int timeoutMs, DWORD* exitCode,
                                           bool* ended);

// Gives the box's text (a placeholder when box is nullptr) and answers it by its button,
// failing the test when the box stays.
std::string ReadAndAnswer(HWND box, int buttonId);
