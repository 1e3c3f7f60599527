// demo_drive.exe: plays the user of `make demo` on a virtual screen. Starts setup.exe from the
// demo's "drive" folder, answers every dialog with the keys a user would press, changes the
// disks by copying the next disk's files into the drive folder before answering the prompt,
// saves a screenshot of every stage, checks the installation from outside, starts the product,
// stops it, and removes it again with its uninstaller.
//
//   demo_drive.exe DRIVE_DIR DISKS_DIR PRODUCT_DIR SHOTS_DIR     (Unix paths, seen through Z:)
//
// Prints one line per step; exit code 0 when every check passed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/sample_helpers.h"
#include "driver/user_helpers.h"
#include "system/files_pure.h"
#include "system/uninstall_pure.h"

namespace {

constexpr int DialogTimeoutMs = 60000;
constexpr int UnpackTimeoutMs = 900000;  // decoding a few MB under Wine, with the screen alive
constexpr int SettleMs = 700;            // lets a new window paint before it is photographed

std::string Drive, Disks, Product, Shots;
int Failures = 0;

void Say(const std::string& text) {
  static const DWORD start = GetTickCount();
  std::printf("demo: %6.1f s  %s\n", (GetTickCount() - start) / 1000.0, text.c_str());
  std::fflush(stdout);
}

void Check(bool ok, const std::string& what) {
  if (!ok) ++Failures;
  Say(std::string(ok ? "ok      " : "FAILED  ") + what);
}

void Shot(const std::string& name, int settleMs = SettleMs) {
  Sleep(settleMs);
  SaveBmp(CaptureScreen(), Shots + "\\" + name + ".bmp");
  Say("screenshot " + name);
}

// Photographs a work dialog while it is up: keeps the last picture taken before it closed, so
// the meter shows how far the work came. With a box given, only once that box has gone (for a
// copy that goes on the moment a disk prompt is answered); should it stay up for 3 s, the key
// that answers it did not reach it, and the caller answers it again.
void ShotWhileUp(HWND window, const std::string& name, HWND box = nullptr) {
  Screenshot last;
  const DWORD start = GetTickCount();
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (box != nullptr && IsWindow(box) && IsWindowVisible(box)) {
      if (GetTickCount() - start > 3000) break;
      Sleep(1);
      continue;
    }
    Screenshot shot = CaptureScreen();
    if (!IsWindow(window) || !IsWindowVisible(window)) break;
    last = shot;
    Sleep(20);
  }
  if (last.Width == 0) {
    Say("screenshot " + name +
        " not taken: the window closed before one capture of the screen was done");
    return;
  }
  SaveBmp(last, Shots + "\\" + name + ".bmp");
  Say("screenshot " + name);
}

HWND Expect(const std::string& caption, int timeoutMs, DWORD pid) {
  HWND window = WaitWindow(caption, timeoutMs, pid);
  if (window == nullptr) {
    Check(false, "the window \"" + caption + "\" came");
    return nullptr;
  }
  return window;
}

// Presses Enter in the window and waits until it has gone. Should the key not reach it (the
// window did not come to the foreground), presses again, and at last clicks the default button.
bool Enter(HWND window, int defaultButton) {
  if (PressUntilGone(window, VK_RETURN)) return true;
  Say("Enter did not reach \"" + WindowText(window) + "\"; clicking its default button");
  ClickItem(window, defaultButton);
  return WaitGone(window, DialogTimeoutMs);
}

// A "disk change": the next disk's files are copied into the drive folder.
void InsertDiskNumber(int disk) {
  if (InsertDisk(Disks + "\\disk" + std::to_string(disk), Drive))
    Say("disk " + std::to_string(disk) + " inserted (its files copied into the drive folder)");
  else
    Check(false, "disk " + std::to_string(disk) + " copied into the drive folder");
}

// Whether the installed file is the product's, named name: the same bytes, but for the
// uninstaller, whose resources and record pack writes anew (InstalledAsPacked).
bool InstalledAsBuilt(const std::string& name, const std::string& installed,
                      const std::string& built) {
  std::string x, y;
  return ReadBytes(installed, &x) && ReadBytes(built, &y) && InstalledAsPacked(name, x, y);
}

// Removes an earlier demo's installation first, so that this run starts from a clean prefix.
void RemoveEarlierInstallation() {
  bool found = false;
  std::string uninstaller = CommandProgramPath(
      RegString(HKEY_LOCAL_MACHINE, UninstallEntry, "UnInstallString", &found));
  if (!found || !PathIsFile(uninstaller)) return;
  Say("removing the installation of an earlier run: " + uninstaller + " /SILENT");
  Process earlier = Launch(uninstaller, "/SILENT");
  WaitExit(earlier, DialogTimeoutMs);
  EndProcess(earlier);
  const std::string dir = uninstaller.substr(0, uninstaller.find_last_of('\\'));
  for (int waited = 0; PathIsDir(dir) && waited < 20000; waited += 200) Sleep(200);
}

