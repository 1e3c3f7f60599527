// UnInstal.Exe, the uninstaller that the uninstall entry points to: every product's that brings
// none of its own (mksetup pack adds it to the archive then, with the product record after its
// image, so that it carries the product's names), the sample Marrowgate's among them.
//
//   UnInstal.Exe [/SILENT]
//
// It removes what the installation wrote, as its install record in the uninstaller's own
// folder names it (system/install_record_pure.h), and nothing else: the files with their
// folder's name, the shortcut, the help book when Windows' count of its users (SharedDLLs)
// says that no other installation uses it (and the index WinHelp made beside it), the
// uninstall entry, and the folders the installation created when nothing else is left in
// them. A file the installation found and kept (the user's .LIB or .DTP) is not in the record
// and stays, and so does every other file of the user's, and a .LIB or .DTP of the record that
// no longer has the size and CRC-32 it was installed with.
//
// The folder may be open to every user, and this program may run elevated: it trusts the
// record only while the registry, which only administrators write, keeps its SHA-256 (the
// product's RecordSumsKey for its folder, else the entry's RecordSha256Value), and even then
// acts only on items that lie where setup.exe puts their kind (RecordItemPlaced) with no link
// (a reparse point) between the installation's folder and a file below it. Anything else
// removes nothing.
//
// A Setup into the folder that never ended (the machine went off) left the earlier
// installation's files kept aside (system/rollback_pure.h): they are put back first, under the
// same rules of place, so that the files are again the ones the record names.
//
// It acts only on a sound record of its own folder, and only when the uninstall entry, if there
// is one, names this uninstaller: a copy in another folder, or an entry that names another
// installation, removes nothing and says why. One case of a record that names another folder
// is the installation itself, moved: the entry names the uninstaller in the record's folder,
// none is there any more, and the record is this product's. Its names in the old folder then
// stand for the same names in this one. A shortcut that the user moved into a folder below the
// programs folder is found by its name and its target (the main program) and goes too.
//
// A running program cannot delete its own file, nor can its directory go while the file is
// there. So the copy that the user starts only asks, then hands the work to a copy of itself,
// UnInstal.Exe in a new folder of its own below the temporary directory
// (UninstallerCopyFolder):
//
//   <temp copy> /SILENT? /finish DIR WAITHANDLE DELETEHANDLE REMOVEDEVENT FAILEDEVENT
//
// The temporary copy checks the installation again, makes sure that the first UnInstal.Exe can
// be deleted once it has ended (nobody else holds it open without sharing its deletion) and
// keeps it so, removes everything but the first UnInstal.Exe, the record and the entry, and
// sets REMOVEDEVENT when all of that went, FAILEDEVENT otherwise (inherited event handles). The
// first process waits for one of them and ends with the matching exit code, so that whoever
// started it learns the outcome. The copy then waits for the first process to end (WAITHANDLE,
// an inherited handle to it), removes the first UnInstal.Exe, then the record, then the entry,
// then the folders, and reports. Whatever fails first stops the rest: the entry and the
// uninstaller stay until everything else is gone, so that a second run can finish the work.
// Its own file was opened by the first process with FILE_FLAG_DELETE_ON_CLOSE and that handle
// (DELETEHANDLE) is inherited by the copy alone: when the copy ends, the last handle closes and
// the file goes too. Its folder is held the same way (a handle the copy inherits, not named on
// its command line), and goes with that handle if it is empty then. An ending process's
// handles close before its image is unmapped, and the file keeps its name until then: so the
// copy's last step moves its own file, through DELETEHANDLE, out of the folder into the
// temporary directory (LeaveOwnFolder). Only where a handle could not be made does the first
// process register the file or the folder for MoveFileEx(MOVEFILE_DELAY_UNTIL_REBOOT).
//
// The folder is made by this run, never one that was there already, and held so that nobody
// renames or deletes it meanwhile: where the system still searches a program's own folder for
// DLLs (runtime.cpp), nobody else's file is in the copy's.
//
// /SILENT answers the question with Yes and shows no window at all. Without it the user is asked
// and told. Exit codes: 0 removed; 1 could not start (an unknown switch, or no installation here
// that it may remove: nothing was removed); 2 cancelled by the user; 4 failed (a file, the
// shortcut or the entry could not be removed; the uninstaller and the entry stay when anything
// else does). A folder kept for files that the product did not install is no failure.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlguid.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "media/product_record_pure.h"
#include "media/trailer_pure.h"
#include "run/profile.h"
#include "run/texts.h"
#include "runtime/runtime.h"
#include "system/files_pure.h"
#include "system/install_record_pure.h"
#include "system/kept_files.h"
#include "system/rollback_pure.h"
#include "system/sha256_pure.h"
#include "system/uninstall_pure.h"

