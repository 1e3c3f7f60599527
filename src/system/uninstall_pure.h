// The uninstall entry's values as data: what RegisterUninstall writes, and the reading of a
// command line that the entry holds; and the folder of the uninstaller's temporary copy.
#pragma once
#include <cstdint>
#include <string>

// Below HKEY_CURRENT_USER: the key whose section ShellFoldersSection holds, as ProgramsValue,
// the user's Start-menu programs folder, where the shortcut is saved and looked for again.
constexpr const char ExplorerKey[] = "Software\\microsoft\\windows\\currentversion\\explorer";
constexpr const char ShellFoldersSection[] = "Shell Folders";
constexpr const char ProgramsValue[] = "programs";

// REG_SZ text or a REG_DWORD number.
enum class EntryValueKind { Text, Number };

struct UninstallEntryValue {
  const char* Name;     // the value's name, spelt as the entry shows it
  EntryValueKind Kind;
  std::string Text;     // for Text
  uint32_t Number;      // for Number
};

constexpr int UninstallEntryValueCount = 11;

// What the entry is written from.
struct UninstallEntryFacts {
  std::string ProductName;
  std::string ProductVersion;
  std::string Publisher;
  std::string InstallDir;       // the destination as the user typed it
  std::string MainProgramPath;  // the product's main program in InstallDir
  std::string UninstallerPath;  // UnInstal.Exe in InstallDir
  int64_t UnpackedBytes;        // the decoded archive's size
  std::string RecordSha256;     // the install record's SHA-256, in hex, as written
};

// The entry's values in the order they are written: DisplayName, UnInstallString (the quoted
// uninstaller path: a path with spaces unquoted would let Windows try "C:\Program.exe" first),
// QuietUninstallString (the same with " /SILENT"), DisplayIcon, DisplayVersion, Publisher,
// InstallLocation (without a trailing backslash, but for a drive's root), EstimatedSize (KB,
// rounded up), NoModify = 1, NoRepair = 1 and RecordSha256 (RecordSha256Value: the install
// record's sum, which the uninstaller checks the record against; only administrators can
// change it, where every user may be able to change the record).
void UninstallEntryValues(const UninstallEntryFacts& facts,
                          UninstallEntryValue (&values)[UninstallEntryValueCount]);

// The program path of a command line as the entry holds it: the text between the first pair of
// double quotes when it starts with one, else everything up to the first " /" switch (an entry
// written before the quotes, whose path may hold spaces). Surrounding blanks are dropped.
std::string CommandProgramPath(const std::string& command);

// text as one argument of a command line that the C run time's rules split: in double quotes,
// with every run of backslashes before the closing quote doubled, so that "C:\" is not read
// as a quote of its own ("C:\\" gives C:\).
std::string QuotedArgument(const std::string& text);

// The folder that the uninstaller started as process pid makes below the temporary folder
// tempRoot for its temporary copy, at its attempt-th try: tempRoot\UnInstal-<pid>-<attempt>.
// Each try is a new name: a folder that is there already was made by someone else, who may
// have put files into it, and is never used.
std::string UninstallerCopyFolder(const std::string& tempRoot, unsigned long pid, int attempt);
constexpr int UninstallerCopyFolderTries = 16;
