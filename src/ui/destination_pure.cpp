#include "ui/destination_pure.h"

#include "run/profile.h"
#include "system/files_pure.h"

bool DestinationEntryPasses(const std::string& entry) {
  return entry.size() >= 2 && entry[0] >= 'A' && entry[0] <= 'Z' && entry[1] == ':';
}

DestinationRefusal DestinationTextRefusal(const std::string& entry, size_t longestName) {
  if (entry.size() < 2) return DestinationRefusal::TooShort;
  if (!DestinationEntryPasses(entry)) {
    if (entry[0] == '\\') return DestinationRefusal::NetworkPath;
    if (entry[0] >= 'a' && entry[0] <= 'z' && entry[1] == ':')
      return DestinationRefusal::LowerCaseDrive;
    return DestinationRefusal::NoDriveLetter;
  }
  // A pattern would pass the directory test by its directory part, and break every
  // path joined to it later.
  if (HasWildcards(entry)) return DestinationRefusal::Wildcards;
  if (JoinPath(entry, std::string(longestName, 'x')).size() > LongestPathLength)
    return DestinationRefusal::TooLong;
  return DestinationRefusal::None;
}

namespace {

// The most characters an entry may have for a name of longestName behind it (one backslash
// between them).
size_t LongestEntry(size_t longestName) {
  return longestName + 1 < LongestPathLength ? LongestPathLength - longestName - 1 : 0;
}

}  // namespace

std::string DestinationRefusalText(DestinationRefusal refusal, const RefusalFacts& facts) {
  const std::string example = "C:\\" + ProductName;
  switch (refusal) {
    case DestinationRefusal::TooShort:
    case DestinationRefusal::NoDriveLetter:
      return "Please enter a drive letter, a colon and a folder, such as " + example + ".";
    case DestinationRefusal::NetworkPath:
      return ProductName + " cannot be installed to a network path such as " + facts.Entry +
             ": please enter a drive letter, a colon and a folder, such as " + example + ".";
    case DestinationRefusal::LowerCaseDrive:
      return "The drive letter must be a capital: " + std::string(1, facts.Entry[0] - 'a' + 'A') +
             ":, not " + facts.Entry.substr(0, 2) + ".";
    case DestinationRefusal::Wildcards:
      return "The folder name " + facts.Entry + " holds * or ?, which a folder name cannot hold.";
    case DestinationRefusal::TooLong:
      return "The folder name is too long: it may have at most " +
             std::to_string(LongestEntry(facts.LongestName)) + " characters, this one has " +
             std::to_string(facts.Entry.size()) + ".";
    case DestinationRefusal::NoSuchDrive:
      return "There is no drive " + facts.Entry.substr(0, 2) + " on this computer.";
    case DestinationRefusal::IsAFile:
      return facts.Entry + " is a file, not a folder.";
    case DestinationRefusal::FileInTheWay:
      return "The folder " + facts.Entry + " cannot be created: " + facts.Path +
             " is a file, not a folder.";
    case DestinationRefusal::CannotCreate:
      return "Setup cannot create the folder " + facts.Path + ": " + facts.Reason + ".";
    case DestinationRefusal::None:
    case DestinationRefusal::NotEnoughSpace:
      break;
  }
  return std::string();
}