namespace {

const char Uninstaller[] = "UnInstal.Exe";
// The product's name (the built-in one, or its record's) captions every box and names its
// uninstall entry, whose key the record's E line names. The words in the boxes are the
// record's texts where it gives them (run/uninstaller_texts.def).
std::string UninstallKey;  // below HKEY_LOCAL_MACHINE, set with the product's name
std::string SumsKey;       // the product's RecordSumsKey, set with its names
const char* Caption() { return ProductName.c_str(); }
constexpr DWORD ParentWaitMs = 30000;      // the first process ends within moments of handing over
constexpr DWORD BusyFileRetryMs = 5000;    // an image being unmapped may stay locked briefly
constexpr DWORD BusyFileRetryStepMs = 100;

bool Quiet = false;  // set from /SILENT: no question, no final message, no window

// The exit codes.
constexpr int Removed = 0;
constexpr int CouldNotStart = 1;
constexpr int Cancelled = 2;
constexpr int Failed = 4;
constexpr DWORD CopyWorkWaitMs = 600000;  // the copy's removal, up to its signal
constexpr int ProgramsDepth = 4;  // how deep below the programs folder a moved shortcut is sought

std::string ProgramPath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n < MAX_PATH ? n : 0);
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// GetLongPathNameA where the system has it: Windows 95 and NT 4.0 do not, and a program that
// imports it does not start there.
DWORD LongPathName(const char* path, char* longer, DWORD size) {
  typedef DWORD(WINAPI * LongPathNameProc)(const char*, char*, DWORD);
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  const FARPROC found = kernel != nullptr ? GetProcAddress(kernel, "GetLongPathNameA") : nullptr;
  if (found == nullptr) return 0;
  return reinterpret_cast<LongPathNameProc>(reinterpret_cast<void*>(found))(path, longer, size);
}

// The full, long form of a path, for comparing two spellings of one file ("C:\PROGRA~1\x" and
// "c:\program files\x\"); the long form only where the path exists and the system has it.
std::string Canonical(const std::string& path) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  if (n == 0 || n >= MAX_PATH) return path;
  char longer[MAX_PATH];
  DWORD m = LongPathName(full, longer, MAX_PATH);
  std::string result = (m > 0 && m < MAX_PATH) ? std::string(longer, m) : std::string(full, n);
  while (result.size() > 3 && result.back() == '\\') result.pop_back();
  return result;
}

bool SamePath(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && lstrcmpiA(Canonical(a).c_str(), Canonical(b).c_str()) == 0;
}

// Deletes a file; a file that is not there counts as removed. A read-only file is made writable
// first. With retry, keeps trying for a few seconds (the first UnInstal.Exe's image).
bool RemoveFile(const std::string& path, bool retry) {
  for (DWORD waited = 0;; waited += BusyFileRetryStepMs) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & FILE_ATTRIBUTE_READONLY)
      SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (DeleteFileA(path.c_str())) return true;
    if (!retry || waited >= BusyFileRetryMs) return false;
    Sleep(BusyFileRetryStepMs);
  }
}

