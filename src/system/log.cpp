/*
 * Writes a timestamped log through one file handle. OpenLog creates or empties the file, and
 * LogLine and its helpers append to it. Before OpenLog and after CloseLog, every call writes
 * nothing.
 */
#include "system/log.h"

#include "run/texts.h"
#include "system/files_pure.h"
#include "system/log_pure.h"

namespace {

HANDLE LogFile = INVALID_HANDLE_VALUE;

}  // namespace

bool OpenLog(const std::string& path, DWORD* error) {
  // CREATE_ALWAYS empties a log left by an earlier run. Others may read the file while it is open.
  LogFile = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (LogFile != INVALID_HANDLE_VALUE) return true;
  *error = GetLastError();
  return false;
}

void LogLine(const std::string& text) {
  if (LogFile == INVALID_HANDLE_VALUE) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  const LogClock clock = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  const std::string line = LogLineText(clock, text);
  DWORD written = 0;
  // A failed write is not reported.
  WriteFile(LogFile, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void LogError(const std::string& text, DWORD error) {
  LogLine(text + WindowsErrorText(error));
}

void LogFileWritten(const std::string& path, ProductValue event) {
  if (LogFile == INVALID_HANDLE_VALUE) return;
  // A device answers a search for its name as if it were an empty file, and keeps nothing.
  const std::string name = path.substr(DirectoryPart(path).size());
  if (IsDeviceName(name)) {
    LogLine(Words(PvLogDeviceName, path.c_str()));
    return;
  }
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    LogError(Words(PvLogNotFoundAgain, path.c_str()), GetLastError());
    return;
  }
  FindClose(search);
  // The 64-bit size joins the two halves: high 1 and low 5 give 4294967301 bytes.
  LogLine(FileEventText(event, path,
                        static_cast<uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow));
}

void CloseLog() {
  if (LogFile == INVALID_HANDLE_VALUE) return;
  CloseHandle(LogFile);
  // The handle is reset so later calls see no log and a second CloseLog does nothing.
  LogFile = INVALID_HANDLE_VALUE;
}
