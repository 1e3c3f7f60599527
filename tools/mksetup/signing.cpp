// Finding osslsigncode and signing the packed setup program with it: the signer runs as a
// child of mksetup that ends with it, and what the signing leaves in the temporary folder goes
// on every way out, a signal's included.
#include "signing.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "command_line.h"
#include "file_io.h"
#include "media/signature_pure.h"
#include "setup_program.h"

#ifdef _WIN32
#include <windows.h>

#include <random>
#else
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The most bytes of a password file read: far above any password.
constexpr uint64_t PasswordFileLimit = 4096;
// The files a signing makes in its folder, by their names there.
constexpr const char* SigningFiles[] = {"unsigned.exe", "signed.exe", "osslsigncode.log"};
constexpr size_t SigningFileCount = sizeof SigningFiles / sizeof SigningFiles[0];
// The longest path of the folder or a file in it that the clean-up keeps.
constexpr size_t CleanupPathBytes = 4096;

// What must be undone when mksetup is stopped while it signs: the folder, its files and the
// child. Written by SignProgram only, before and after the child runs; read by the signal (or
// console) handler, so in plain arrays.
struct PendingSigning {
  char Folder[CleanupPathBytes];
  char Files[SigningFileCount][CleanupPathBytes];
#ifdef _WIN32
  HANDLE Job;      // the job that holds osslsigncode; closing it ends the signer
  HANDLE Process;  // osslsigncode
#else
  pid_t Owner;           // mksetup itself: a child between fork and exec undoes nothing
  volatile pid_t Child;  // osslsigncode, while it runs
#endif
};
PendingSigning Pending = {};

// Ends the signer and removes what the signing made. Async-signal-safe on POSIX systems.
void UndoSigning() {
#ifdef _WIN32
  if (Pending.Job != nullptr) TerminateJobObject(Pending.Job, 1);
  if (Pending.Process != nullptr) WaitForSingleObject(Pending.Process, 5000);
  for (const char* file : Pending.Files)
    if (file[0] != '\0') DeleteFileA(file);
  if (Pending.Folder[0] != '\0') RemoveDirectoryA(Pending.Folder);
#else
  if (Pending.Child > 0) {
    kill(Pending.Child, SIGKILL);
    waitpid(Pending.Child, nullptr, 0);
  }
  for (const char* file : Pending.Files)
    if (file[0] != '\0') unlink(file);
  if (Pending.Folder[0] != '\0') rmdir(Pending.Folder);
#endif
}

#ifdef _WIN32
// Ctrl+C, Ctrl+Break or the console closed: undo, then let the system end mksetup.
BOOL WINAPI StopSigning(DWORD) {
  UndoSigning();
  return FALSE;
}
#else
constexpr int StoppingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction Earlier[3];      // the handlers in place before the signing
struct sigaction EarlierPipe;     // SIGPIPE's: ignored while the password is written

// A stopping signal: undo, then die of the signal as without the handler.
extern "C" void StopSigning(int signal) {
  if (getpid() == Pending.Owner) UndoSigning();
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal, &plain, nullptr);
  raise(signal);
}
#endif

// Notes the folder and its files for the clean-up and puts the handlers in place. false when a
// path is longer than the clean-up keeps.
bool StartCleanup(const std::string& folder) {
  Pending = PendingSigning();
  if (folder.size() + 32 >= CleanupPathBytes) return false;
  for (size_t i = 0; i < SigningFileCount; ++i) {
    const std::string path = JoinDir(folder, SigningFiles[i]);
    std::memcpy(Pending.Files[i], path.c_str(), path.size() + 1);
  }
  std::memcpy(Pending.Folder, folder.c_str(), folder.size() + 1);
#ifdef _WIN32
  SetConsoleCtrlHandler(StopSigning, TRUE);
#else
  Pending.Owner = getpid();
  struct sigaction handler = {};
  handler.sa_handler = StopSigning;
  sigfillset(&handler.sa_mask);
  for (size_t i = 0; i < 3; ++i) sigaction(StoppingSignals[i], &handler, &Earlier[i]);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &EarlierPipe);
