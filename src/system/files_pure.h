// Path strings: pure, no file system access. The backslash is the only separator; a drive is a
// letter and a colon.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// c in upper case when it is an ASCII letter; any other byte as it is (no locale: file names
// and switches compare the same on every system).
// Equal as Windows file names: letters of 1252 compared without regard to case ("\xE9.txt"
// and "\xC9.txt", é and É, name the same file).
bool SameEntryName(const std::string& a, const std::string& b);

inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// directory + name with exactly one backslash between; an empty directory gives name alone.
std::string JoinPath(const std::string& directory, const std::string& name);
// The folder to propose for a product whose profile names defaultDestination: below the
// system's programFiles folder when the profile names a folder below "C:\Program Files" (in
// any letter case), where each system keeps its programs; else defaultDestination as it is.
std::string ProposedFolder(const std::string& defaultDestination, const std::string& programFiles);
// True when path starts at a drive's root: a letter, ':' and '\\'. Only such a path means the
// same folder whatever folder is current.
bool IsFullPath(const std::string& path);
// Why name cannot be the name of a file in a folder, in plain words without a prefix or a full
// stop ("the name holds ':', which a file name cannot contain"); empty when it can. The rule:
// not empty; none of \ / : * ? " < > | or a control character (below 0x20); not "." or "..";
// no trailing dot or space; not a device name of Windows (IsDeviceName), which would send the
// file's bytes to the device. The length is the caller's to limit.
std::string FileNameProblem(const std::string& name);
// Windows' rule for reserved device names: the part of the name before its first dot, less
// trailing spaces, is CON, PRN, AUX, NUL, CONIN$, CONOUT$, CLOCK$ (a device of Windows 95 to
// ME), or COM or LPT followed by one digit or by the superscript 1, 2 or 3 of code page 1252
// (0xB9, 0xB2, 0xB3), in any letter case. Such a name opens the device, whatever extension
// follows. COM0 and LPT0 open no device on most systems, but Microsoft's list of reserved names
// holds them, so they count.
bool IsDeviceName(const std::string& name);
// The longest name of one file or folder that Windows' file systems take, in characters.
constexpr size_t LongestFileName = 255;
// Why name cannot name the Start-menu shortcut (name + ".LNK"), as the message that refuses it
// ("The group name "a|b" cannot name a shortcut: the name holds '|', which a file name cannot
// contain."); empty when it can. The rule is the one the builder holds the product's files to
// (FileNameProblem), and the shortcut's name must fit in LongestFileName. The command line's
// /GROUP and the Group dialog both refuse by it.
std::string GroupNameRefusal(const std::string& name);
// True when path contains '*' or '?'.
bool HasWildcards(const std::string& path);
// Everything up to and including the last '\' or ':'; empty when there is neither.
std::string DirectoryPart(const std::string& path);
// name with the part from its last '.' after the last '\' or ':' replaced by extension (which
// starts with its dot); a name without an extension gets it appended.
std::string ReplaceExtension(const std::string& name, const std::string& extension);
// The extension of name (from its last '.', the dot included; empty without a dot), with ASCII
// letters in upper case.
std::string UpperExtension(const std::string& name);
// True for a help book (".HLP" in any case), which is installed below the Windows directory.
bool IsHelpFile(const std::string& name);
// True for a data file that the user may change (".LIB" or ".DTP" in any case): the installer
// keeps one that is there already, and the uninstaller one that differs from what was installed.
bool IsKeptDataFile(const std::string& name);
// The folders above path that must exist before path itself can be created, from the top down:
// every prefix of path that ends right before a '\' and after its drive ("C:\A\B\C" gives C:\A
// and C:\A\B). Neither the drive nor its root, nor path itself, nor an empty part between two
// backslashes is one of them.
std::vector<std::string> ParentFolders(const std::string& path);