std::string ReadString(HKEY root, const char* key, const char* value) {
  HKEY handle;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::string();
  char data[MAX_PATH * 2] = {};
  DWORD size = sizeof data - 1;
  DWORD type = 0;
  LONG result = RegQueryValueExA(handle, value, nullptr, &type,
                                 reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
  return data;
}

// The installation in the uninstaller's folder, as its record describes it.
struct Installation {
  std::string Dir;                // the folder, canonical
  std::string Recorded;           // the folder as the record names it (where it was installed)
  std::string Root;               // the folder that the items' paths start with: Recorded, or
                                  // Dir for a moved installation
  std::vector<RecordItem> Items;  // the record's items, the R line first; moved with the folder
  bool EntryWritten = false;      // the record names the uninstall entry
  std::string EntryProgram;       // the uninstaller that the entry names when it is this one's
};

// The whole record in dir; false when there is none or it is longer than any record.
bool ReadRecordText(const std::string& dir, std::string* text) {
  HANDLE file = CreateFileA(JoinPath(dir, InstallRecordName).c_str(), GENERIC_READ,
                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  text->assign(MaxRecordBytes + 1, '\0');
  DWORD read = 0;
  const BOOL ok = ReadFile(file, &(*text)[0], static_cast<DWORD>(text->size()), &read, nullptr);
  CloseHandle(file);
  if (!ok || read > MaxRecordBytes) return false;
  text->resize(read);
  return true;
}

// The places where setup.exe puts what a record names: the Windows help folder, the user's and
// the common programs folders (as the registry names them), the product's file list.
RecordPlaces PlacesOf(const std::string& folder) {
  RecordPlaces places;
  places.Folder = folder;
  char windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  if (n > 0 && n < MAX_PATH) places.HelpFolder = JoinPath(std::string(windows, n), "Help");
  const std::string shellFolders = std::string(ExplorerKey) + "\\" + ShellFoldersSection;
  places.Programs[0] = ReadString(HKEY_CURRENT_USER, shellFolders.c_str(), ProgramsValue);
  places.Programs[1] = ReadString(HKEY_LOCAL_MACHINE, shellFolders.c_str(), "Common Programs");
  places.FileList = ProductTexts[PvFileList];
  return places;
}

// Why the record text in dir, of the installation into recorded, cannot be trusted, in words;
// empty when the registry keeps its sum (only administrators can write it, where every user may
// change the record): RecordSumsKey's for that folder, else the uninstall entry's.
std::string RecordDistrust(const std::string& dir, const std::string& recorded,
                           const std::string& text) {
  std::string kept = ReadString(HKEY_LOCAL_MACHINE, SumsKey.c_str(), recorded.c_str());
  if (kept.empty())
    kept = ReadString(HKEY_LOCAL_MACHINE, UninstallKey.c_str(), RecordSha256Value);
  if (kept.empty()) return Words(PvUninstallRecordUnchecked, ProductName.c_str(), dir.c_str());
  char sum[Sha256HexDigits + 1];
  Sha256Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size(), sum);
  if (lstrcmpiA(kept.c_str(), sum) != 0)
    return Words(PvUninstallRecordChanged, dir.c_str(), InstallRecordName);
  return std::string();
}

// Why the items of a trusted record still cannot be acted on, in words: one lies where setup.exe
// puts nothing, or below a link inside the installation. Empty when none does.
std::string ItemsDistrust(const Installation& found) {
  const RecordPlaces places = PlacesOf(found.Recorded);
  for (const RecordItem& item : found.Items) {
    const std::string recorded = RebasedPath(item.Text, found.Root, found.Recorded);
    if (item.Kind != RecordKind::Entry && !RecordItemPlaced(places, {item.Kind, 0, recorded}))
      return Words(PvUninstallRecordMisplaced, found.Dir.c_str(), InstallRecordName,
                   item.Text.c_str());
  }
  for (const RecordItem& item : found.Items) {
    if (item.Kind == RecordKind::Entry || !RecordPathBelow(item.Text, found.Root)) continue;
    const std::string link = LinkOnTheWay(found.Root, item.Text);
    if (!link.empty()) return Words(PvUninstallLinkInside, link.c_str());
  }
  return IsLink(found.Root) ? Words(PvUninstallLinkInside, found.Root.c_str()) : std::string();
}

// Checks that dir holds an installation this uninstaller may remove and reads its record into
// *found. Gives why not, in words, or an empty string when it may.
std::string CheckInstallation(const std::string& dir, Installation* found) {
  found->Dir = dir;
  found->Items.clear();
  std::string text;
  if (!ReadRecordText(dir, &text))
    return Words(PvUninstallNoRecord, ProductName.c_str(), dir.c_str());
  if (!ReadRecordChain(text, ProductName, &found->Items))
    return Words(PvUninstallRecordDamaged, dir.c_str(), InstallRecordName);
  bool ofProduct = false;
  for (const RecordItem& item : found->Items) {
    if (item.Kind != RecordKind::Entry) continue;
    // Another product's installation (an earlier setup.exe let two share a folder, or this
    // uninstaller was put beside another's record): removing it here would leave that product's
    // entry naming an uninstaller that is gone. Its sums may well be kept.
    if (item.Text != ProductName)
      return Words(PvUninstallOtherProduct, ProductName.c_str(), dir.c_str(), item.Text.c_str());
    found->EntryWritten = ofProduct = true;
  }
  const std::string recorded = found->Items.front().Text;
  found->Recorded = recorded;
  found->Root = recorded;
  const std::string registered =
      CommandProgramPath(ReadString(HKEY_LOCAL_MACHINE, UninstallKey.c_str(), "UnInstallString"));
  found->EntryProgram = JoinPath(dir, Uninstaller);
  if (SamePath(recorded, dir)) {
    if (!registered.empty() && !SamePath(registered, found->EntryProgram))
      return Words(PvUninstallEntryElsewhere, ProductName.c_str(), registered.c_str(),
                   found->EntryProgram.c_str());
    const std::string distrust = RecordDistrust(dir, recorded, text);
    return distrust.empty() ? ItemsDistrust(*found) : distrust;
  }
  // Installed elsewhere. The installation was moved here when the entry names the uninstaller
  // of the folder the record names, no uninstaller is there any more, and the record is this
  // product's: its paths in that folder then stand for the same names here. In every other case
  // this is a copy, or the installation is still where the entry says.
  const bool moved = ofProduct && !registered.empty() &&
                     SamePath(registered, JoinPath(recorded, Uninstaller)) && !Exists(registered);
  if (!moved)
    return Words(PvUninstallCopyElsewhere, ProductName.c_str(), recorded.c_str(), dir.c_str());
  const std::string distrust = RecordDistrust(dir, recorded, text);
  if (!distrust.empty()) return distrust;
  found->EntryProgram = registered;
  found->Root = dir;
  for (RecordItem& item : found->Items)
    if (item.Kind != RecordKind::Entry) item.Text = RebasedPath(item.Text, recorded, dir);
  return ItemsDistrust(*found);
}

bool IsOwnFile(const Installation& installation, const std::string& path) {
  return SamePath(path, JoinPath(installation.Dir, Uninstaller)) ||
         SamePath(path, JoinPath(installation.Dir, InstallRecordName));
}

// Whether the product's file list (in the product record that mksetup put after this program's
// image) names the file at path; without a list every file of the record is the product's.
bool ProductFile(const std::string& path) {
  const std::string& list = ProductTexts[PvFileList];
  return list.empty() || InFileList(list, path.substr(path.rfind('\\') + 1));
}

// Deletes the key below HKEY_LOCAL_MACHINE when it has neither subkeys nor values.
bool DeleteEmptyKey(const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return false;
  DWORD subkeys = 1, values = 1;
  const LONG read = RegQueryInfoKeyA(handle, nullptr, nullptr, nullptr, &subkeys, nullptr,
                                     nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(handle);
  return read == ERROR_SUCCESS && subkeys == 0 && values == 0 &&
         RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str()) == ERROR_SUCCESS;
}

// Deletes the key of ours below HKEY_LOCAL_MACHINE ("Software\<company>\<product>\...") when it
// is empty, then each key above it below "Software" that is empty too (Windows 95 would delete
// a key with all below it: only an empty one is deleted).
void DeleteEmptyKeys(std::string key) {
  while (key.find('\\') != std::string::npos && DeleteEmptyKey(key)) key.resize(key.rfind('\\'));
}

// Windows' count of the users of the shared help book at book (SharedDllsKey, the value named by
// its path), with the value's type in *type; 0 when the value is missing or is no count
// (SharedCountOf): the book is then not known to be this installation's alone, and stays.
uint32_t HelpBookUsers(const std::string& book, DWORD* type) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SharedDllsKey, 0, KEY_QUERY_VALUE, &handle) !=
      ERROR_SUCCESS)
    return 0;
  uint8_t data[4];
  DWORD size = sizeof data;
  uint32_t count = 0;
  if (RegQueryValueExA(handle, book.c_str(), nullptr, type, data, &size) != ERROR_SUCCESS ||
      !SharedCountOf(*type, data, size, &count))
    count = 0;
  RegCloseKey(handle);
  return count;
}