#endif
  return true;
}

// Removes what the signing made and puts the earlier handlers back.
void EndCleanup() {
#ifdef _WIN32
  UndoSigning();
  SetConsoleCtrlHandler(StopSigning, FALSE);
  Pending = PendingSigning();
#else
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);  // no handler between the removal and the reset
  UndoSigning();
  for (size_t i = 0; i < 3; ++i) sigaction(StoppingSignals[i], &Earlier[i], nullptr);
  sigaction(SIGPIPE, &EarlierPipe, nullptr);
  Pending = PendingSigning();
  sigprocmask(SIG_SETMASK, &before, nullptr);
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

// osslsigncode's arguments, the program's path first.
std::vector<std::string> SignerArguments(const Signing& signing, const std::string& in,
                                         const std::string& out) {
  std::vector<std::string> arguments = {signing.Signer, "sign", "-pkcs12", signing.Sign};
  // The password comes through standard input ("-"), where no one else can read it.
  if (!signing.SignPassword.empty()) arguments.insert(arguments.end(), {"-readpass", "-"});
  arguments.insert(arguments.end(), {"-h", "sha256"});
  if (!signing.Time.empty()) arguments.insert(arguments.end(), {"-time", signing.Time});
  arguments.insert(arguments.end(), {"-in", in, "-out", out});
  return arguments;
}

