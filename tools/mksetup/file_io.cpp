// Reading and writing files, and the paths they are found by.
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr int ReadFlags = O_RDONLY | O_BINARY;
constexpr int FreshFlags = O_WRONLY | O_CREAT | O_EXCL | O_BINARY;
constexpr int FreshMode = S_IREAD | S_IWRITE;
#else
constexpr int ReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
constexpr int FreshFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int FreshMode = 0666;  // less the umask, as any file the user makes
#endif

// The words of a refusal of what is at path by the kind fstat gave.
std::string KindProblem(const std::string& path, unsigned mode) {
  if ((mode & S_IFMT) == S_IFDIR) return path + ": a folder, not a file";
  return path + ": no regular file (a pipe, a device or a socket)";
}

// Opens path for reading: a descriptor, or -1 with *reason. Never waits on a pipe to get a
// writer: the open does not block, and what it opened is then checked for its kind. A stream
// that kind takes (a pipe the command line names) is opened again to wait for its writer.
int OpenForReading(const std::string& path, FileKind kind, std::string* reason) {
#ifdef _WIN32
  const int nonBlocking = 0;  // a named pipe's open does not wait
#else
  const int nonBlocking = O_NONBLOCK;
#endif
  int fd = ::open(path.c_str(), ReadFlags | nonBlocking);
  if (fd < 0) {
    const int error = errno;
    std::error_code folderError;
    // Windows refuses to open a folder as a file (EACCES) without saying that it is one.
    *reason = error == ENOENT ? path + ": no such file"
              : fs::is_directory(fs::path(path), folderError)
                  ? path + ": a folder, not a file"
                  : path + ": cannot be opened for reading (" + std::strerror(error) + ")";
    return -1;
  }
  struct stat info = {};
  if (::fstat(fd, &info) != 0) {
    *reason = path + ": cannot be read (" + std::strerror(errno) + ")";
    ::close(fd);
    return -1;
  }
  const unsigned type = static_cast<unsigned>(info.st_mode) & S_IFMT;
  if (type == S_IFREG) return fd;
  if (type == S_IFDIR || kind == FileKind::Regular) {
    *reason = KindProblem(path, static_cast<unsigned>(info.st_mode));
    ::close(fd);
    return -1;
  }
#ifndef _WIN32
  if (type == S_IFIFO) {
    ::close(fd);
    fd = ::open(path.c_str(), ReadFlags);
    if (fd < 0) *reason = path + ": cannot be opened for reading (" + std::strerror(errno) + ")";
    return fd;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
  return fd;
}

// Reads up to count bytes into bytes; the count read (0 at the end), or -1 on an error.
long long ReadSome(int fd, uint8_t* bytes, size_t count) {
  for (;;) {
#ifdef _WIN32
    const int got = ::_read(fd, bytes, static_cast<unsigned>(std::min<size_t>(count, 1 << 30)));
#else
    const ssize_t got = ::read(fd, bytes, count);
#endif
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool SeekTo(int fd, uint64_t offset) {
#ifdef _WIN32
  return ::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) >= 0;
#else
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
#endif
}

// Writes all of count bytes; false with errno set when it cannot.
bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
#ifdef _WIN32
    const int put = ::_write(fd, bytes, static_cast<unsigned>(std::min<size_t>(count, 1 << 30)));
#else
    const ssize_t put = ::write(fd, bytes, count);
#endif
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    bytes += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

// inside's names, split at each '/'.
std::vector<std::string> Steps(const std::string& inside) {
  std::vector<std::string> steps;
  for (size_t start = 0; start <= inside.size();) {
    const size_t stop = std::min(inside.find('/', start), inside.size());
    steps.push_back(inside.substr(start, stop - start));
    start = stop + 1;
  }
  return steps;
}

// Why a folder at path, met on the way inside base, cannot be written into; empty when it can.
std::string FolderProblem(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(fs::path(path), error);
  if (fs::is_symlink(status))
    return path + ": a symbolic link; mksetup writes into no link (remove it, or choose another folder)";
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return path + ": a junction or link; mksetup writes into no link (remove it, or choose another folder)";
#endif
  if (!fs::is_directory(status)) return path + ": no folder";
  return "";
}

#ifndef _WIN32
// The folder base/steps[0..count) opened step by step without following a link below base: a
// descriptor, or -1 with *reason.
int OpenFolderInside(const std::string& base, const std::vector<std::string>& steps, size_t count,
                     std::string* reason) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *reason = base + ": cannot be opened as a folder (" + std::strerror(errno) + ")";
    return -1;
  }
  std::string path = base;
  for (size_t i = 0; i < count; ++i) {
    path = JoinDir(path, steps[i]);
    const int next = ::openat(fd, steps[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(fd);
    if (next < 0) {
      const std::string problem = FolderProblem(path);
      *reason = !problem.empty() ? problem
                                 : path + ": cannot be opened as a folder (" + std::strerror(error) + ")";
      return -1;
    }
    fd = next;
  }
  return fd;
}
#endif

}  // namespace

std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string JoinDir(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  char last = directory.back();
#ifdef _WIN32
  // Keep to the separator the folder was given with.
  if (last == '/' || last == '\\') return directory + name;
  const bool backslashes =
      directory.find('\\') != std::string::npos && directory.find('/') == std::string::npos;
  return directory + (backslashes ? "\\" : "/") + name;
#else
  return last == '/' ? directory + name : directory + "/" + name;
#endif
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(fs::path(path), error);
}

std::string ProgramFolder() {
#ifdef _WIN32
  char path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return "";
  const std::string program(path, length);
#else
  std::error_code error;
  const std::string program = fs::read_symlink("/proc/self/exe", error).string();
  if (error) return "";
#endif
  const size_t cut = program.find_last_of("/\\");
  return cut == std::string::npos ? "" : program.substr(0, cut);
}

bool FileLength(const std::string& path, uint64_t* length, std::string* reason) {
  std::error_code error;
  fs::path p = fs::path(path);
  if (!fs::exists(p, error)) {
    *reason = path + ": no such file";
    return false;
  }
  if (fs::is_directory(p, error)) {
    *reason = path + ": a folder, not a file";
    return false;
  }
  if (!fs::is_regular_file(p, error)) {
    *length = 0;  // a pipe or a device: its length shows only when it is read
    return true;
  }
  uintmax_t size = fs::file_size(p, error);
  if (error) {
    *reason = path + ": cannot tell its length (" + error.message() + ")";
    return false;
  }
  *length = size;
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* reason,
                   uint64_t limit, FileKind kind) {
  const int fd = OpenForReading(path, kind, reason);
  if (fd < 0) return false;
  struct stat info = {};
  const uint64_t length = ::fstat(fd, &info) == 0 && (info.st_mode & S_IFMT) == S_IFREG
                              ? static_cast<uint64_t>(info.st_size)
                              : 0;
  if (length > limit) {
    ::close(fd);
    *reason = path + ": more than the " + std::to_string(limit) + " bytes that fit";
    return false;
  }
  // To the end, whatever length was reported: /proc files report 0.
  bytes->clear();
  bytes->reserve(static_cast<size_t>(length));
  uint8_t block[65536];
  long long got = 0;
  while ((got = ReadSome(fd, block, sizeof block)) > 0 &&
         bytes->size() + static_cast<uint64_t>(got) <= limit) {
    bytes->insert(bytes->end(), block, block + got);
  }
  ::close(fd);
  if (got > 0) {
    *reason = path + ": more than the " + std::to_string(limit) + " bytes that fit";
    return false;
  }
  if (got < 0) {
    *reason = path + ": could not be read whole";
    return false;
  }
  return true;
}

bool CheckRegularFile(const std::string& path, std::string* reason) {
  const int fd = OpenForReading(path, FileKind::Regular, reason);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool PathTaken(const std::string& path) {
  std::error_code error;
  return fs::symlink_status(fs::path(path), error).type() != fs::file_type::not_found && !error;
}

bool MakeFolderInside(const std::string& base, const std::string& inside, bool* made,
                      std::string* reason) {
  *made = false;
  const std::string path = JoinDir(base, inside);
  std::error_code error;
  if (!PathTaken(path)) {
    *made = fs::create_directory(fs::path(path), error);
    if (error) {
      *reason = path + ": cannot create the folder (" + error.message() + ")";
      return false;
    }
  }
  // Every folder on the way, this one too: none may be a link.
  std::string step = base;
  for (const std::string& name : Steps(inside)) {
    step = JoinDir(step, name);
    const std::string problem = FolderProblem(step);
    if (!problem.empty()) {
      *reason = problem;
      return false;
    }
  }
  return true;
}

bool WriteFreshFile(const std::string& base, const std::string& inside,
                    const std::vector<const std::vector<uint8_t>*>& parts, std::string* reason) {
  const std::string path = JoinDir(base, inside);
  const std::vector<std::string> steps = Steps(inside);
#ifdef _WIN32
  std::string step = base;
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    step = JoinDir(step, steps[i]);
    const std::string problem = FolderProblem(step);
    if (!problem.empty()) {
      *reason = problem;
      return false;
    }
  }
  // O_EXCL is CREATE_NEW: a name that is there, a link or not, is never opened.
  const int fd = ::_open(path.c_str(), FreshFlags, FreshMode);
#else
  const int folder = OpenFolderInside(base, steps, steps.size() - 1, reason);
  if (folder < 0) return false;
  // A file that no one could open again by its path (verify, the next program) is not made,
  // though openat could make it.
  const int fd = path.size() >= PATH_MAX ? (errno = ENAMETOOLONG, -1)
                                         : ::openat(folder, steps.back().c_str(), FreshFlags, FreshMode);
#endif
  if (fd < 0) {
    const int error = errno;
    *reason = error == EEXIST || error == ELOOP
                  ? path + " already exists (a file or a link); mksetup writes new files only, and "
                           "never through a link"
                  : path + ": cannot be created (" + std::strerror(error) + ")";
#ifndef _WIN32
    ::close(folder);
#endif
    return false;
  }
  bool ok = true;
  for (size_t i = 0; ok && i < parts.size(); ++i) ok = WriteAll(fd, parts[i]->data(), parts[i]->size());
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    *reason = path + ": cannot be written (" + std::strerror(error) + ")";
#ifdef _WIN32
    ::_unlink(path.c_str());
#else
    ::unlinkat(folder, steps.back().c_str(), 0);
#endif
  }
#ifndef _WIN32
  ::close(folder);
#endif
  return ok;
}

