// Pelworth.Exe, the main program of Marrowgate: one window that shows the product's name, the
// directory the program was started in, the atlas library it loaded and the state of its atlas.
// Esc or the close box ends it.
#include <windows.h>

#include <string>
#include <vector>

#include "pelcore/pelcore.h"

namespace {

const char WindowClassName[] = "PelworthMain";
const char WindowCaption[] = "Marrowgate";
constexpr int ClientWidth = 560;   // pixels
constexpr int ClientHeight = 196;  // pixels

std::vector<std::string> Lines;  // the text below the title; filled once at start
bool AtlasIntact = false;        // paints the atlas line green or red

// The directory of the running executable without its trailing separator; a path that fills the
// whole buffer is treated as unknown and gives an empty string.
std::string ProgramDirectory() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string full(path, n < MAX_PATH ? n : 0);
  size_t slash = full.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // A directory of that name does not count.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The help book: below the Windows help directory, or beside the program when the installer
// found no help directory.
std::string HelpLine(const std::string& programDir) {
  char windows[MAX_PATH];
  UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  // GetWindowsDirectoryA returns the length copied, or the size needed when the buffer is too
  // small; that case is treated as an empty Windows directory.
  std::string inHelp = std::string(windows, n < MAX_PATH ? n : 0) + "\\Help\\Marrowgt.hlp";
  if (FileExists(inHelp)) return "Help book: " + inHelp;
  std::string beside = programDir + "\\Marrowgt.hlp";
  if (FileExists(beside)) return "Help book: " + beside;
  return "Help book: not installed";
}

// Loads Pelcore.dll from the program's directory and lets it check the ATLAS resource.
void DescribeProduct() {
  char current[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(MAX_PATH, current);
  // A failed call or a directory too long for the buffer shows as (unknown).
  Lines.push_back(std::string("Started in: ") + (n > 0 && n < MAX_PATH ? current : "(unknown)"));

  const std::string programDir = ProgramDirectory();
  const std::string libraryPath = programDir + "\\Pelcore.dll";
  HMODULE library = LoadLibraryA(libraryPath.c_str());
  auto version = library ? reinterpret_cast<PelcoreVersionProc>(
                               reinterpret_cast<void*>(GetProcAddress(library, "PelcoreVersion")))
                         : nullptr;
  auto describe = library ? reinterpret_cast<PelcoreDescribeAtlasProc>(reinterpret_cast<void*>(
                                GetProcAddress(library, "PelcoreDescribeAtlas")))
                          : nullptr;
  // Both exports must resolve; with either missing, the atlas is not checked and AtlasIntact stays
  // false.
  if (version == nullptr || describe == nullptr) {
    Lines.push_back("Library: " + libraryPath + " could not be loaded");
    Lines.push_back("Atlas: not checked");
  } else {
    Lines.push_back(std::string("Library: ") + version() + " from " + libraryPath);
    // The resource is looked up in the executable's own module, with the numeric type 10.
    HRSRC found = FindResourceA(nullptr, "ATLAS", MAKEINTRESOURCEA(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* atlas = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
    char text[160];
    // With no resource, a null pointer and size 0 go to the library, which writes its not-an-atlas
    // text and returns 0.
    AtlasIntact = describe(atlas, found ? SizeofResource(nullptr, found) : 0, text, sizeof text);
    Lines.push_back(text);
  }
  Lines.push_back(HelpLine(programDir));
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH ground = CreateSolidBrush(RGB(236, 232, 220));
  FillRect(dc, &client, ground);
  DeleteObject(ground);
  SetBkMode(dc, TRANSPARENT);

  // A negative height asks for a character height of 28 pixels rather than a cell height.
  HFONT title = CreateFontA(-28, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                            "Arial");
  HFONT body = CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                           "Arial");
  // The original font is kept so it can be selected back before the two fonts are deleted, since a
  // font still selected into the DC should not be deleted.
  HGDIOBJ old = SelectObject(dc, title);
  SetTextColor(dc, RGB(0, 0, 160));
  TextOutA(dc, 20, 14, WindowCaption, lstrlenA(WindowCaption));
  SelectObject(dc, body);
  SetTextColor(dc, RGB(0, 0, 0));
  const char subtitle[] = "The Pelworth Atlas, version 1.0";
  TextOutA(dc, 22, 50, subtitle, lstrlenA(subtitle));
  // The four lines start at y 84, 108, 132 and 156, so the last one ends inside the 196-pixel
  // client area.
  int y = 84;
  for (const std::string& line : Lines) {
    // Every line beginning Atlas:, including Atlas: not checked, takes the atlas colour, which is
    // red whenever AtlasIntact is false.
    bool atlasLine = line.compare(0, 6, "Atlas:") == 0;
    SetTextColor(dc, atlasLine ? (AtlasIntact ? RGB(0, 110, 0) : RGB(190, 0, 0)) : RGB(0, 0, 0));
    TextOutA(dc, 22, y, line.c_str(), static_cast<int>(line.size()));
    y += 24;
  }
  SelectObject(dc, old);
  DeleteObject(title);
  DeleteObject(body);
  EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_KEYDOWN:
      // DestroyWindow leads to WM_DESTROY, whose PostQuitMessage ends the message loop in WinMain.
      if (wParam == VK_ESCAPE) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  // Lines is complete before the window exists, so the first WM_PAINT already draws every line.
  DescribeProduct();

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, "MAINICON");
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = WindowClassName;
  if (!RegisterClassA(&windowClass)) return 1;

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame = {0, 0, ClientWidth, ClientHeight};
  // Turns the wanted 560 by 196 client area into the outer frame size for this style, so the
  // border and caption do not eat into the text area.
  AdjustWindowRect(&frame, style, FALSE);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  HWND window = CreateWindowA(WindowClassName, WindowCaption, style,
                              (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                              (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                              nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, showCommand);
  UpdateWindow(window);

  MSG message;
  // GetMessageA returns 0 on WM_QUIT and -1 on error; both end the loop.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // After WM_QUIT this holds the argument of PostQuitMessage, 0.
  return static_cast<int>(message.wParam);
}
