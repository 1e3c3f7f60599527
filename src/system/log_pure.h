// The installation log's line format: pure, no file system access.
#pragma once
#include <cstdint>
#include <string>

// A moment as the log shows it, from the fields of a SYSTEMTIME.
struct LogClock {
  uint16_t Year, Month, Day, Hour, Minute, Second;
};

// "2026-12-12 22:10:45  text\r\n": the local time, two blanks, the text, CRLF.
std::string LogLineText(const LogClock& clock, const std::string& text);

// " (Windows error 112)": appended to a line that reports a system failure.
std::string WindowsErrorText(uint32_t error);
