// The Destination dialog's tests of an entry and the words of its refusals: pure, no file
// system access.
#pragma once
#include <cstddef>
#include <string>

// True when entry starts with one of 'A' to 'Z' (upper case only: the edit converts typed
// letters), ':' and a separator ('\\' or '/'): a path from the root of a drive. "C:" and
// "C:LOGS" fail: they name folders below the drive's current folder, which differs from one
// moment of the run to the next. Nothing else is looked at.
bool DestinationEntryPasses(const std::string& entry);

// Why an entry stays refused. The first group is told from the text alone
// (DestinationTextRefusal); the rest needs the file system and the disk.
enum class DestinationRefusal {
  None,
  TooShort,          // fewer than 2 characters
  NetworkPath,       // starts with two separators ("\\\\SERVER\\SHARE")
  NoDrive,           // starts with one separator ("\\MG"): rooted, but on no named drive
  LowerCaseDrive,    // a letter 'a' to 'z' and ':'
  NoDriveLetter,     // anything else without 'A' to 'Z' and ':' first
  DriveRelative,     // 'A' to 'Z' and ':' without a separator after them ("C:", "C:LOGS")
  Wildcards,         // '*' or '?' anywhere
  BadPart,           // a part ends with a blank or a dot (not "." or ".."), which Windows drops
  TooLong,           // the installer's longest file name no longer fits behind it
  NoSuchDrive,       // the drive letter has no volume behind it
  IsAFile,           // a file of that name is there
  FileInTheWay,      // a file has the name of one of its parent folders
  CannotCreate,      // a folder could not be created; the system's reason is given
  NotEnoughSpace,    // the drive has less free space than the installation needs
  OtherProduct,      // the folder holds another product's installation (its install record)
};

// The longest path the installer's ANSI calls take, in characters without the terminating zero
// (MAX_PATH is 260 with it).
constexpr size_t LongestPathLength = 259;

// The refusal that the text of entry earns by itself, or None. On None, *path (when given)
// holds the one absolute path that the entry names, which the run then uses for everything it
// creates, enters and removes: trailing blanks of the entry dropped, '/' read as '\\', empty
// parts and "." dropped, ".." taking away the part before it (at the root it stays at the
// root), no trailing backslash but that of a drive root ("C:\\"). longestName: characters of the
// longest file name the installer will write into the destination; JoinPath(*path, that name)
// must fit in LongestPathLength.
DestinationRefusal DestinationTextRefusal(const std::string& entry, size_t longestName,
                                          std::string* path = nullptr);

// What the words of a refusal name besides the entry.
struct RefusalFacts {
  std::string Entry;       // the text as typed
  std::string Path;        // the file in the way, or the folder that could not be created
  std::string Reason;      // the system's reason in plain words (CannotCreate), or the other
                           // product's name (OtherProduct)
  size_t LongestName = 0;  // as for DestinationTextRefusal (TooLong)
};

// One line saying what is wrong, for a message box. Not for None or NotEnoughSpace (whose
// words are SpaceRefusalText's, ui/space_pure.h): those give an empty string.
std::string DestinationRefusalText(DestinationRefusal refusal, const RefusalFacts& facts);