#ifdef _WIN32
// Runs the signer with the password on its standard input and its output into log, in a job
// that ends it when mksetup ends. false when it could not run or did not succeed.
bool RunSigner(const std::vector<std::string>& arguments, const std::string& password,
               const std::string& log) {
  std::string command;
  for (const std::string& argument : arguments)
    command += (command.empty() ? "\"" : " \"") + argument + "\"";  // no file name holds a '"'
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return false;
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE output = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  Pending.Job = CreateJobObjectA(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = readEnd;
  start.hStdOutput = output;
  start.hStdError = output;
  PROCESS_INFORMATION process = {};
  bool ok = output != INVALID_HANDLE_VALUE && Pending.Job != nullptr &&
            SetInformationJobObject(Pending.Job, JobObjectExtendedLimitInformation, &limits,
                                    sizeof limits) &&
            CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE,
                           CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &start, &process);
  if (ok) {
    Pending.Process = process.hProcess;
    ok = AssignProcessToJobObject(Pending.Job, process.hProcess) != 0;
    if (ok) ResumeThread(process.hThread);
    else TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
  }
  CloseHandle(readEnd);
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  DWORD written = 0;
  if (ok && !password.empty())
    WriteFile(writeEnd, password.data(), static_cast<DWORD>(password.size()), &written, nullptr);
  CloseHandle(writeEnd);
  DWORD code = 1;
  if (ok) ok = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(process.hProcess, &code) && code == 0;
  if (Pending.Process != nullptr) CloseHandle(Pending.Process);
  Pending.Process = nullptr;
  if (Pending.Job != nullptr) CloseHandle(Pending.Job);
  Pending.Job = nullptr;
  return ok;
}
#else
// Runs the signer with the password on its standard input and its output into log; the child
// ends when mksetup does (PR_SET_PDEATHSIG), and a stopping signal ends it too. false when it
// could not run or did not succeed.
bool RunSigner(const std::vector<std::string>& arguments, const std::string& password,
               const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2] = {-1, -1};
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  std::fflush(nullptr);
  const pid_t child = output < 0 ? -1 : fork();
  if (child == 0) {
    // The child: it dies with mksetup, even one that was killed outright.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != Pending.Owner) _exit(127);
    signal(SIGPIPE, SIG_DFL);  // ignored by mksetup meanwhile, which exec would keep
    if (dup2(pipeEnds[0], 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Pending.Child = child;
  close(pipeEnds[0]);
  if (output >= 0) close(output);
  // A signer that ends without reading gives EPIPE here (SIGPIPE is ignored meanwhile).
  for (size_t at = 0; child > 0 && at < password.size();) {
    const ssize_t put = write(pipeEnds[1], password.data() + at, password.size() - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    at += static_cast<size_t>(put);
  }
  close(pipeEnds[1]);
  if (child <= 0) return false;
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  Pending.Child = 0;
  return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

// SignProgram's work in folder, a folder of its own: *program (the setup program as packed,
// its own part the first ownBytes) is written there, signed by osslsigncode into a second
// file and read back. The signer must have left the packed program whole in front of its
// table: a signer that padded it would have put bytes between the file list and the end where
// the installer looks for it.
bool SignInFolder(const Signing& signing, const std::string& folder, size_t ownBytes,
                  std::vector<uint8_t>* program, std::string* reason) {
  const std::string unsignedPath = JoinDir(folder, SigningFiles[0]);
  const std::string signedPath = JoinDir(folder, SigningFiles[1]);
  const std::string logPath = JoinDir(folder, SigningFiles[2]);
  if (!WriteFreshFile(folder, SigningFiles[0], {program}, reason)) return false;
  std::vector<uint8_t> signedBytes, log;
  std::string why;
  if (!RunSigner(SignerArguments(signing, unsignedPath, signedPath), signing.SignPassword, logPath) ||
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

// A new folder below the temporary folder that only this user can enter; "" with *reason when
// none can be made.
std::string MakePrivateFolder(std::string* reason) {
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (error) {
    *reason = "no temporary folder to sign in (" + error.message() + ")";
    return "";
  }
#ifdef _WIN32
  std::random_device random;
  for (int tries = 0; tries < 100; ++tries) {
    const fs::path candidate = temporary / ("mksetup-sign-" + std::to_string(random()));
    if (fs::create_directory(candidate, error)) return candidate.string();
    if (error) break;
  }
  *reason = "no temporary folder to sign in could be made (" + error.message() + ")";
  return "";
#else
  // mkdtemp makes it new and private at once (mode 0700).
  std::string pattern = (temporary / "mksetup-sign-XXXXXX").string();
  if (mkdtemp(&pattern[0]) == nullptr) {
    *reason = "no temporary folder to sign in could be made in " + temporary.string() + " (" +
              std::strerror(errno) + ")";
    return "";
  }
  return pattern;
#endif
}

}  // namespace

bool ReadPasswordFile(const std::string& path, std::string* password, std::string* reason) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes, reason, PasswordFileLimit)) {
    *reason += " (the file that --sign-password-file names)";
    return false;
  }
  const std::string text(bytes.begin(), bytes.end());
  *password = text.substr(0, text.find_first_of("\r\n"));
  return true;
}

bool SigningTime(std::string* seconds, std::string* reason) {
  seconds->clear();
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || epoch[0] == '\0') return true;
  int64_t value = 0;
  // osslsigncode takes a time up to 2106 (32 bits unsigned); a signature's time is UTC.
  if (!ParseNumber(epoch, 0, UINT32_MAX, &value)) {
    *reason = std::string("SOURCE_DATE_EPOCH=") + epoch + " is no time in whole seconds since "
              "1970 (0 to 4294967295); it gives the signing time of a signed setup program";
    return false;
  }
  *seconds = std::to_string(value);
  return true;
}

bool SignProgram(const Signing& signing, size_t ownBytes, std::vector<uint8_t>* program,
                 std::string* reason) {
  const std::string folder = MakePrivateFolder(reason);
  if (folder.empty()) return false;
  if (!StartCleanup(folder)) {
    std::error_code error;
    fs::remove(fs::path(folder), error);
    *reason = folder + ": a path too long to sign in";
    return false;
  }
  const bool done = SignInFolder(signing, folder, ownBytes, program, reason);
  EndCleanup();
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