// Sets the count of book's users to users, in the type it had (some installers wrote
// REG_BINARY); at 0 its value goes.
void SetHelpBookUsers(const std::string& book, uint32_t users, DWORD type) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SharedDllsKey, 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS)
    return;
  uint8_t data[4];
  SharedCountBytes(users, data);
  if (users == 0)
    RegDeleteValueA(handle, book.c_str());
  else
    RegSetValueExA(handle, book.c_str(), 0, type, data, sizeof data);
  RegCloseKey(handle);
}

void RemoveListed(const std::string& path, bool retry, std::vector<std::string>* notRemoved) {
  if (!RemoveFile(path, retry)) notRemoved->push_back(path);
}

// Adds to *found every file named name in the folders below folder, depth levels down.
void FindBelow(const std::string& folder, const std::string& name, int depth,
               std::vector<std::string>* found) {
  if (depth <= 0) return;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(JoinPath(folder, "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string sub = entry.cFileName;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || sub == "." || sub == "..")
      continue;
    const std::string candidate = JoinPath(JoinPath(folder, sub), name);
    if (GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) found->push_back(candidate);
    FindBelow(JoinPath(folder, sub), name, depth - 1, found);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

// The program a shortcut file starts (its target as saved), through the shell's own link
// object; empty when it cannot be read. COM is initialised by the caller.
std::string LinkTarget(const std::string& link) {
  IShellLinkA* shell = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&shell))))
    return std::string();
  char target[MAX_PATH] = "";
  IPersistFile* file = nullptr;
  WCHAR wide[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH) != 0 &&
      SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (FAILED(file->Load(wide, STGM_READ)) ||
        FAILED(shell->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)))
      target[0] = '\0';
    file->Release();
  }
  shell->Release();
  return target;
}

// The installation's shortcut (at link in the programs folder, where it no longer is) moved by
// the user into a folder below the programs folder: a file of the same name there whose target
// is the installation's main program (the entry's DisplayIcon, a file the record names) goes.
// A shortcut to anything else, or under another name, is the user's and stays.
void RemoveMovedShortcut(const Installation& installation, const std::string& link,
                         std::vector<std::string>* notRemoved) {
  const std::string programs =
      ReadString(HKEY_CURRENT_USER, (std::string(ExplorerKey) + "\\" + ShellFoldersSection).c_str(),
                 ProgramsValue);
  const std::string main = ReadString(HKEY_LOCAL_MACHINE, UninstallKey.c_str(), "DisplayIcon");
  if (programs.empty() || main.empty() || !SamePath(DirectoryPart(link), programs)) return;
  const std::string moved = RebasedPath(main, installation.Recorded, installation.Dir);
  bool recorded = false;
  for (const RecordItem& item : installation.Items)
    recorded = recorded || (item.Kind == RecordKind::File && SameRecordPath(item.Text, moved));
  if (!recorded) return;
  std::vector<std::string> found;
  FindBelow(programs, link.substr(DirectoryPart(link).size()), ProgramsDepth, &found);
  if (found.empty()) return;
  const HRESULT com = CoInitialize(nullptr);
  for (const std::string& candidate : found) {
    const std::string target = LinkTarget(candidate);
    if (SamePath(target, main) || SamePath(target, moved))
      if (!RemoveFile(candidate, false))
        notRemoved->push_back(Words(PvUninstallShortcutItem, candidate.c_str()));
  }
  if (SUCCEEDED(com)) CoUninitialize();
}

// Whether the file at path differs from the one the installation wrote: its size, and its
// CRC-32 where the record has one (a version 1 record has none). A file that cannot be read
// counts as changed; one that is not there as unchanged (there is nothing to keep).
bool ChangedSinceInstalled(const std::string& path, const RecordItem& item) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Exists(path);
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  bool changed = (static_cast<uint64_t>(high) << 32 | low) != item.Size;
  uint32_t crc = 0;
  std::vector<uint8_t> block(item.CrcKnown && !changed ? 65536 : 0);
  for (DWORD got = 1; !block.empty() && got > 0;) {
    if (!ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
      changed = true;
      break;
    }
    crc = Crc32Update(crc, block.data(), got);
  }
  CloseHandle(file);
  return changed || (item.CrcKnown && crc != item.Crc);
}

