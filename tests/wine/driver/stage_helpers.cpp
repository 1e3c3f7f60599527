/*
 * Gives the work-stage tests their test data and their control over a started stage process.
 * MakeStageDisks writes product files under dir\product and packs them with a copy of the test
 * program itself. StartStages then runs that copy with --run-stage and arguments in the order
 * stage_child reads them, and Finish waits for it and parses the key=value lines it wrote. Tests
 * drive the stage's windows by caption, rewrite the packed end of the program through
 * ChangePackedParts, and place Unix links from inside Wine with RunOnUnixPath. StageTest's methods
 * share Dir, Dest, Win, Result, Files and Set, so MakeFolders must come before PackDisks, and both
 * before Start.
 */
#include "driver/stage_helpers.h"

#include <cstring>
#include <fstream>

#include "media/copy_stage_pure.h"
#include "media/trailer_pure.h"
#include "run/profile.h"
#include "system/files.h"
#include "system/files_pure.h"

namespace {

constexpr int StageExitMs = 60000;  // the longest a started copy may take to end

// Keeps what follows the last backslash, slash or colon: "C:\t\prog.exe" gives "prog.exe", and a
// name without any of them is kept whole.
std::string BaseNameOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The same size and seed always give the same bytes.
std::string ProductBytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 12345u;
  // The state's top four bits pick the kind of byte. Values 0 to 5, six in sixteen, give a
  // pseudo-random byte; the rest give the phrase's letter at i mod 17.
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    // Runs of text with random bytes between them: the encoder finds matches, but not many.
    bytes[i] = (state >> 28) < 6 ? static_cast<char>(state >> 16) : "Marrowgate files "[i % 17];
  }
  return bytes;
}

// files must hold at least the main program, which comes first; only the files after it go into
// the list for MakeDisks.
bool MakeStageDisks(const std::string& dir, const std::vector<ProductFile>& files, int disks,
                    DiskSet* set, std::string* log) {
  std::string product = dir + "\\product";
  CreateDirectoryA(product.c_str(), nullptr);
  std::vector<std::string> paths;
  for (const ProductFile& f : files) {
    paths.push_back(product + "\\" + f.Name);
    if (!WriteBytes(paths.back(), f.Bytes)) return false;
  }
  std::string main = paths.front();
  paths.erase(paths.begin());
  std::string out = dir + "\\disks";
  // The test program itself is the setup program on the disks, so the copy on disk 1 can be
  // started with --run-stage.
  if (!MakeDisks(out, OwnProgramPath(), main, paths, disks, log)) return false;
  set->Disk1 = out + "\\disk1";
  set->Program = set->Disk1 + "\\" + BaseNameOf(OwnProgramPath());
  set->Volumes.clear();
  for (int k = 1; k <= disks; ++k)
    set->Volumes.push_back(out + "\\disk" + std::to_string(k) + "\\" + VolumeName(VolumeFile, k));
  return true;
}

Process StartStages(const DiskSet& set, const std::string& mode, int diskCount,
                    const std::string& destDir, const std::string& windowsDir,
                    const std::string& resultFile) {
  // Removed first, so that a result left by an earlier run cannot be read as this run's result.
  DeleteFileA(resultFile.c_str());
  // The paths are quoted for spaces. The order (mode, count, destination, Windows directory,
  // result file) is the one RunStageChildIfAsked reads.
  return Launch(set.Program, "--run-stage " + mode + " " + std::to_string(diskCount) + " \"" +
                                 destDir + "\" \"" + windowsDir + "\" \"" + resultFile + "\"");
}

