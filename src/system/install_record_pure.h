// The install record: what an installation wrote, kept as a file in its destination folder by
// setup.exe and read by the uninstaller, which removes nothing that the record does not name.
//
// The file is plain text, one item a line, each line ended by CR LF:
//
//   HVRECORD 2                  the first line: the format and its version
//   R C:\MG                     the destination folder (exactly one, before any other item)
//   F 123456 1A2B3C4D C:\MG\Pelworth.Exe
//                               a file the installation wrote, with its size in bytes and its
//                               CRC-32 (zlib's, 8 hex digits) as written
//   H 4096 0BADF00D C:\WINDOWS\HELP\M.HLP
//                               a help book written outside the destination, which other
//                               installations may use too (SharedDllsKey); size and CRC-32
//   G C:\WINDOWS\HELP\M.GID     the help index WinHelp may make beside a book; it was not there
//                               before the installation, so it goes with the book
//   L C:\...\Programs\M.LNK     the shortcut the installation saved
//   E Marrowgate                the uninstall entry's key below UninstallEntriesKey
//   D C:\MG                     a folder the installation created (the destination or one above)
//   N 7                         the last line: how many items stand above it, R included; a
//                               record cut short at a line's end lacks it or counts wrong
//
// The uninstall entry (below HKEY_LOCAL_MACHINE, which only administrators may write) keeps the
// SHA-256 of the whole file as setup.exe wrote it (RecordSha256Value), and so does the product's
// RecordSumsKey for each installation's folder: the folder may be open to every user, and the
// uninstaller, which may run elevated, trusts no record that differs.
//
// A record may be followed by the record of an earlier installation into the same folder, which
// setup.exe found there and kept behind its own (and that one by its own earlier record, and so
// on), each from its header line on. The uninstaller acts on the first, and on what each earlier
// one adds while that one can be trusted (ReadRecordChain): a second installation keeps files
// that the first wrote (the user's .LIB and .DTP), which are still the installation's. An
// earlier one may be of version 1, which has neither the sums of F and H nor the N line.
//
// A path is absolute ("X:\..."), shorter than MaxRecordPath, without "." or ".." parts, '/',
// control characters or wildcards (RecordPathUsable), and each kind stays in its place
// (RecordItemFits; and where setup.exe writes it, RecordItemPlaced). A record that breaks any
// rule is refused as a whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whether name (a file's name without its folder) is one of the lines of list, the product's
// file list (CR LF between names), compared as Windows compares names in code page 1252.
bool InFileList(const std::string& list, const std::string& name);

// The record's name in the destination folder.
inline constexpr char InstallRecordName[] = "UnInstal.Rec";  // inline: one copy in a program
// Its first line, without the line end: the format's name, a blank and its version.
constexpr const char InstallRecordHeader[] = "HVRECORD 2";
constexpr int InstallRecordVersion = 2;  // what setup.exe writes; the uninstaller reads 1 too
// The uninstall entry's value (REG_SZ) that holds the SHA-256 of the record file, in hex.
constexpr const char RecordSha256Value[] = "RecordSha256";
// Below HKEY_LOCAL_MACHINE, the key of the product named product, made by company: the same sum
// of every installation's record, a value each named by its folder as the record's R line gives
// it. The entry holds only the last installation's (it is one per product), and another one in
// another folder must still be removable. "Software\<company>\<product>\Install records";
// "Software\<product>\Install records" when company is empty. The uninstaller deletes each of
// its keys below "Software" that it leaves empty.
std::string RecordSumsKey(const std::string& company, const std::string& product);
// The longest record the uninstaller reads; a longer file is no record.
constexpr size_t MaxRecordBytes = 65536;
// A path's length limit, the terminating zero included (MAX_PATH).
constexpr size_t MaxRecordPath = 260;

