#include "runtime/runtime.h"

#include "runtime/arguments_pure.h"

#include <windows.h>

#include <cstddef>
#include <new>

// The program's own start, in place of the C run time's.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show);

extern "C" {

// Set up by the linker around the .ctors sections: -1, the constructors, 0.
extern void (*__CTOR_LIST__[])();

// Static objects are never destroyed: the process ends with ExitProcess, and the system takes
// back their memory.
int atexit(void (*)()) { return 0; }

// The command line after the program's name (quoted or not) and the blanks behind it, as the
// C run time hands it to WinMain.
static LPSTR ArgumentsOf(LPSTR line) {
  bool quoted = false;
  while (*line != '\0' && (quoted || (*line != ' ' && *line != '\t'))) {
    if (*line == '"') quoted = !quoted;
    ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}

// Narrows where a DLL loaded by name is looked for, before anything can load one on demand
// (COM, the shell, a message box's theme): these programs run elevated from folders that
// users can write (Downloads, a floppy's copy, an installation folder), and a DLL put there
// beside them must not be loaded. With SetDefaultDllDirectories (Windows 8 on, Vista and 7
// updated) only the system folder is searched; with only SetDllDirectoryA (XP SP1 on) the
// current folder is taken out of the search. Both are looked up here, so that the programs
// still start where neither exists (Windows 95). The DLLs that the image imports, and theirs,
// are loaded before this runs: kernel32, user32, gdi32, advapi32 and ole32 are KnownDLLs, which
// Windows NT takes from the system folder only.
static void NarrowDllSearch() {
  typedef BOOL(WINAPI * DefaultDirectoriesProc)(DWORD);
  typedef BOOL(WINAPI * DllDirectoryProc)(const char*);
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return;
  const FARPROC defaults = GetProcAddress(kernel, "SetDefaultDllDirectories");
  if (defaults != nullptr && reinterpret_cast<DefaultDirectoriesProc>(
                                 reinterpret_cast<void*>(defaults))(LOAD_LIBRARY_SEARCH_SYSTEM32))
    return;
  const FARPROC directory = GetProcAddress(kernel, "SetDllDirectoryA");
  if (directory != nullptr)
    reinterpret_cast<DllDirectoryProc>(reinterpret_cast<void*>(directory))("");
}

// The entry point of the image. The system enters with a 4-byte aligned stack.
__attribute__((force_align_arg_pointer)) void HvEntry() {
  NarrowDllSearch();
  size_t count = 0;
  while (__CTOR_LIST__[count + 1] != nullptr) ++count;
  while (count > 0) __CTOR_LIST__[count--]();  // last first, as the C run time does
  STARTUPINFOA startup;
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow
                                                                   : SW_SHOWDEFAULT;
  ExitProcess(static_cast<UINT>(
      WinMain(GetModuleHandleA(nullptr), nullptr, ArgumentsOf(GetCommandLineA()), show)));
}

}  // extern "C"

namespace {

char** Arguments = nullptr;  // split on first use; lives as long as the process
int ArgumentTotal = 0;

void SplitArguments() {
  const char* line = GetCommandLineA();
  const size_t length = strlen(line);
  // Each argument is no longer than its text, plus its zero; at most length / 2 + 1 of them.
  const size_t most = length / 2 + 2;
  Arguments = static_cast<char**>(operator new(most * sizeof(char*) + length + most));
  char* text = reinterpret_cast<char*>(Arguments + most);
  while (ArgumentTotal + 1 < static_cast<int>(most)) {
    char* start = text;
    if (!NextArgument(&line, &text)) break;
    Arguments[ArgumentTotal++] = start;
  }
}

}  // namespace

int ArgumentCount() {
  if (Arguments == nullptr) SplitArguments();
  return ArgumentTotal;
}

const char* ArgumentAt(int index) {
  if (Arguments == nullptr) SplitArguments();
  return Arguments[index];
}

extern "C" {

// What the compiler and the string library call. Plain loops: these programs move kilobytes.
void* memcpy(void* to, const void* from, size_t n) {
  unsigned char* d = static_cast<unsigned char*>(to);
  const unsigned char* s = static_cast<const unsigned char*>(from);
  while (n-- > 0) *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, size_t n) {
  unsigned char* d = static_cast<unsigned char*>(to);
  const unsigned char* s = static_cast<const unsigned char*>(from);
  if (d < s) {
    while (n-- > 0) *d++ = *s++;
  } else {
    while (n-- > 0) d[n] = s[n];
  }
  return to;
}

void* memset(void* to, int value, size_t n) {
  unsigned char* d = static_cast<unsigned char*>(to);
  while (n-- > 0) *d++ = static_cast<unsigned char>(value);
  return to;
}

int memcmp(const void* a, const void* b, size_t n) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (; n > 0; --n, ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  return 0;
}

void* memchr(const void* from, int value, size_t n) {
  const unsigned char* s = static_cast<const unsigned char*>(from);
  for (; n > 0; --n, ++s) {
    if (*s == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(s);
  }
  return nullptr;
}

size_t strlen(const char* text) {
  const char* end = text;
  while (*end != '\0') ++end;
  return static_cast<size_t>(end - text);
}

// Rounds half away from zero, like the C library's.
long lround(double x) {
  return x < 0 ? -static_cast<long>(-x + 0.5) : static_cast<long>(x + 0.5);
}

}  // extern "C"

const std::nothrow_t std::nothrow{};

// Memory from the process heap. Failure ends in OutOfMemory, except for the nothrow forms,
// which give nullptr to a caller that checks.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return HeapAlloc(GetProcessHeap(), 0, size != 0 ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t& nothrow) noexcept {
  return operator new(size, nothrow);
}

void* operator new(size_t size) {
  void* block = operator new(size, std::nothrow);
  if (block == nullptr) OutOfMemory();
  return block;
}

void* operator new[](size_t size) { return operator new(size); }

void operator delete(void* block) noexcept {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, size_t) noexcept { operator delete(block); }
void operator delete[](void* block, size_t) noexcept { operator delete(block); }

// The helpers that the library's inline code calls where it would throw.
namespace std {

void __throw_bad_alloc() { OutOfMemory(); }
void __throw_bad_array_new_length() { OutOfMemory(); }
void __throw_length_error(const char*) { OutOfMemory(); }
void __throw_logic_error(const char* what) { LibraryFault(what); }
void __throw_out_of_range(const char* what) { LibraryFault(what); }
void __throw_invalid_argument(const char* what) { LibraryFault(what); }
void __throw_out_of_range_fmt(const char* what, ...) { LibraryFault(what); }

}  // namespace std
