// Reading and writing files, and the paths they are found by.
#include "file_io.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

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
                   uint64_t limit) {
  uint64_t length = 0;
  if (!FileLength(path, &length, reason)) return false;
  if (length > limit) {
    *reason = path + ": more than the " + std::to_string(limit) + " bytes that fit";
    return false;
  }
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    *reason = path + ": cannot be opened for reading (" + std::strerror(errno) + ")";
    return false;
  }
  // To the end, whatever length was reported: /proc files report 0.
  bytes->clear();
  bytes->reserve(static_cast<size_t>(length));
  uint8_t block[65536];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0 && bytes->size() + got <= limit) {
    bytes->insert(bytes->end(), block, block + got);
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (got > 0) {
    *reason = path + ": more than the " + std::to_string(limit) + " bytes that fit";
    return false;
  }
  if (failed) {
    *reason = path + ": could not be read whole";
    return false;
  }
  return true;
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
    for (int n = 0; fs::exists(fs::path(file->Temporary), error) || n == 0; ++n) {
      file->Temporary = path + ".mksetup" + std::to_string(n);
    }
  }
  file->Handle = std::fopen(file->Temporary.c_str(), "wb");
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
  std::ifstream in(fs::path(path), std::ios::binary);
  bytes->assign(count, 0);
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(count));
  if (!in || static_cast<uint64_t>(in.gcount()) != count) {
    *reason = path + ": cannot be read";
    return false;
  }
  return true;
}
