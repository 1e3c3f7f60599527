// The installation log that /LOG="file" asks for: plain text, a line per event with the local
// time. Without an open log every call does nothing, so callers log unconditionally.
#pragma once
#include <windows.h>
#include <string>

#include "run/product_record.h"

// Creates (or empties) the log file at path. False with *error set when it cannot be created.
[[nodiscard]] bool OpenLog(const std::string& path, DWORD* error);
// One line: the time, then text. Written through at once, so that a run that ends abruptly
// leaves every line before its end.
void LogLine(const std::string& text);
// A failure: text followed by " (Windows error N)".
void LogError(const std::string& text, DWORD error);
// A file this run has written (or another event, which names the file): its full path and its
// size as the file system now gives it. A path that names a device (IsDeviceName) is logged as
// nothing written.
void LogFileWritten(const std::string& path, ProductValue event = PvLogFileWritten);
void CloseLog();