// Removes everything the record names but the uninstaller's own file, the record, the entry and
// the folders. Gives what could not be removed, in words; adds to *kept the data files that the
// user changed (the .LIB and .DTP kinds), which stay.
std::vector<std::string> RemoveProduct(const Installation& installation,
                                       std::vector<std::string>* kept) {
  std::vector<std::string> notRemoved;
  std::vector<std::string> booksGone;  // help books removed, whose index goes with them
  std::vector<std::string> booksKept;
  for (const RecordItem& item : installation.Items) {
    switch (item.Kind) {
      case RecordKind::File:
        if (IsOwnFile(installation, item.Text) || !ProductFile(item.Text)) break;
        if (IsKeptDataFile(item.Text) && ChangedSinceInstalled(item.Text, item))
          kept->push_back(Words(PvUninstallChangedItem, item.Text.c_str()));
        else
          RemoveListed(item.Text, false, &notRemoved);
        break;
      case RecordKind::Shortcut:
        if (!Exists(item.Text)) RemoveMovedShortcut(installation, item.Text, &notRemoved);
        else if (!RemoveFile(item.Text, false))
          notRemoved.push_back(Words(PvUninstallShortcutItem, item.Text.c_str()));
        break;
      case RecordKind::HelpBook: {
        if (!ProductFile(item.Text)) break;
        // The last user removes the book, then its count. Where others count it too, it stays,
        // and this installation is taken off the count with its record, once (a run that fails
        // before keeps the record, and the next run would take it off again).
        DWORD type = 0;
        if (HelpBookUsers(item.Text, &type) == 1) {
          if (RemoveFile(item.Text, false))
            SetHelpBookUsers(item.Text, 0, type);
          else
            notRemoved.push_back(item.Text);
          booksGone.push_back(ReplaceExtension(item.Text, ".GID"));
        } else {
          booksKept.push_back(ReplaceExtension(item.Text, ".GID"));
        }
        break;
      }
      default:
        break;
    }
  }
  // An index goes with its book; one in the folder beside a book written there goes anyway.
  for (const RecordItem& item : installation.Items) {
    if (item.Kind != RecordKind::HelpIndex) continue;
    bool gone = RecordPathBelow(item.Text, installation.Dir);
    for (const std::string& index : booksGone) gone = gone || SamePath(index, item.Text);
    for (const std::string& index : booksKept) gone = gone && !SamePath(index, item.Text);
    if (gone) RemoveListed(item.Text, false, &notRemoved);
  }
  return notRemoved;
}

// The last of it, once the first UnInstal.Exe has ended (its image may stay locked briefly):
// that file, the record, the entry, the folders the installation created. Each step only when
// the one before it succeeded, so that a failure leaves the means to run again.
void RemoveUninstallerAndRecord(const Installation& installation,
                                std::vector<std::string>* notRemoved) {
  const std::string& dir = installation.Dir;
  RemoveListed(JoinPath(dir, Uninstaller), true, notRemoved);
  if (!notRemoved->empty()) return;
  RemoveListed(JoinPath(dir, InstallRecordName), false, notRemoved);
  if (!notRemoved->empty()) return;
  // This installation's use of the shared help books that stay (RemoveProduct).
  for (const RecordItem& item : installation.Items) {
    DWORD type = 0;
    const uint32_t users = item.Kind == RecordKind::HelpBook && ProductFile(item.Text)
                               ? HelpBookUsers(item.Text, &type)
                               : 0;
    if (users > 1) SetHelpBookUsers(item.Text, users - 1, type);
  }
  // Its sum, and the keys above it that nothing else uses.
  HKEY sums = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SumsKey.c_str(), 0, KEY_SET_VALUE, &sums) ==
      ERROR_SUCCESS) {
    RegDeleteValueA(sums, installation.Recorded.c_str());
    RegCloseKey(sums);
    DeleteEmptyKeys(SumsKey);
  }
  // The entry, when the installation wrote it and it still names this uninstaller (a later
  // installation elsewhere owns it otherwise).
  const std::string registered =
      CommandProgramPath(ReadString(HKEY_LOCAL_MACHINE, UninstallKey.c_str(), "UnInstallString"));
  if (installation.EntryWritten && !registered.empty() &&
      SamePath(registered, installation.EntryProgram) &&
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKey.c_str()) != ERROR_SUCCESS) {
    notRemoved->push_back(Words(PvUninstallEntryItem, ProductName.c_str()));
    return;
  }
}

