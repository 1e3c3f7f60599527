#include "ui/destination_pure.h"

#include "run/profile.h"
#include "system/files_pure.h"

#include <vector>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The parts of a path below its drive's root ("C:\\A\\B" from 3 on gives A and B), resolved:
// empty parts and "." dropped, ".." taking away the part before it. False when a part ends
// with a blank or a dot, which Windows drops (and "..." is such a part).
bool ResolvedParts(const std::string& entry, size_t from, std::vector<std::string>* parts) {
  size_t at = from;
  while (at < entry.size()) {
    size_t end = at;
    while (end < entry.size() && !IsSeparator(entry[end])) ++end;
    const std::string part = entry.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts->empty()) parts->pop_back();
      continue;
    }
    if (part.back() == ' ' || part.back() == '.') return false;
    parts->push_back(part);
  }
  return true;
}

}  // namespace

bool DestinationEntryPasses(const std::string& entry) {
  return entry.size() >= 3 && entry[0] >= 'A' && entry[0] <= 'Z' && entry[1] == ':' &&
         IsSeparator(entry[2]);
}

DestinationRefusal DestinationTextRefusal(const std::string& typed, size_t longestName,
                                          std::string* path) {
  // Blanks at the end are a slip of the keyboard; Windows would drop them from the last folder
  // only once it has been created, and the files would then miss it.
  const std::string entry = typed.substr(0, typed.find_last_not_of(' ') + 1);
  if (entry.size() < 2) return DestinationRefusal::TooShort;
  if (!DestinationEntryPasses(entry)) {
    if (IsSeparator(entry[0]))
      return IsSeparator(entry[1]) ? DestinationRefusal::NetworkPath : DestinationRefusal::NoDrive;
    if (entry[0] >= 'a' && entry[0] <= 'z' && entry[1] == ':')
      return DestinationRefusal::LowerCaseDrive;
    if (entry[0] >= 'A' && entry[0] <= 'Z' && entry[1] == ':')
      return DestinationRefusal::DriveRelative;
    return DestinationRefusal::NoDriveLetter;
  }
  // A pattern would pass the directory test by its directory part, and break every
  // path joined to it later.
  if (HasWildcards(entry)) return DestinationRefusal::Wildcards;
  std::vector<std::string> parts;
  if (!ResolvedParts(entry, 3, &parts)) return DestinationRefusal::BadPart;
  std::string whole = entry.substr(0, 2) + "\\";
  for (size_t i = 0; i < parts.size(); ++i) whole += (i > 0 ? "\\" : "") + parts[i];
  if (JoinPath(whole, std::string(longestName, 'x')).size() > LongestPathLength)
    return DestinationRefusal::TooLong;
  if (path != nullptr) *path = whole;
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
    case DestinationRefusal::NoDrive:
      return "The folder " + facts.Entry +
             " names no drive: please enter a drive letter, a colon and a folder, such as C:" +
             facts.Entry + ".";
    case DestinationRefusal::DriveRelative: {
      const std::string drive = facts.Entry.substr(0, 2);
      const std::string rest = facts.Entry.substr(2);
      return facts.Entry + " is not a whole path: it names a folder below whichever folder is "
             "current on drive " + drive + ". Please enter the path from the root of the drive, "
             "such as " + drive + "\\" + (rest.empty() ? ProductName : rest) + ".";
    }
    case DestinationRefusal::BadPart:
      return "The folder name " + facts.Entry +
             " has a part that ends with a blank or a dot, which Windows drops from folder "
             "names.";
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
