/*
 * Works on path and file-name strings only, with no file system access: joining and splitting
 * paths, proposing an install folder, and checking a name or a path against Windows' rules.
 * FileNameProblem uses IsDeviceName, and GroupNameRefusal builds on FileNameProblem. SameEntryName
 * compares names without regard to case through the 1252 folding below. ParentFolders lists the
 * folders above a path so that they can be created from the top down.
 */
#include "system/files_pure.h"

#include "run/texts.h"

#include <cstddef>
#include <cstdint>

namespace {

// Position of the last '\' or ':', or npos when there is neither.
size_t LastSeparator(const std::string& path) { return path.find_last_of("\\:"); }

}  // namespace

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  // A directory that already ends in a backslash, such as the root "C:\", takes the name without
  // another one: "C:\" and "a.txt" give "C:\a.txt".
  if (directory.back() == '\\') return directory + name;
  return directory + '\\' + name;
}

std::string ProposedFolder(const std::string& defaultDestination,
                           const std::string& programFiles) {
  static const char Built[] = "C:\\PROGRAM FILES\\";
  const size_t length = sizeof Built - 1;
  // A destination that is the prefix itself, or shorter, has nothing below the prefix to move, so
  // "C:\PROGRAM FILES\" stays as it is.
  if (defaultDestination.size() <= length) return defaultDestination;
  for (size_t i = 0; i < length; ++i)
    if (AsciiUpper(defaultDestination[i]) != Built[i]) return defaultDestination;
  // The rest after the prefix keeps its own case: "c:\program files\Foo\Bar" with programFiles
  // "D:\Apps" gives "D:\Apps\Foo\Bar".
  return JoinPath(programFiles, defaultDestination.substr(length));
}

bool IsFullPath(const std::string& path) {
  // An empty path gives '\0', which fails the letter test, and path[1] and path[2] are only read
  // once the size is known to be at least 3.
  const char drive = AsciiUpper(path.empty() ? '\0' : path[0]);
  return path.size() >= 3 && drive >= 'A' && drive <= 'Z' && path[1] == ':' && path[2] == '\\';
}

bool IsDeviceName(const std::string& name) {
  // Without a dot, find gives npos and substr takes the whole name, so "con", "con.txt" and "CON
  // .log" all give the stem "CON" once the trailing blanks are gone.
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = AsciiUpper(c);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"}) {
    if (stem == device) return true;
  }
  // Only a four-character stem can be COM or LPT plus one character, so "COM10" and "LPT" are not
  // devices here.
  if (stem.size() != 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) {
    return false;
  }
  const unsigned char last = static_cast<unsigned char>(stem[3]);
  return (last >= '0' && last <= '9') || last == 0xB9 || last == 0xB2 || last == 0xB3;
}

namespace {

// The capital of a 1252 letter: a-z, à-þ (not ÷), and š œ ž ÿ, whose capitals lie in 0x8A-0x9F.
uint8_t Cp1252Upper(uint8_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 0x10;
  return c == 0xFF ? 0x9F : c;
}

}  // namespace

bool SameEntryName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Cp1252Upper(static_cast<uint8_t>(a[i])) != Cp1252Upper(static_cast<uint8_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string FileNameProblem(const std::string& name) {
  if (name.empty()) return TextOf(PvNameEmpty);
  for (unsigned char c : name) {
    if (c < 0x20) return TextOf(PvNameControlCharacter);
    const char held[] = {static_cast<char>(c), '\0'};
    if (std::string("\\/:*?\"<>|").find(held[0]) != std::string::npos)
      return Words(PvNameHoldsCharacter, held);
  }
  if (name == "." || name == "..") return Words(PvNameIsDirectory, name.c_str());
  // This is tested after "." and "..", which also end with a dot but get a message of their own.
  if (name.back() == '.' || name.back() == ' ') return TextOf(PvNameEndsWithDot);
  if (IsDeviceName(name)) return TextOf(PvNameIsDevice);
  return std::string();
}

std::string GroupNameRefusal(const std::string& name) {
  constexpr size_t LongestGroup = LongestFileName - 4;  // room for ".LNK"
  std::string problem = FileNameProblem(name);
  // The length is only tested when the name has no other problem, so the message gives a single
  // reason; LongestGroup is 255 - 4 = 251.
  if (problem.empty() && name.size() > LongestGroup)
    problem = Words(PvNameTooLong, Decimal(static_cast<int64_t>(name.size())).Digits,
                    Decimal(LongestGroup).Digits);
  return problem.empty() ? problem : Words(PvGroupNameRefused, name.c_str(), problem.c_str());
}

bool HasWildcards(const std::string& path) {
  return path.find_first_of("*?") != std::string::npos;
}

std::string DirectoryPart(const std::string& path) {
  const size_t separator = LastSeparator(path);
  // The separator is kept: "C:\A\b.txt" gives "C:\A\", and "C:b.txt" gives "C:".
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string ReplaceExtension(const std::string& name, const std::string& extension) {
  const size_t separator = LastSeparator(name);
  const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  const size_t dot = name.rfind('.');
  // A dot before the last separator belongs to a folder, not to the name: "C:\a.b\c" with ".txt"
  // gives "C:\a.b\c.txt".
  if (dot == std::string::npos || dot < nameStart) return name + extension;
  return name.substr(0, dot) + extension;
}

std::string UpperExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  std::string extension = name.substr(dot);
  for (char& c : extension) c = AsciiUpper(c);
  return extension;
}

bool IsHelpFile(const std::string& name) { return UpperExtension(name) == ".HLP"; }

bool IsKeptDataFile(const std::string& name) {
  const std::string extension = UpperExtension(name);
  return extension == ".LIB" || extension == ".DTP";
}

std::vector<std::string> ParentFolders(const std::string& path) {
  std::vector<std::string> parents;
  // The first character that may start a folder's name: after "X:" and its root backslash.
  size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  if (start < path.size() && path[start] == '\\') ++start;
  const size_t last = path.find_last_not_of('\\');  // a trailing backslash ends no parent
  // An empty path, or one made only of backslashes, has no parent folders.
  if (last == std::string::npos) return parents;
  for (size_t at = path.find('\\', start); at != std::string::npos && at < last;
       at = path.find('\\', at + 1)) {
    // A backslash at start, or one right after another, would give the root or an empty part. For
    // example, "C:\A\\B\C" gives "C:\A" and "C:\A\\B", and "C:\A\" gives nothing because its only
    // later backslash is not before last.
    if (at > start && path[at - 1] != '\\') parents.push_back(path.substr(0, at));
  }
  return parents;
}