// Below HKEY_LOCAL_MACHINE: Windows' count of the installations that use a shared file, a value
// per file named by its full path (a help book's as its H line gives it; the registry compares
// value names ignoring case), REG_DWORD. setup.exe adds 1 for each help book it wrote, but not
// for one that the earlier installation into the same folder counted (RecordHelpBooks); the
// uninstaller takes 1 off for each H line and removes the book when none is left. A book whose
// count is missing or is no count (SharedCountOf) is not known to be the installation's alone:
// it stays.
constexpr const char SharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
// The registry's types of value that a count may have (REG_DWORD, and REG_BINARY, which some
// installers wrote).
constexpr uint32_t SharedCountDword = 4;
constexpr uint32_t SharedCountBinary = 3;
// The count that a value of type holding size bytes at data gives: a REG_DWORD or a REG_BINARY
// of 4 bytes, little-endian. False for anything else (a text, another length): somebody else's
// business, which is left as it is.
[[nodiscard]] bool SharedCountOf(uint32_t type, const uint8_t* data, size_t size, uint32_t* count);
// The 4 bytes that hold count in a value of either type (SharedCountOf reads them back).
void SharedCountBytes(uint32_t count, uint8_t bytes[4]);

// Below HKEY_LOCAL_MACHINE: the uninstall entries. Inline: one copy in a program, however many
// of its files name it.
inline constexpr char UninstallEntriesKey[] =
    "Software\\microsoft\\windows\\currentversion\\uninstall";

enum class RecordKind : char {
  Folder = 'R',
  File = 'F',
  HelpBook = 'H',
  HelpIndex = 'G',
  Shortcut = 'L',
  Entry = 'E',
  CreatedFolder = 'D',
  Count = 'N',  // the last line of a version 2 record: Size is the number of items above it
};

struct RecordItem {
  RecordKind Kind;
  uint64_t Size;          // F and H; for N the count; 0 for the others
  std::string Text;       // the path, or for E the entry's key name; empty for N
  uint32_t Crc = 0;       // F and H of a version 2 record: the CRC-32 of the file as written
  bool CrcKnown = false;  // Crc holds one (a version 1 record has none)
};

// One line of the record, CR LF included: F and H with their size and CRC-32, N with its count
// (size) and an empty text.
std::string RecordLine(RecordKind kind, const std::string& text, uint64_t size = 0,
                       uint32_t crc = 0);

// Reads the line of the record text that starts at *offset (after the header, which
// RecordHeaderAt checks) into *item, as the record's version writes it, and moves *offset past
// it. False when the line breaks a rule of the format by itself (its kind, its size or sum, its
// path's form) or the text ends inside a line. At the text's end it gives false with
// *offset == text.size().
[[nodiscard]] bool ReadRecordLine(const std::string& text, size_t* offset, RecordItem* item,
                                  int version = InstallRecordVersion);

// True when a header line of version 1 or 2 stands in text at *offset, which then moves past it
// to the first item's; *version (when given) is the version.
[[nodiscard]] bool RecordHeaderAt(const std::string& text, size_t* offset,
                                  int* version = nullptr);

// True when item may stand in a record whose destination folder is folder (the R line's
// text): F below the folder, D the folder or one above it, H a ".HLP", G a ".GID" and L a
// ".LNK" file anywhere, E a plain key name (no backslash). R itself fits when it is folder.
[[nodiscard]] bool RecordItemFits(const std::string& folder, const RecordItem& item);

