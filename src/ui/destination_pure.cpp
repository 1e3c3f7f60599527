#include "ui/destination_pure.h"

#include "run/profile.h"
#include "run/texts.h"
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
  const char* const entry = facts.Entry.c_str();
  const std::string drive = facts.Entry.substr(0, 2);
  switch (refusal) {
    case DestinationRefusal::TooShort:
    case DestinationRefusal::NoDriveLetter:
      return Words(PvEnterDriveAndFolder, example.c_str());
    case DestinationRefusal::NoDrive:
      return Words(PvFolderNamesNoDrive, entry);
    case DestinationRefusal::DriveRelative:
      return Words(PvFolderDriveRelative, entry, drive.c_str(),
                   facts.Entry.size() > 2 ? entry + 2 : ProductName.c_str());
    case DestinationRefusal::BadPart:
      return Words(PvFolderPartEnds, entry);
    case DestinationRefusal::NetworkPath:
      return Words(PvFolderOnNetwork, ProductName.c_str(), entry, example.c_str());
    case DestinationRefusal::LowerCaseDrive: {
      const char capital[] = {static_cast<char>(facts.Entry[0] - 'a' + 'A'), '\0'};
      return Words(PvDriveLowerCase, capital, drive.c_str());
    }
    case DestinationRefusal::Wildcards:
      return Words(PvFolderWildcards, entry);
    case DestinationRefusal::TooLong:
      return Words(PvFolderTooLong,
                   Decimal(static_cast<int64_t>(LongestEntry(facts.LongestName))).Digits,
                   Decimal(static_cast<int64_t>(facts.Entry.size())).Digits);
    case DestinationRefusal::NoSuchDrive:
      return Words(PvNoSuchDrive, drive.c_str());
    case DestinationRefusal::IsAFile:
      return Words(PvFolderIsAFile, entry);
    case DestinationRefusal::FileInTheWay:
      return Words(PvFileInTheWay, entry, facts.Path.c_str());
    case DestinationRefusal::CannotCreate:
      return Words(PvFolderNotCreated, facts.Path.c_str(), facts.Reason.c_str());
    case DestinationRefusal::OtherProduct:
      return Words(PvFolderOfAnotherProduct, entry, facts.Reason.c_str(), ProductName.c_str());
    case DestinationRefusal::None:
    case DestinationRefusal::NotEnoughSpace:
      break;
  }
  return std::string();
}
