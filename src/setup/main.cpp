// setup.exe: the installer's entry point. Without arguments it shows and does what it always
// has; the switches of a deployment tool (setup/switches_pure.h) make it run unattended. It
// finds its volumes and its file table through its own program file. It ends with the run's
// exit code (setup/exit_code_pure.h), which deployment tools read; the user sees nothing of it.
#include <windows.h>

#include "runtime/runtime.h"
#include "setup/sequence.h"
#include "setup/switches_pure.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return RunSetupSequence(ParseSwitches(ArgumentCount(), ArgumentAt));
}