// Reads a whole record: the header, then every line (ReadRecordLine), the R line first and
// nowhere else, every item fitting the R line's folder (RecordItemFits), and in version 2 the N
// line last, counting the items above it; take(item) is called for each item in turn, R first
// (never for N). False when the text breaks any rule: such a record is not trusted at all,
// whatever take was given before. *version (when given) is the record's. A template, so that
// each program keeps the items its own way (the installer keeps no list).
template <typename Take>
[[nodiscard]] bool ReadRecordItems(const std::string& text, Take take, int* version = nullptr) {
  size_t offset = 0;
  int read = 0;
  if (!RecordHeaderAt(text, &offset, &read)) return false;
  if (version != nullptr) *version = read;
  std::string folder;  // the R line's, once read
  RecordItem item;
  uint64_t items = 0;
  bool counted = false;  // the N line was read: nothing may follow it
  while (offset < text.size()) {
    if (counted || !ReadRecordLine(text, &offset, &item, read)) return false;
    if (item.Kind == RecordKind::Count) {
      if (item.Size != items) return false;
      counted = true;
      continue;
    }
    if (folder.empty() != (item.Kind == RecordKind::Folder)) return false;
    if (folder.empty()) folder = item.Text;
    if (!RecordItemFits(folder, item)) return false;
    take(item);
    ++items;
  }
  return !folder.empty() && (counted || read == 1);
}

// The offset of the record that follows the one at from in text: the next header line at the
// start of a line; text.size() when there is none.
size_t NextRecordAt(const std::string& text, size_t from);

// Reads a record text as the uninstaller acts on it: the first record, which must be sound
// (ReadRecordItems) and of InstallRecordVersion, then each earlier one behind it while that one is sound too, names the same
// folder and has an E line naming product; the first earlier one that is not ends the chain,
// and nothing of it or behind it counts. *items holds the first record's items, R first, then
// each earlier one's items that no item before them has (same kind, SameRecordPath). False when
// the first record is not sound.
[[nodiscard]] bool ReadRecordChain(const std::string& text, const std::string& product,
                                   std::vector<RecordItem>* items);

// The help books (the paths of the H lines) of the record of version 2 that starts at from in
// text, up to the next record's header: for setup.exe, those of the earlier installation into
// the same folder, which counted them (SharedDllsKey). Its lines are read as setup.exe writes
// them and not checked: only for a record that the registry's sum shows setup.exe wrote.
std::vector<std::string> RecordHelpBooks(const std::string& text, size_t from);

// Where setup.exe puts each kind of item, for RecordItemPlaced.
struct RecordPlaces {
  std::string Folder;      // the installation's folder, as the R line names it
  std::string HelpFolder;  // the Windows directory's Help folder
  std::string Programs[2];  // the user's and the common Start-menu programs folders; empty: none
  std::string FileList;    // the product's file list (CR LF between names); empty: any name
};

// True when item lies where setup.exe writes its kind: F below the folder; H directly in the
// help folder, a help book named in the file list; G beside such a book, or below the folder;
// L a ".LNK" directly in a programs folder, or below the folder; R, E and D as RecordItemFits
// has them. What lies between the folder and a file below it is the caller's to check.
[[nodiscard]] bool RecordItemPlaced(const RecordPlaces& places, const RecordItem& item);

// path for an installation moved from folder from to folder to: to for from itself, the same
// name below to for a path below from (RecordPathBelow), path itself otherwise.
std::string RebasedPath(const std::string& path, const std::string& from, const std::string& to);

// True when path is absolute by the record's rules ("X:\" and more; see above).
[[nodiscard]] bool RecordPathUsable(const std::string& path);

// True when a and b are the same path apart from ASCII case and trailing backslashes.
[[nodiscard]] bool SameRecordPath(const std::string& a, const std::string& b);
// True when path lies below folder (ASCII case ignored), not folder itself.
[[nodiscard]] bool RecordPathBelow(const std::string& path, const std::string& folder);

// The uninstall entry's key that the install record text names, as setup.exe reads the record it
// finds in the folder it is to install into (a folder that may be open to every user, so text
// is anybody's, read up to MaxRecordBytes): the latest record's, the one at the text's start
// (RecordHeaderAt, version 1 or 2), from its first E line before the next record's header, a
// whole line (CR LF) whose key fits (RecordItemFits). Empty when the text holds no such line: a
// file that is no record proves no installation. Its other lines are not read (setup.exe has no
// use for them, and the uninstaller reads them all): whoever may write the folder can write a
// sound record as easily as a damaged one, and a refusal only sends the user elsewhere.
std::string RecordedEntry(const std::string& text);