// The folders the installation created, deepest first (the longest path first: each lies
// above or at the installation's folder), each only when empty. Gives the folders kept, in
// words: they hold files that the installation did not write.
std::vector<std::string> RemoveCreatedFolders(const Installation& installation) {
  std::vector<std::string> folders;
  for (const RecordItem& item : installation.Items) {
    if (item.Kind != RecordKind::CreatedFolder) continue;
    size_t at = 0;
    while (at < folders.size() && folders[at].size() >= item.Text.size()) ++at;
    folders.insert(folders.begin() + static_cast<ptrdiff_t>(at), item.Text);
  }
  std::vector<std::string> kept;
  for (const std::string& folder : folders) {
    if (!RemoveDirectoryA(folder.c_str()) && Exists(folder))
      kept.push_back(Words(PvUninstallFolderKeptItem, folder.c_str(), ProductName.c_str()));
  }
  return kept;
}

// The last message: everything went, or only what is the user's stayed (folders that hold
// other files, data files the user changed), or what could not be removed (failed).
void Report(const std::vector<std::string>& notRemoved, bool failed) {
  if (Quiet) return;
  std::string lines;
  for (const std::string& item : notRemoved) lines += (lines.empty() ? "" : "\r\n") + item;
  const ProductValue text = notRemoved.empty() ? PvUninstallRemoved
                            : failed           ? PvUninstallIncomplete
                                               : PvUninstallRemovedButKept;
  MessageBoxA(nullptr, Words(text, ProductName.c_str(), lines.c_str()).c_str(), Caption(), MB_OK);
}

// Why nothing was removed: in a box, unless /SILENT. Gives the exit code.
int Refuse(const std::string& why) {
  if (!Quiet) {
    MessageBoxA(nullptr, Words(PvUninstallRefused, why.c_str()).c_str(), Caption(), MB_OK);
  }
  return CouldNotStart;
}