bool WriteWholeFile(const std::string& path, const std::vector<const std::vector<uint8_t>*>& parts,
                    std::string* reason) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  bool ok = out != nullptr;
  for (size_t i = 0; ok && i < parts.size(); ++i) {
    ok = std::fwrite(parts[i]->data(), 1, parts[i]->size(), out) == parts[i]->size();
  }
  int error = ok ? 0 : errno;
  if (out != nullptr && std::fclose(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) *reason = path + ": cannot be written (" + std::strerror(error) + ")";
  return ok;
}

constexpr size_t NewFileBufferBytes = 1 << 18;

bool OpenNewFile(const std::string& path, NewFile* file, std::string* reason) {
  std::error_code error;
  const fs::path place(path);
  file->Path = path;
  file->Temporary = path;
  if (!fs::exists(place, error) || fs::is_regular_file(place, error)) {
    // A new file under the first free name: never one that is there, nor through a link.
    int fd = -1;
    for (int n = 0; fd < 0 && n < 1000; ++n) {
      file->Temporary = path + ".mksetup" + std::to_string(n);
      fd = ::open(file->Temporary.c_str(), FreshFlags, FreshMode);
      if (fd < 0 && errno != EEXIST) break;
    }
    file->Handle = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (fd >= 0 && file->Handle == nullptr) {
      const int error = errno;
      ::close(fd);
      std::remove(file->Temporary.c_str());  // made just now
      errno = error;
    }
  } else {
    file->Handle = std::fopen(file->Temporary.c_str(), "wb");
  }
  if (file->Handle == nullptr) {
    *reason = path + ": cannot be created (" + std::strerror(errno) + ")";
    return false;
  }
  file->Buffer.resize(NewFileBufferBytes);
  std::setvbuf(file->Handle, file->Buffer.data(), _IOFBF, file->Buffer.size());
  return true;
}

