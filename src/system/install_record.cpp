#include "system/install_record.h"

#include <string>
#include <vector>

#include "run/profile.h"
#include "run/state.h"
#include "run/texts.h"
#include "system/files.h"
#include "system/files_pure.h"
#include "system/install_record_pure.h"
#include "system/log.h"
#include "system/registry.h"
#include "system/sha256_pure.h"

namespace {

std::string Notes;      // the record's lines for what this run wrote, in the order it wrote it
std::string HelpBooks;  // each shared help book's path after '+' when it was there before, else
                        // after '-', a line each: counted as used once the record is written

// The full form of path ("C:\MG" for "c:\mg\"); path itself when it has none.
std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  std::string result = n > 0 && n < MAX_PATH ? std::string(full, n) : path;
  while (result.size() > 3 && result.back() == '\\') result.pop_back();
  return result;
}

// Adds this installation to the users of the shared help book at path, in Windows' count of
// them (SharedDllsKey). A book that was there before with no count yet belongs to somebody who
// never counted it: it starts at 1, so that our uninstalls never take it to 0. A value that is
// no count is somebody else's business and stays as it is (the uninstall then keeps the book).
void CountHelpBookUser(const std::string& path, bool thereBefore) {
  uint32_t count = 0;
  DWORD type = REG_DWORD;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SharedDllsKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    uint8_t data[4];
    DWORD size = sizeof data;
    DWORD found = 0;
    const LONG read = RegQueryValueExA(key, path.c_str(), nullptr, &found, data, &size);
    RegCloseKey(key);
    if (read != ERROR_FILE_NOT_FOUND) {
      if (read != ERROR_SUCCESS || !SharedCountOf(found, data, size, &count)) return;
      type = found;
    }
  }
  if (thereBefore && count == 0) count = 1;
  if (count == 0xFFFFFFFF) return;
  RegIniFile reg;
  RegSwitchRoot(reg, HKEY_LOCAL_MACHINE);
  (void)RegWriteNumber(reg, SharedDllsKey, path, count + 1, type);
}

}  // namespace

void NoteWrittenFile(const std::string& path, uint64_t size, uint32_t crc) {
  Notes += RecordLine(RecordKind::File, path, size, crc);
}

void NoteHelpBook(const std::string& path, uint64_t size, uint32_t crc, bool bookThereBefore,
                  bool indexThereBefore) {
  Notes += RecordLine(RecordKind::HelpBook, path, size, crc);
  HelpBooks += (bookThereBefore ? "+" : "-") + path + "\n";
  if (!indexThereBefore) Notes += RecordLine(RecordKind::HelpIndex, ReplaceExtension(path, ".GID"));
}

void NoteShortcut(const std::string& path) { Notes += RecordLine(RecordKind::Shortcut, path); }

std::string InstallRecordPath() { return JoinPath(DestinationDir, InstallRecordName); }

bool WriteInstallRecord(DWORD* error, std::string* sha256) {
  const std::string folder = FullPath(DestinationDir);
  Notes += RecordLine(RecordKind::Entry, ProductName);
  // A path the record's rules refuse (a network path) makes the uninstaller refuse the whole
  // record: it then removes nothing rather than too much.
  for (const std::string& created : CreatedFolders)
    Notes += RecordLine(RecordKind::CreatedFolder, FullPath(created));

  // One handle reads the record that an earlier installation here left, then writes this one
  // over it with the earlier one behind it (ReadRecordChain): the uninstaller judges whether it
  // can be trusted, with the rules it reads every record by. A file that is no record, or one
  // that would make the whole longer than any record, is left out.
  const std::string path = InstallRecordPath();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD openError = GetLastError();  // the read below would put its own in its place
  std::string text = InstallRecordHeader;  // appended in place: each + makes a string of its own
  text += "\r\n";
  text += RecordLine(RecordKind::Folder, folder);
  text += Notes;
  uint64_t items = 0;  // every line after the header
  for (char c : text) items += c == '\n';
  text += RecordLine(RecordKind::Count, std::string(), items - 1);
  const size_t own = text.size();
  text.resize(own + MaxRecordBytes);  // the earlier record is read in behind this one's lines
  DWORD done = 0;  // and stays 0 when the read fails, or the file could not be opened
  (void)ReadFile(file, &text[own], MaxRecordBytes, &done, nullptr);
  text.resize(own + done);
  size_t at = own;
  if (done > 0 && (!RecordHeaderAt(text, &at) || own + done > MaxRecordBytes)) {
    text.resize(own);
    LogFileWritten(path, PvLogNotCarriedOver);
  }

  // A record cut short ends inside a line or leaves out what follows: the uninstaller then
  // refuses it, or removes less.
  const bool ok = file != INVALID_HANDLE_VALUE && SeekTo(file, 0) && SetEndOfFile(file) &&
                  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) &&
                  done == text.size();
  *error = file == INVALID_HANDLE_VALUE ? openError : GetLastError();
  CloseIfOpen(&file);
  if (!ok) {
    LogError(Words(PvLogRecordNotWritten, path.c_str()), *error);
    return false;
  }
  LogFileWritten(path);
  char hex[Sha256HexDigits + 1];
  Sha256Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size(), hex);
  *sha256 = hex;
  // The earlier installation into this folder counted the help books it wrote, which its record
  // names, when the registry keeps the sum of what follows this record (only administrators
  // write it): setup.exe wrote it so. Those are not counted again. A record it kept behind its
  // own may be anybody's, and counts for nothing here.
  RegIniFile reg;
  RegSwitchRoot(reg, HKEY_LOCAL_MACHINE);
  const std::string sums = RecordSumsKey(CompanyName, ProductName);
  std::vector<std::string> counted;
  if (text.size() > own) {
    char earlier[Sha256HexDigits + 1];
    Sha256Hex(reinterpret_cast<const uint8_t*>(text.data()) + own, text.size() - own, earlier);
    if (lstrcmpiA(RegReadString(reg, sums, folder, "").c_str(), earlier) == 0)
      counted = RecordHelpBooks(text, own);
  }
  (void)RegWriteString(reg, sums, folder, hex);
  for (size_t start = 0; start < HelpBooks.size();) {
    const size_t end = HelpBooks.find('\n', start);
    const std::string book = HelpBooks.substr(start + 1, end - start - 1);
    bool already = false;
    for (const std::string& earlier : counted) already = already || SameRecordPath(earlier, book);
    if (!already) CountHelpBookUser(book, HelpBooks[start] == '+');
    start = end + 1;
  }
  return true;
}
