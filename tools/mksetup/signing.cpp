// Finding osslsigncode and signing the packed setup program with it.
#include "signing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "file_io.h"
#include "media/signature_pure.h"
#include "setup_program.h"

namespace fs = std::filesystem;

namespace {

// One argument of a command line for the system's command interpreter.
std::string ShellQuoted(const std::string& text) {
#ifdef _WIN32
  return "\"" + text + "\"";  // no Windows file name holds a '"'
#else
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

// What a program wrote, as one line: its lines joined by "; ", at most 500 characters.
std::string OneLine(const std::vector<uint8_t>& text) {
  std::string line;
  for (uint8_t c : text) {
    if (c == '\n' || c == '\r') {
      if (!line.empty() && line.back() != ' ') line += "; ";
    } else if (line.size() < 500) {
      line += static_cast<char>(c);
    }
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == ';')) line.pop_back();
  return line;
}

// SignProgram's work in folder, a folder of its own: *program (the setup program as packed,
// its own part the first ownBytes) is written there, signed by osslsigncode into a second
// file and read back. The signer must have left the packed program whole in front of its
// table: a signer that padded it would have put bytes between the file list and the end where
// the installer looks for it.
bool SignInFolder(const Signing& signing, const fs::path& folder, size_t ownBytes,
                  std::vector<uint8_t>* program, std::string* reason) {
  const std::string unsignedPath = (folder / "unsigned.exe").string();
  const std::string signedPath = (folder / "signed.exe").string();
  const std::string passwordPath = (folder / "password").string();
  const std::string logPath = (folder / "osslsigncode.log").string();
  const std::vector<uint8_t> password(signing.SignPassword.begin(), signing.SignPassword.end());
  if (!WriteWholeFile(unsignedPath, {program}, reason) ||
      (!password.empty() && !WriteWholeFile(passwordPath, {&password}, reason)))
    return false;
  // The password goes in a file, not on the command line, where others could read it.
  std::string command = ShellQuoted(signing.Signer) + " sign -pkcs12 " + ShellQuoted(signing.Sign) +
                        (password.empty() ? "" : " -readpass " + ShellQuoted(passwordPath)) +
                        " -h sha256 -in " + ShellQuoted(unsignedPath) + " -out " +
                        ShellQuoted(signedPath) + " >" + ShellQuoted(logPath) + " 2>&1";
#ifdef _WIN32
  command = "\"" + command + "\"";  // cmd.exe takes off the outer pair of quotes
#endif
  std::fflush(nullptr);
  std::vector<uint8_t> signedBytes, log;
  std::string why;
  if (std::system(command.c_str()) != 0 ||
      !ReadWholeFile(signedPath, &signedBytes, &why, MaxSetupProgramBytes)) {
    const std::string words = ReadWholeFile(logPath, &log, &why) ? OneLine(log) : "";
    *reason = "osslsigncode could not sign the setup program with " + signing.Sign +
              (words.empty() ? std::string() : ": " + words);
    return false;
  }
  uint64_t end = 0;
  const size_t headers = std::min(signedBytes.size(), ProgramHeaderBytes);
  if (FindDataEnd(signedBytes.data(), headers, signedBytes.size(), &end) != DataEndResult::Signed ||
      end != program->size() ||
      !std::equal(program->begin() + static_cast<std::ptrdiff_t>(ownBytes), program->end(),
                  signedBytes.begin() + static_cast<std::ptrdiff_t>(ownBytes))) {
    *reason = "osslsigncode did not append its signature right behind the file list (it padded "
              "or changed the program's end): the installer would not find the list";
    return false;
  }
  *program = std::move(signedBytes);
  return true;
}

}  // namespace

bool SignProgram(const Signing& signing, size_t ownBytes, std::vector<uint8_t>* program,
                 std::string* reason) {
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  fs::path folder;
  std::random_device random;
  for (int tries = 0; !error && folder.empty() && tries < 100; ++tries) {
    const fs::path candidate = temporary / ("mksetup-sign-" + std::to_string(random()));
    if (fs::create_directory(candidate, error)) folder = candidate;
  }
  if (folder.empty()) {
    *reason = "no temporary folder to sign in could be made (" + error.message() + ")";
    return false;
  }
  fs::permissions(folder, fs::perms::owner_all, error);
  const bool done = !error && SignInFolder(signing, folder, ownBytes, program, reason);
  if (error) *reason = folder.string() + ": cannot be kept private (" + error.message() + ")";
  fs::remove_all(folder, error);
  return done;
}

std::string ProgramOnPath(const std::string& name) {
#ifdef _WIN32
  const char separator = ';';
  const std::string file = name + ".exe";
#else
  const char separator = ':';
  const std::string& file = name;
#endif
  const char* variable = std::getenv("PATH");
  const std::string folders = variable != nullptr ? variable : "";
  for (size_t start = 0; start < folders.size();) {
    const size_t stop = std::min(folders.find(separator, start), folders.size());
    const std::string path = JoinDir(folders.substr(start, stop - start), file);
    std::error_code error;
    const fs::perms runnable =
        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    if (stop > start && IsRegularFile(path) &&
        (fs::status(fs::path(path), error).permissions() & runnable) != fs::perms::none)
      return path;
    start = stop + 1;
  }
  return "";
}
