// setup.exe: the installer's entry point. It reads no command line; it finds its volumes and
// its file table through its own program file. It ends with the run's exit code
// (setup/exit_code_pure.h), which deployment tools read; the user sees nothing of it.
#include <windows.h>

#include "setup/sequence.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return RunSetupSequence();
}
