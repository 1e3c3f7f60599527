// The Destination dialog's tests of an entry and the words of its refusals: pure, no file
// system access.
#pragma once
#include <cstddef>
#include <string>

// True when entry has at least 2 characters, starts with one of 'A' to 'Z' (upper case only:
// the edit converts typed letters) and has ':' second. Nothing else is looked at.
bool DestinationEntryPasses(const std::string& entry);

// Why an entry stays refused. The first group is told from the text alone
// (DestinationTextRefusal); the rest needs the file system and the disk.
enum class DestinationRefusal {
  None,
  TooShort,          // fewer than 2 characters
  NetworkPath,       // starts with '\'
  LowerCaseDrive,    // a letter 'a' to 'z' and ':'
  NoDriveLetter,     // anything else without 'A' to 'Z' and ':' first
  Wildcards,         // '*' or '?' anywhere
  TooLong,           // the installer's longest file name no longer fits behind it
  NoSuchDrive,       // the drive letter has no volume behind it
  IsAFile,           // a file of that name is there
  FileInTheWay,      // a file has the name of one of its parent folders
  CannotCreate,      // a folder could not be created; the system's reason is given
  NotEnoughSpace,    // the drive has less free space than the installation needs
};

// The longest path the installer's ANSI calls take, in characters without the terminating zero
// (MAX_PATH is 260 with it).
constexpr size_t LongestPathLength = 259;

// The refusal that the text of entry earns by itself, or None. longestName: characters of the
// longest file name the installer will write into the destination; JoinPath(entry, that name)
// must fit in LongestPathLength.
DestinationRefusal DestinationTextRefusal(const std::string& entry, size_t longestName);

// What the words of a refusal name besides the entry.
struct RefusalFacts {
  std::string Entry;       // the text as typed
  std::string Path;        // the file in the way, or the folder that could not be created
  std::string Reason;      // the system's reason in plain words (CannotCreate)
  size_t LongestName = 0;  // as for DestinationTextRefusal (TooLong)
};

// One line saying what is wrong, for a message box. Not for None or NotEnoughSpace (whose
// words are SpaceRefusalText's, ui/space_pure.h): those give an empty string.
std::string DestinationRefusalText(DestinationRefusal refusal, const RefusalFacts& facts);