std::map<std::string, std::string> ReadStageResults(const std::string& resultFile) {
  std::map<std::string, std::string> results;
  std::ifstream in(resultFile);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    // Split at the first '=', so a value may hold '='. Lines without one are skipped, a repeated
    // key keeps the last value, and a missing file gives an empty map.
    if (eq != std::string::npos) results[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return results;
}

namespace {
// Input and output of one EnumWindows pass: the caption and process sought, and the window found,
// or null.
struct NowContext {
  const std::string* Caption;
  DWORD Pid;
  HWND Found;
};
BOOL CALLBACK MatchNow(HWND window, LPARAM param) {
  NowContext* ctx = reinterpret_cast<NowContext*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // Windows of other processes, and hidden ones, are passed over, so a dialog counts only once it
  // shows.
  if (pid != ctx->Pid || !IsWindowVisible(window)) return TRUE;
  char text[256];
  // The owning process may be busy: a timeout rather than a hang.
  DWORD_PTR n = 0;
  // n is the number of characters copied, so the caption is compared exactly, without relying on a
  // terminator. A window that does not answer within 200 ms is skipped for this pass.
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, 200, &n))
    return TRUE;
  if (*ctx->Caption == std::string(text, n)) {
    ctx->Found = window;
    // FALSE stops EnumWindows at the first match.
    return FALSE;
  }
  return TRUE;
}
}  // namespace

HWND WaitWindowNow(const std::string& caption, DWORD pid, int timeoutMs) {
  DWORD start = GetTickCount();
  ProcessWatch owner(pid);
  for (;;) {
    NowContext ctx = {&caption, pid, nullptr};
    EnumWindows(MatchNow, reinterpret_cast<LPARAM>(&ctx));
    if (ctx.Found) return ctx.Found;
    // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap.
    if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return nullptr;
    // A process that has ended will not show the window, so the wait stops early.
    if (owner.Ended('"' + caption + '"')) return nullptr;
    Sleep(1);
  }
}

// Posted rather than sent, so the caller does not block while the dialog handles the click. The
// button's handle goes in lParam, as with a real click.
void PostCancelClick(HWND dialog) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

bool ChangePackedParts(const std::string& program, const std::function<bool(PackedParts*)>& change) {
  std::string bytes;
  PackedLengths lengths;
  if (!ReadBytes(program, &bytes) || bytes.size() < static_cast<size_t>(TrailerSumBytes) ||
      ReadTrailerSum(reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() - TrailerSumBytes,
                     bytes.size(), &lengths) != TrailerSumResult::Ok)
    return false;
  // The packed end is the file's last PackedEndBytes(lengths) bytes. Its three parts follow one
  // another from front, in the order Front, Sums, List.
  const size_t front = bytes.size() - static_cast<size_t>(PackedEndBytes(lengths));
  PackedParts parts = {bytes.substr(front, lengths.Front),
                       bytes.substr(front + lengths.Front, lengths.Sums),
                       bytes.substr(front + lengths.Front + lengths.Sums, lengths.List)};
  // If change declines, nothing is written and the program stays as it was.
  if (!change(&parts)) return false;
  auto part = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
  const std::vector<uint8_t> end = JoinPackedEnd(part(parts.Front), part(parts.Sums), part(parts.List));
  // The image before the packed end is kept, and the rejoined end replaces the old one, whose
  // length may differ.
  bytes.resize(front);
  bytes.append(end.begin(), end.end());
  return WriteBytes(program, bytes);
}

bool KeepSumsOfFirstVolumes(const std::string& program, int count) {
  // count must lie from 1 to one less than the volume count, for example 1 or 2 of 3 sums. Any
  // other count, or sums that do not parse, leaves the program untouched.
  return ChangePackedParts(program, [count](PackedParts* parts) {
    VolumeSums sums;
    if (ParseVolumeSums(reinterpret_cast<const uint8_t*>(parts->Sums.data()), parts->Sums.size(),
                        &sums) != VolumeSumsResult::Ok ||
        count < 1 || count >= sums.Count)
      return false;
    sums.Count = count;
    uint8_t block[VolumeSumsMaxBytes];
    // WriteVolumeSums gives the number of bytes it wrote into block.
    parts->Sums.assign(reinterpret_cast<const char*>(block), WriteVolumeSums(sums, block));
    return true;
  });
}