bool WriteNewFile(NewFile* file, const uint8_t* bytes, size_t count, std::string* reason) {
  if (std::fwrite(bytes, 1, count, file->Handle) == count) return true;
  *reason = file->Path + ": cannot be written (" + std::strerror(errno) + ")";
  return false;
}

bool CommitNewFile(NewFile* file, std::string* reason) {
  const bool closed = std::fclose(file->Handle) == 0;
  file->Handle = nullptr;
  std::error_code error;
  if (!closed) {
    *reason = file->Path + ": cannot be written (" + std::strerror(errno) + ")";
  } else if (file->Temporary != file->Path) {
    fs::rename(fs::path(file->Temporary), fs::path(file->Path), error);
    if (error) *reason = file->Path + ": cannot be put in place (" + error.message() + ")";
  }
  if (closed && !error) return true;
  AbandonNewFile(file);
  return false;
}

void AbandonNewFile(NewFile* file) {
  if (file->Handle != nullptr) std::fclose(file->Handle);
  file->Handle = nullptr;
  std::error_code error;
  if (file->Temporary != file->Path) fs::remove(fs::path(file->Temporary), error);
}

bool ReadRange(const std::string& path, uint64_t offset, size_t count, std::vector<uint8_t>* bytes,
               std::string* reason) {
  const int fd = OpenForReading(path, FileKind::Regular, reason);
  if (fd < 0) return false;
  bytes->assign(count, 0);
  size_t at = 0;
  long long got = 1;
  if (SeekTo(fd, offset)) {
    while (at < count && (got = ReadSome(fd, bytes->data() + at, count - at)) > 0)
      at += static_cast<size_t>(got);
  }
  ::close(fd);
  if (at != count) {
    *reason = path + ": cannot be read";
    return false;
  }
  return true;
}
