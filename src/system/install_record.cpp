#include "system/install_record.h"

#include <string>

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
                        // after '-', a line each: registered as used once the record is written

// The full form of path ("C:\MG" for "c:\mg\"); path itself when it has none.
std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  std::string result = n > 0 && n < MAX_PATH ? std::string(full, n) : path;
  while (result.size() > 3 && result.back() == '\\') result.pop_back();
  return result;
}

// Adds the installation in folder to the users of the shared help book at path; a book that
// was there before and that no installation has claimed is someone else's and never goes.
void AddHelpBookUser(const std::string& path, bool thereBefore, const std::string& folder) {
  RegIniFile reg;
  RegSwitchRoot(reg, HKEY_LOCAL_MACHINE);
  const std::string book = std::string(HelpUsersKey) + "\\" + path.substr(path.rfind('\\') + 1);
  std::string users = RegReadString(reg, book, HelpUsersValue, "");
  if (thereBefore && users.empty()) users = HelpBookThereBefore;
  // An installation again into the same folder lists it twice: the uninstall takes off both.
  users += (users.empty() ? "" : "|") + folder;
  (void)RegWriteString(reg, book, HelpUsersValue, users);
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
  *error = GetLastError();
  CloseIfOpen(&file);
  if (!ok) {
    LogError(Words(PvLogRecordNotWritten, path.c_str()), *error);
    return false;
  }
  LogFileWritten(path);
  char hex[Sha256HexDigits + 1];
  Sha256Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size(), hex);
  *sha256 = hex;
  RegIniFile reg;
  RegSwitchRoot(reg, HKEY_LOCAL_MACHINE);
  (void)RegWriteString(reg, RecordSumsKey, folder, hex);
  for (size_t start = 0; start < HelpBooks.size();) {
    const size_t end = HelpBooks.find('\n', start);
    AddHelpBookUser(HelpBooks.substr(start + 1, end - start - 1), HelpBooks[start] == '+', folder);
    start = end + 1;
  }
  return true;
}
