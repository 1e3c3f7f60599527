// A DLL that the tests put where the shipped programs run from, under the names of DLLs that
// they or the system's own DLLs could load by searching (driver/planted_dlls.h). Loaded, it
// notes where it was loaded from, and into which program, in a marker file in the folder that
// the environment's HV_PLANTED_MARKERS names: "<its path> in <program path>", a line per load.
// It needs nothing but kernel32, which every process has before any DLL of a search; it has
// no C run time (its entry point is DllMain itself) and exports nothing.
#include <windows.h>

namespace {

void Append(char* text, size_t size, const char* more) {
  size_t at = lstrlenA(text);
  while (*more != '\0' && at + 1 < size) text[at++] = *more++;
  text[at] = '\0';
}

// The part of path after its last backslash.
const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* c = path; *c != '\0'; ++c)
    if (*c == '\\' || *c == '/') base = c + 1;
  return base;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  // No initialisers for the buffers: they would call memset, which there is no C run time for.
  char marker[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableA("HV_PLANTED_MARKERS", marker, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return TRUE;
  char dll[MAX_PATH];
  char program[MAX_PATH];
  dll[GetModuleFileNameA(self, dll, MAX_PATH - 1)] = '\0';
  program[GetModuleFileNameA(nullptr, program, MAX_PATH - 1)] = '\0';
  Append(marker, sizeof marker, "\\");
  Append(marker, sizeof marker, BaseName(dll));
  Append(marker, sizeof marker, ".loaded");
  char line[MAX_PATH * 2 + 8];
  line[0] = '\0';
  Append(line, sizeof line, dll);
  Append(line, sizeof line, " in ");
  Append(line, sizeof line, program);
  Append(line, sizeof line, "\r\n");
  const HANDLE file = CreateFileA(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(lstrlenA(line)), &written, nullptr);
    CloseHandle(file);
  }
  return TRUE;
}
