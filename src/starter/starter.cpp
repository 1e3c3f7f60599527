// Starter.exe: the main program that `mksetup init` puts into a new product, until the vendor
// puts in their own; the second sample product installs it too, under its own name. It says
// that it was installed, and where, in a message box captioned with its own name.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  // The caption: the file's name without its folder and extension ("Starter").
  char caption[MAX_PATH];
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c)
    if (*c == '\\' || *c == '/') name = c + 1;
  lstrcpynA(caption, name, MAX_PATH);
  for (char* c = caption + lstrlenA(caption); c > caption; --c) {
    if (c[-1] == '.') {
      c[-1] = '\0';
      break;
    }
  }
  char text[MAX_PATH + 128];
  wsprintfA(text, "This program was installed as\r\n%s\r\n\r\nThe product file's MainProgram= "
                  "names the program to put in its place.", path);
  MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
  return 0;
}