// Opens the first UnInstal.Exe so that it can be deleted once its process has ended, and so
// that nobody can hold it open in the meantime without sharing its deletion. Null when someone
// already does (the file could not be removed).
HANDLE HoldForDeletion(const std::string& path) {
  HANDLE held = CreateFileA(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return held == INVALID_HANDLE_VALUE ? nullptr : held;
}

// Whether file is a handle to this program's own file.
bool IsOwnImage(HANDLE file) {
  const HANDLE own = CreateFileA(ProgramPath().c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (own == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  const bool same = GetFileInformationByHandle(own, &a) && GetFileInformationByHandle(file, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(own);
  return same;
}

// The copy's last step: its own file, held for deletion by ownFile, moves out of its folder
// into the temporary folder above it (named like the folder, with ".Exe"), so that the folder
// is empty when this process ends and the handle that holds it deletes it; the file goes too,
// by its own handle. Moved through that handle, so that its deletion follows it (Wine deletes a
// file by the name its handle knows). A running program's file can be moved, not deleted. Where
// it cannot be moved (no NtSetInformationFile before Windows NT, or the name is taken), the
// empty folder goes at the next start of Windows.
void LeaveOwnFolder(HANDLE ownFile) {
  if (ownFile == nullptr || !IsOwnImage(ownFile)) return;
  const std::string self = ProgramPath();
  std::string folder = DirectoryPart(self);
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  struct {
    BOOLEAN ReplaceIfExists;
    HANDLE RootDirectory;
    ULONG FileNameLength;
    WCHAR FileName[MAX_PATH + 8];
  } renamed = {};
  const std::string target = "\\??\\" + folder + ".Exe";
  const int length = MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, renamed.FileName,
                                         MAX_PATH + 8);
  renamed.FileNameLength = length > 0 ? static_cast<ULONG>(length - 1) * sizeof(WCHAR) : 0;
  typedef LONG(WINAPI * SetInformationProc)(HANDLE, void*, void*, ULONG, int);
  constexpr int FileRenameInformation = 10;
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const FARPROC found = ntdll != nullptr ? GetProcAddress(ntdll, "NtSetInformationFile") : nullptr;
  ULONG_PTR status[2] = {};
  if (found != nullptr && length > 0 &&
      reinterpret_cast<SetInformationProc>(reinterpret_cast<void*>(found))(
          ownFile, status, &renamed, sizeof renamed, FileRenameInformation) >= 0) {
    RemoveDirectoryA(folder.c_str());  // where no handle holds it; else that handle deletes it
  } else {
    MoveFileExA(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
}

// What a Setup into the installation's folder that never ended kept aside comes back before
// anything goes: the files there are then the ones the record names. The first UnInstal.Exe
// runs and goes anyway; its kept copy is deleted. False with the reason in *notRemoved when
// something could not be put back.
bool PutBackKept(const Installation& found, std::vector<std::string>* notRemoved) {
  std::string path;
  DWORD error = 0;
  switch (PutBackKeptFiles(PlacesOf(found.Root), &path, &error,
                           JoinPath(found.Dir, Uninstaller))) {
    case PutBackResult::NothingKept:
    case PutBackResult::PutBack:
      return true;
    case PutBackResult::Refused:
      path = JoinPath(JoinPath(found.Root, KeptFolderName), KeptListName);
      break;
    case PutBackResult::Failed:
      break;
  }
  notRemoved->push_back(Words(PvUninstallKeptItem, path.c_str()));
  return false;
}

// The second half: runs from the temporary copy. The first process ends on the event.
int Finish(const std::string& dir, HANDLE parent, HANDLE ownFile, HANDLE removedEvent,
           HANDLE failedEvent) {
  Installation installation;
  const std::string refusal = CheckInstallation(dir, &installation);
  std::vector<std::string> notRemoved;
  std::vector<std::string> kept;  // what stays and is no failure: changed data, folders in use
  HANDLE held = nullptr;
  if (refusal.empty()) {
    held = HoldForDeletion(JoinPath(dir, Uninstaller));
    if (held == nullptr)
      notRemoved.push_back(Words(PvUninstallHeldItem, JoinPath(dir, Uninstaller).c_str()));
    else if (PutBackKept(installation, &notRemoved))
      notRemoved = RemoveProduct(installation, &kept);
  }
  int code = !refusal.empty() ? CouldNotStart : notRemoved.empty() ? Removed : Failed;
  // The first process ends with the outcome of everything but its own file, which is held; on
  // a refusal it learns this program's exit code.
  HANDLE outcome = code == Removed ? removedEvent : code == Failed ? failedEvent : nullptr;
  if (outcome) SetEvent(outcome);
  if (parent) {
    if (code != CouldNotStart) WaitForSingleObject(parent, ParentWaitMs);
    CloseHandle(parent);
  }
  if (held) CloseHandle(held);
  if (code == CouldNotStart) {
    Refuse(refusal);
  } else {
    if (code == Removed) {
      RemoveUninstallerAndRecord(installation, &notRemoved);
      if (notRemoved.empty()) {
        for (const std::string& folder : RemoveCreatedFolders(installation)) kept.push_back(folder);
      } else {
        code = Failed;
      }
    }
    Report(notRemoved.empty() ? kept : notRemoved, code == Failed);
  }
  LeaveOwnFolder(ownFile);
  return code;
}

std::string HandleText(HANDLE handle) {
  return std::to_string(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(handle)));
}

// The decimal digits at the start of text as a handle (HandleText's form).
HANDLE HandleFromText(const char* text) {
  UINT_PTR value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<UINT_PTR>(*text - '0');
  return reinterpret_cast<HANDLE>(value);
}

// Makes the temporary copy's folder below tempRoot: a new one, of this run's own (a name that
// is taken is passed over, never used), held open by *held so that nobody renames or deletes it
// while it is in use, and so that it is deleted once the last process holding it has ended and
// it is empty. Gives the folder, "" when none could be made; *held is null where the system
// cannot hold a folder (Windows 95).
std::string MakeCopyFolder(const std::string& tempRoot, SECURITY_ATTRIBUTES* inherit,
                           HANDLE* held) {
  *held = nullptr;
  for (int attempt = 0; attempt < UninstallerCopyFolderTries; ++attempt) {
    const std::string folder = UninstallerCopyFolder(tempRoot, GetCurrentProcessId(), attempt);
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return std::string();
    }
    const HANDLE handle = CreateFileA(folder.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      inherit, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_DELETE_ON_CLOSE,
                                      nullptr);
    if (handle != INVALID_HANDLE_VALUE) *held = handle;
    return folder;
  }
  return std::string();
}

// The first half: checks and asks, then starts the temporary copy and ends so that its own
// file is free.
int Start() {
  const std::string self = ProgramPath();
  const std::string dir = DirectoryPart(self).empty() ? "." : Canonical(DirectoryPart(self));
  Installation installation;
  const std::string refusal = CheckInstallation(dir, &installation);
  if (!refusal.empty()) return Refuse(refusal);
  if (!Quiet) {
    const std::string question = Words(PvUninstallQuestion, ProductName.c_str(), dir.c_str());
    if (MessageBoxA(nullptr, question.c_str(), Caption(), MB_YESNO) != IDYES) return Cancelled;
  }

  char tempDir[MAX_PATH];
  DWORD n = GetTempPathA(MAX_PATH, tempDir);
  const std::string tempRoot(tempDir, n < MAX_PATH ? n : 0);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE folderHandle = nullptr;
  const std::string folder =
      tempRoot.empty() ? std::string() : MakeCopyFolder(tempRoot, &inherit, &folderHandle);
  const std::string copy = JoinPath(folder, Uninstaller);
  HANDLE ownHandle = nullptr;
  HANDLE copyFile = INVALID_HANDLE_VALUE;
  HANDLE removedEvent = CreateEventA(&inherit, TRUE, FALSE, nullptr);
  HANDLE failedEvent = CreateEventA(&inherit, TRUE, FALSE, nullptr);
  if (!folder.empty() && removedEvent && failedEvent &&
      CopyFileA(self.c_str(), copy.c_str(), TRUE)) {
    copyFile = CreateFileA(copy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           &inherit, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &ownHandle,
                    SYNCHRONIZE, TRUE, 0);
    // /SILENT first, so that nothing the folder's name holds can hide it from the copy.
    std::string command = QuotedArgument(copy) + (Quiet ? " /SILENT" : "") + " /finish " +
                          QuotedArgument(dir) + " " + HandleText(ownHandle) + " " +
                          HandleText(copyFile == INVALID_HANDLE_VALUE ? nullptr : copyFile) +
                          " " + HandleText(removedEvent) + " " + HandleText(failedEvent);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(copy.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                       tempRoot.c_str(), &startup, &process)) {
      CloseHandle(process.hThread);
      // What could not be held for deletion goes at the next start of Windows, the file first.
      if (copyFile == INVALID_HANDLE_VALUE)
        MoveFileExA(copy.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      if (folderHandle == nullptr)
        MoveFileExA(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      // The copy's outcome, or its end without one (a crash); it carries on with this
      // program's own file once this process has ended.
      const HANDLE waited[] = {removedEvent, failedEvent, process.hProcess};
      const DWORD which = WaitForMultipleObjects(3, waited, FALSE, CopyWorkWaitMs);
      DWORD copyCode = Failed;
      if (which == WAIT_OBJECT_0 + 2) GetExitCodeProcess(process.hProcess, &copyCode);
      CloseHandle(process.hProcess);
      CloseHandle(removedEvent);
      CloseHandle(failedEvent);
      if (which == WAIT_OBJECT_0) return Removed;
      return which == WAIT_OBJECT_0 + 2 && copyCode == CouldNotStart ? CouldNotStart : Failed;
    }
    if (copyFile != INVALID_HANDLE_VALUE) CloseHandle(copyFile);  // deletes the copy
    RemoveFile(copy, false);
    if (ownHandle) CloseHandle(ownHandle);
  }
  if (folderHandle) CloseHandle(folderHandle);  // deletes the folder, now empty
  if (!folder.empty()) RemoveDirectoryA(folder.c_str());
  if (removedEvent) CloseHandle(removedEvent);
  if (failedEvent) CloseHandle(failedEvent);
  // No copy could be started: remove what can go while this file runs, and say what stays
  // (this file, and with it the record and the entry, for a later run).
  std::vector<std::string> kept;
  std::vector<std::string> notRemoved = RemoveProduct(installation, &kept);
  notRemoved.push_back(self);
  Report(notRemoved, true);
  return Failed;
}

}  // namespace

// Without a C run time there is nobody else to say it: plain words, then the end. The words
// as they are, without a value put in: that would take memory.
void OutOfMemory() {
  if (!Quiet) MessageBoxA(nullptr, TextOf(PvUninstallOutOfMemory), Caption(), MB_OK);
  ExitProcess(Failed);
}

void LibraryFault(const char* what) {
  if (!Quiet) MessageBoxA(nullptr, Words(PvUninstallFault, what).c_str(), Caption(), MB_OK);
  ExitProcess(Failed);
}

// The product record after the program's image, when mksetup added this uninstaller to a
// product's archive: its values take the built-in product's place. false when it is damaged;
// a file whose end cannot be read at all keeps the built-in names.
bool ReadOwnProductRecord() {
  // The temporary copy's file is held open for deletion by the first process: its sharing
  // must allow that (Windows 95 knows no FILE_SHARE_DELETE, and nobody holds it there).
  const std::string self = ProgramPath();
  HANDLE file = CreateFileA(self.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    file = CreateFileA(self.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  const DWORD want = high != 0 || size > ProductRecordMaxBytes ? ProductRecordMaxBytes : size;
  std::vector<uint8_t> tail(want);
  DWORD got = 0;
  const bool read =
      SetFilePointer(file, -static_cast<LONG>(want), nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
      ReadFile(file, tail.data(), want, &got, nullptr) && got == want;
  CloseHandle(file);
  if (!read) return true;
  ProductItem items[ProductValueEnd];
  const ProductRecordResult found = ParseProductRecordAtEnd(tail.data(), tail.size(), items);
  if (found == ProductRecordResult::Ok) ApplyProductRecord(items);
  return found != ProductRecordResult::Damaged;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const bool productRead = ReadOwnProductRecord();
  UninstallKey = std::string(UninstallEntriesKey) + "\\" + ProductName;
  SumsKey = RecordSumsKey(CompanyName, ProductName);
  std::string dir;
  HANDLE parent = nullptr;
  HANDLE ownFile = nullptr;
  HANDLE removedEvent = nullptr;
  HANDLE failedEvent = nullptr;
  bool finish = false;
  const char* unknown = nullptr;
  const int count = ArgumentCount();
  for (int i = 1; i < count; ++i) {
    const char* arg = ArgumentAt(i);
    if (lstrcmpiA(arg, "/SILENT") == 0) {
      Quiet = true;
    } else if (lstrcmpiA(arg, "/finish") == 0 && i + 5 < count) {
      finish = true;
      dir = ArgumentAt(i + 1);
      parent = HandleFromText(ArgumentAt(i + 2));
      ownFile = HandleFromText(ArgumentAt(i + 3));
      removedEvent = HandleFromText(ArgumentAt(i + 4));
      failedEvent = HandleFromText(ArgumentAt(i + 5));
      i += 5;
    } else if (unknown == nullptr) {
      unknown = arg;
    }
  }
  // Without the record's values its texts are unread too, so these words are no text of it.
  if (!productRead) {
    if (!Quiet)
      MessageBoxA(nullptr,
                  "This uninstaller is damaged: the product's values at its end cannot be read. "
                  "Nothing was removed.",
                  Caption(), MB_OK);
    return CouldNotStart;
  }
  if (unknown != nullptr) {
    if (!Quiet)
      MessageBoxA(nullptr, Words(PvUninstallUnknownSwitch, unknown).c_str(), Caption(), MB_OK);
    return CouldNotStart;
  }
  return finish ? Finish(dir, parent, ownFile, removedEvent, failedEvent) : Start();
}
