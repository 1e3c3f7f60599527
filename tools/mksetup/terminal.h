// What mksetup says: lines on stdout, errors and warnings on stderr, and a progress line while
// stderr is a terminal.
#pragma once
#include <cstdint>
#include <string>

void PrintLine(const std::string& text);     // text and a newline on stdout
void PrintError(const std::string& text);    // "mksetup: error: text"
void PrintWarning(const std::string& text);  // "mksetup: warning: text"

// Progress on stderr, shown only when stderr is a terminal; a line redrawn when the whole
// percentage changes, cleared by EndProgress.
void ShowProgress(const char* what, uint64_t done, uint64_t total);
void EndProgress();