// Runs setup.exe through its whole road; gives the destination the user accepted.
std::string Install() {
  Process setup = Launch(Drive + "\\setup.exe", "", Drive);
  if (setup.Handle == nullptr) {
    Check(false, "setup.exe started");
    return std::string();
  }
  std::string destination;
  if (HWND main = Expect("Destination Directory", DialogTimeoutMs, setup.Pid)) {
    destination = ItemText(main, 104);
    Shot("01-destination");
    Say("destination proposed: " + destination + " (accepted with Enter)");
    Enter(main, IDOK);
  }
  if (HWND licence = Expect("License Agreement", DialogTimeoutMs, setup.Pid)) {
    Shot("02-licence");
    Enter(licence, IDOK);  // "I Agree" is the default button
  }
  // The work stages are quick: photographed as soon as they are up, with their meter moving.
  HWND copy = Expect("Please Stand By...", DialogTimeoutMs, setup.Pid);
  if (copy) Shot("03-copy-disk1", 0);
  for (int disk = 2; disk <= 3; ++disk) {
    HWND prompt = Expect("Marrowgate", DialogTimeoutMs, setup.Pid);
    if (prompt == nullptr) break;
    Say("the installer asks: " + MessageBoxText(prompt));
    Shot("0" + std::to_string(2 + disk) + "-disk" + std::to_string(disk) + "-prompt");
    InsertDiskNumber(disk);
    if (disk == 3 && copy) {
      // The last disk is copied in a moment: photographed from the key press on.
      PressKey(prompt, VK_RETURN);
      ShotWhileUp(copy, "06-copy-disk3", prompt);
      if (IsWindow(prompt) && IsWindowVisible(prompt)) Enter(prompt, IDOK);
    } else {
      Enter(prompt, IDOK);
    }
  }
  // The unpack stage has the copy stage's caption; its label tells them apart.
  if (HWND unpack = WaitWindowWithText("Please Stand By...", UnpackLabel, DialogTimeoutMs,
                                       setup.Pid))
    ShotWhileUp(unpack, "07-unpack");
  if (HWND group = Expect("Program Group", UnpackTimeoutMs, setup.Pid)) {
    Shot("08-group");
    Say("program group: " + ItemText(group, 102) + " (accepted with Enter)");
    Enter(group, IDOK);
  }
  if (HWND question = Expect("Marrowgate", DialogTimeoutMs, setup.Pid)) {
    Say("the installer asks: " + MessageBoxText(question));
    Shot("09-final-question");
    Enter(question, IDYES);  // Yes is the default button
  }
  DWORD code = 0;
  Check(WaitExit(setup, DialogTimeoutMs, &code), "setup.exe ended");
  EndProcess(setup);
  return destination;
}

void CheckInstallation(const std::string& dir) {
  const std::string help = WindowsDirectory() + "\\Help";
  Say("the product went to " + dir + " (help book to " + help + ")");
  for (const std::string& name : SampleProductFiles()) {
    std::string installed = JoinPath(IsHelpBook(name) ? help : dir, name);
    Check(InstalledAsBuilt(name, installed, Product + "\\" + name),
          installed + " is the product's " + name + " as packed");
  }
  LinkInfo link;
  const std::string linkPath = ProgramsFolder() + "\\Marrowgate.LNK";
  const bool linkRead = ReadShortcut(linkPath, &link);
  Check(linkRead && lstrcmpiA(link.Target.c_str(), (dir + "\\Pelworth.Exe").c_str()) == 0,
        "shortcut " + linkPath + " -> " + link.Target);
  Check(RegString(HKEY_LOCAL_MACHINE, UninstallEntry, "UnInstallString") ==
            "\"" + dir + "\\UnInstal.Exe\"",
        "uninstall entry names \"" + dir + "\\UnInstal.Exe\"");
}

void StopProduct(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  Say("stopping the product (pid " + std::to_string(pid) + ") by closing its window");
  Check(CloseProduct(window, DialogTimeoutMs), "the product stopped");
}

// Runs the uninstaller as "Add/Remove Programs" would, answers Yes, reads its report.
void Uninstall(const std::string& dir) {
  int boxes = 0;
  const bool done = UninstallAsUser(DialogTimeoutMs, [&](HWND box) {
    const bool question = boxes++ == 0;
    Say(std::string(question ? "the uninstaller asks: " : "the uninstaller says: ") +
        MessageBoxText(box));
    Shot(question ? "11-uninstall-question" : "12-uninstall-report");
  });
  Check(done, "the uninstaller asked, reported and ended");
  for (int waited = 0; PathIsDir(dir) && waited < 20000; waited += 200) Sleep(200);
  Check(!PathIsDir(dir), dir + " is gone");
  for (const std::string& name : SampleProductFiles()) {
    if (IsHelpBook(name))
      Check(!PathIsFile(WindowsDirectory() + "\\Help\\" + name), "the help book is gone");
  }
  Check(!PathIsFile(ProgramsFolder() + "\\Marrowgate.LNK"), "the shortcut is gone");
  Check(!RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry), "the uninstall entry is gone");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: demo_drive DRIVE_DIR DISKS_DIR PRODUCT_DIR SHOTS_DIR\n");
    return 2;
  }
  Drive = WinePath(argv[1]);
  Disks = WinePath(argv[2]);
  Product = WinePath(argv[3]);
  Shots = WinePath(argv[4]);

  RemoveEarlierInstallation();
  const std::string destination = Install();
  if (!destination.empty()) {
    // The destination as typed may end in a backslash; the files lie below it either way.
    std::string dir = destination;
    while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    CheckInstallation(dir);
    HWND product = WaitProductWindow(DialogTimeoutMs);
    Check(product != nullptr, "the product's window is on the screen");
    if (product) {
      Shot("10-product");
      StopProduct(product);
    }
    Uninstall(dir);
  }
  Say(Failures == 0 ? "every check passed" : std::to_string(Failures) + " check(s) failed");
  return Failures == 0 ? 0 : 1;
}