std::string JoinedBytes(const std::vector<std::string>& paths) {
  std::string all;
  for (const std::string& p : paths) {
    std::string bytes;
    // One unreadable file makes the whole result empty.
    if (!ReadBytes(p, &bytes)) return "";
    all += bytes;
  }
  return all;
}

bool RunOnUnixPath(const std::string& command, const std::string& windowsPath) {
  typedef char*(CDECL * UnixNameProc)(LPCWSTR);
  // The export is looked up at run time. Where kernel32 lacks it, nothing runs and false is
  // returned.
  UnixNameProc unixName = reinterpret_cast<UnixNameProc>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return false;
  std::wstring wide(windowsPath.begin(), windowsPath.end());
  char* path = unixName(wide.c_str());
  if (path == nullptr) return false;
  std::string line = command + " \"" + path + "\"";
  // The Unix name is freed from the process heap as soon as it has been copied into the command
  // line.
  HeapFree(GetProcessHeap(), 0, path);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // A writable copy, since CreateProcessA may change the command line it is given.
  std::vector<char> text(line.begin(), line.end());
  text.push_back('\0');
  // Wine starts the Unix program but does not always report it as a process of its own: the
  // caller checks the outcome on the file itself.
  if (CreateProcessA(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                     &pi)) {
    // Waits at most 10 s; the exit code is not read.
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  return true;
}

namespace {

// Whether something that can be opened is at path (a link to a device included).
bool Openable(const std::string& path) {
  // Access 0 with every share mode only tests that the path opens, without asking for rights that
  // other handles could block.
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

bool UnixSymlink(const std::string& unixTarget, const std::string& windowsPath) {
  // -sfn replaces an existing link at the path instead of following it into a directory.
  if (!RunOnUnixPath("/bin/ln -sfn \"" + unixTarget + "\"", windowsPath)) return false;
  // The link can be seen from Windows only after the Unix side has made it, so the path is tried
  // every 20 ms for up to 5 s.
  for (int waited = 0; waited < 5000; waited += 20) {
    if (Openable(windowsPath)) return true;
    Sleep(20);
  }
  return false;
}

void RemoveUnixLink(const std::string& windowsPath) { RunOnUnixPath("/bin/rm -f", windowsPath); }

// Dest and Win are created empty below a fresh Dir. Result is only named here; the started stages
// write it.
void StageTest::MakeFolders(const std::string& name) {
  Dir = FreshDir(name);
  Dest = Dir + "\\dest";
  Win = Dir + "\\win";
  CreateDirectoryA(Dest.c_str(), nullptr);
  CreateDirectoryA(Win.c_str(), nullptr);
  Result = Dir + "\\result.txt";
}

void StageTest::PackDisks(int disks) {
  std::string log;
  // On failure, ASSERT_TRUE leaves this method with the packing log in the message.
  ASSERT_TRUE(MakeStageDisks(Dir, Files, disks, &Set, &log)) << log;
}

Process StageTest::Start(const std::string& mode, int diskCount) {
  return StartStages(Set, mode, diskCount, Dest, Win, Result);
}

std::map<std::string, std::string> StageTest::Finish(Process& p) {
  // The process is ended whether or not it exited in time, so no copy is left running. The results
  // are read in either case.
  bool ended = WaitExit(p, StageExitMs);
  EndProcess(p);
  EXPECT_TRUE(ended) << "the stage did not end (a window left open?)";
  return ReadStageResults(Result);
}

std::string StageTest::AnswerBox(const Process& p, const std::string& caption, int button) {
  std::string text;
  // Waits up to 20 s for the box in p's process and returns the text that Answer filled in.
  EXPECT_TRUE(Answer(caption, button, &text, 20000, p.Pid)) << "no box \"" << caption << '"';
  return text;
}

// Both files lie in Dest: the staging file, and the container under the main program's name.
std::string StageTest::Staging() const { return JoinPath(Dest, StagingFileName); }
std::string StageTest::Container() const { return JoinPath(Dest, MainProgramFile); }
