// setup.exe: the installer's entry point. It reads no command line; it finds its volumes and
// its file table through its own program file.
#include <windows.h>

#include "setup/sequence.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RunSetupSequence();
  return 0;
}
