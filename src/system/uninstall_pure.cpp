/*
 * Builds the eleven uninstall-entry values from the facts, as a fixed table copied out in the
 * order they are written. It also reads the program path from a stored command line and quotes one
 * argument for the C run time's splitting. Finally it names the folder of the uninstaller's
 * temporary copy from a process id and a try number.
 */
#include "system/uninstall_pure.h"

#include "system/files_pure.h"
#include "system/install_record_pure.h"

namespace {

constexpr int64_t BytesPerKilobyte = 1024;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// "C:\X\" -> "C:\X"; "C:\" and "C:" stay.
std::string WithoutTrailingBackslash(std::string dir) {
  while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

uint32_t Kilobytes(int64_t bytes) {
  // A size of zero or less gives 0. Otherwise it rounds up: 1 byte and 1024 bytes give 1, and 1025
  // bytes give 2. Anything above 0xFFFFFFFF kilobytes is held at that maximum.
  if (bytes <= 0) return 0;
  const int64_t kb = (bytes + BytesPerKilobyte - 1) / BytesPerKilobyte;
  return kb > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(kb);
}

}  // namespace

void UninstallEntryValues(const UninstallEntryFacts& facts,
                          UninstallEntryValue (&values)[UninstallEntryValueCount]) {
  const EntryValueKind text = EntryValueKind::Text;
  const EntryValueKind number = EntryValueKind::Number;
  // Text values carry 0 as their number, and number values carry an empty text. Only the field
  // matching Kind is written.
  const UninstallEntryValue table[UninstallEntryValueCount] = {
      {"DisplayName", text, facts.ProductName, 0},
      {"UnInstallString", text, Quoted(facts.UninstallerPath), 0},
      {"QuietUninstallString", text, Quoted(facts.UninstallerPath) + " /SILENT", 0},
      {"DisplayIcon", text, facts.MainProgramPath, 0},
      {"DisplayVersion", text, facts.ProductVersion, 0},
      {"Publisher", text, facts.Publisher, 0},
      {"InstallLocation", text, WithoutTrailingBackslash(facts.InstallDir), 0},
      {"EstimatedSize", number, std::string(), Kilobytes(facts.UnpackedBytes)},
      {"NoModify", number, std::string(), 1},
      {"NoRepair", number, std::string(), 1},
      {RecordSha256Value, text, facts.RecordSha256, 0},
  };
  for (int i = 0; i < UninstallEntryValueCount; ++i) values[i] = table[i];
}

std::string CommandProgramPath(const std::string& command) {
  // Leading blanks are skipped; an empty or all-blank command gives the empty path.
  size_t start = command.find_first_not_of(' ');
  if (start == std::string::npos) return std::string();
  if (command[start] == '"') {
    const size_t end = command.find('"', start + 1);
    // A quote that never closes gives everything after it: "\"C:\A B\U.exe" gives C:\A B\U.exe.
    return end == std::string::npos ? command.substr(start + 1)
                                    : command.substr(start + 1, end - start - 1);
  }
  // Unquoted, "C:\A B\U.exe /SILENT" is cut at " /" to C:\A B\U.exe, and trailing blanks are then
  // dropped.
  const size_t switches = command.find(" /", start);
  std::string path = command.substr(start, switches == std::string::npos ? std::string::npos
                                                                          : switches - start);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  return path;
}

std::string QuotedArgument(const std::string& text) {
  size_t trailing = 0;
  while (trailing < text.size() && text[text.size() - 1 - trailing] == '\\') ++trailing;
  return "\"" + text + std::string(trailing, '\\') + "\"";
}

std::string UninstallerCopyFolder(const std::string& tempRoot, unsigned long pid, int attempt) {
  // With pid 4120 and attempt 2 this gives tempRoot\UnInstal-4120-2.
  return JoinPath(tempRoot, "UnInstal-" + std::to_string(pid) + "-" + std::to_string(attempt));
}
