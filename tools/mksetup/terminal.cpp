// Messages and the progress line.
#include "terminal.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

int ShownPercent = -1;  // last percentage drawn; -1 when no progress line is on screen

}  // namespace

void PrintLine(const std::string& text) {
  // A progress line on stderr is cleared first, so the text does not start in the middle of it.
  EndProgress();
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
}

void PrintError(const std::string& text) {
  EndProgress();
  std::fprintf(stderr, "mksetup: error: %s\n", text.c_str());
}

void PrintWarning(const std::string& text) {
  EndProgress();
  std::fprintf(stderr, "mksetup: warning: %s\n", text.c_str());
}

void ShowProgress(const char* what, uint64_t done, uint64_t total) {
  // Checked once, on the first call, and kept.
  static const bool terminal = StderrIsTerminal();
  if (!terminal || total == 0) return;
  // This truncates: 1 of 3 gives 33, and only done == total gives 100.
  int percent = static_cast<int>(done * 100 / total);
  if (percent == ShownPercent) return;
  ShownPercent = percent;
  // The leading carriage return draws over the previous percentage on the same line.
  std::fprintf(stderr, "\r%s %3d%%", what, percent);
  std::fflush(stderr);
}

void EndProgress() {
  if (ShownPercent < 0) return;
  ShownPercent = -1;
  // Forty spaces blank the line, and the second carriage return leaves the cursor at its start.
  std::fprintf(stderr, "\r%40s\r", "");
  std::fflush(stderr);
}
