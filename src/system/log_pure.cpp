/*
 * Builds the text of each log line without touching the file system. LogLineText puts a
 * zero-padded local date and time in front of the text and folds line breaks into blanks. The
 * other three fill product texts through Words: a path with its byte count, a registry key with
 * its value name and data, or a Windows error code in decimal.
 */
#include "system/log_pure.h"

#include "run/texts.h"

namespace {

// value in digits decimal digits, zeros in front.
void AppendDigits(std::string* out, unsigned value, int digits) {
  char text[8];
  // Digits are filled from the last place leftwards, so 7 in 2 places gives "07". A value longer
  // than digits keeps only its lowest digits: 12345 in 4 places gives "2345".
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out->append(text, static_cast<size_t>(digits));
}

}  // namespace

std::string LogLineText(const LogClock& clock, const std::string& text) {
  std::string line;
  // Twenty-three is the 19 characters of the date and time, plus the two blanks and the CR LF.
  line.reserve(text.size() + 23);
  AppendDigits(&line, clock.Year, 4);
  line += '-';
  AppendDigits(&line, clock.Month, 2);
  line += '-';
  AppendDigits(&line, clock.Day, 2);
  line += ' ';
  AppendDigits(&line, clock.Hour, 2);
  line += ':';
  AppendDigits(&line, clock.Minute, 2);
  line += ':';
  AppendDigits(&line, clock.Second, 2);
  line += "  ";
  // inBreak remembers whether the previous character was a break, so "a\r\nb" gives "a b": the
  // '\r' adds one blank and the '\n' adds nothing.
  bool inBreak = false;
  for (char c : text) {
    const bool lineBreak = c == '\r' || c == '\n';
    if (!lineBreak) line += c;
    else if (!inBreak) line += ' ';
    inBreak = lineBreak;
  }
  line += "\r\n";
  return line;
}

std::string FileEventText(ProductValue event, const std::string& path, uint64_t bytes) {
  return Words(event, path.c_str(), Decimal(static_cast<int64_t>(bytes)).Digits);
}

std::string RegistryValueText(const std::string& key, const std::string& name,
                              const std::string& data) {
  return Words(PvLogRegistryValue, key.c_str(), name.c_str(), data.c_str());
}

std::string WindowsErrorText(uint32_t error) {
  return Words(PvLogWindowsError, Decimal(error).Digits);
}
