// The installation log's line format: pure, no file system access.
#pragma once
#include <cstdint>
#include <string>

#include "run/product_record.h"

// A moment as the log shows it, from the fields of a SYSTEMTIME.
struct LogClock {
  uint16_t Year, Month, Day, Hour, Minute, Second;
};

// "2026-12-12 22:10:45  text\r\n": the local time, two blanks, the text, CRLF. Each run of line
// breaks inside text (a message box's text has them) becomes one blank: one event, one line.
std::string LogLineText(const LogClock& clock, const std::string& text);

// A file and its size after what happened to it: "File written: C:\APPS\MG\Pelworth.Exe
// (1134000 bytes)" for event PvLogFileWritten, whose %1 is the path and %2 the bytes.
std::string FileEventText(ProductValue event, const std::string& path, uint64_t bytes);

// "Registry value written: HKEY_LOCAL_MACHINE\...\Marrowgate, DisplayName = Marrowgate": the
// key, the value's name and its data as text.
std::string RegistryValueText(const std::string& key, const std::string& name,
                              const std::string& data);

// " (Windows error 112)": appended to a line that reports a system failure.
std::string WindowsErrorText(uint32_t error);
