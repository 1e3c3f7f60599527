/*
 * Shared helpers for mksetup's commands: console output with a progress line on stderr that each
 * printed message clears first, command-line parsing into a CommandLine, and conversion of names
 * between the command line's text, UTF-8 and code page 1252. It also reads and writes whole files
 * and byte ranges, and writes a NewFile under a temporary name that is renamed into place on
 * commit. The readers of a setup program's layout build on one another: the trailer and volume-sum
 * readers start from the data end that DataEndOf finds, and the disk-count reader searches only
 * the PE image that ProgramImageLength measures. ShownPercent and ShowProgress's cached terminal
 * check are the only state kept between calls. A NewFile must be opened, written and then either
 * committed or abandoned.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "media/signature_pure.h"
#include "mksetup.h"
#include "run/profile.h"
#include "system/files_pure.h"

namespace fs = std::filesystem;

namespace {

// Called once by ShowProgress, which holds the answer in a static, so a percentage is drawn only
// when stderr is a terminal and never into a redirected log.
bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

// ShowProgress uses this to skip redrawing the same value, and EndProgress clears the line only
// when it is 0 or more; PrintLine, PrintError and PrintWarning call EndProgress first so their
// text never follows a half-drawn percentage.
int ShownPercent = -1;  // last percentage drawn; -1 when no progress line is on screen

// The next character of UTF-8 text from *at on; false at a byte that does not start a valid,
// shortest form sequence.
bool NextUtf8(const std::string& text, size_t* at, char32_t* character) {
  const unsigned char lead = static_cast<unsigned char>(text[*at]);
  // extra is the number of continuation bytes the lead byte announces: none below 0x80, one for
  // 0xC2 to 0xDF (0xC0 and 0xC1 could only start overlong forms), two for 0xE0 to 0xEF, three for
  // 0xF0 to 0xF4; anything else, stray continuation bytes 0x80 to 0xBF included, gives -1.
  const int extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
                  : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
  // Rejects a sequence whose continuation bytes would run past the end of text.
  if (extra < 0 || *at + extra >= text.size()) return false;
  // The mask 0x3F >> extra keeps the lead's payload bits (0x1F, 0x0F or 0x07): for C3 A9, 0xC3 &
  // 0x1F is 3, and 3 << 6 | 0x29 gives 0xE9.
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[*at + i]);
    if ((next & 0xC0) != 0x80) return false;
    c = c << 6 | (next & 0x3F);
  }
  // Least holds the smallest value each length may encode, so overlong forms such as E0 80 80
  // (decoding to 0) fail, as do values past U+10FFFF and UTF-16 surrogates.
  static const char32_t Least[] = {0, 0x80, 0x800, 0x10000};
  if (c < Least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  *at += static_cast<size_t>(extra) + 1;
  *character = c;
  return true;
}

#ifndef _WIN32
// Picks one, two or three bytes by range; U+20AC, for example, becomes E2 82 AC.
void AppendUtf8(char32_t c, std::string* text) {
  if (c < 0x80) {
    text->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    text->push_back(static_cast<char>(0xC0 | c >> 6));
    text->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    text->push_back(static_cast<char>(0xE0 | c >> 12));
    text->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    text->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}
#endif

// The command line's text as UTF-8.
std::string CommandLineUtf8(const std::string& text) {
#ifdef _WIN32
  // On Windows argv arrives in the ANSI code page, so it goes through UTF-16 to UTF-8; in each
  // pair of calls the first only sizes the buffer and the second fills it.
  const int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring utf16(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &utf16[0], wide);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, &utf8[0], bytes, nullptr, nullptr);
  return utf8;
#else
  // Elsewhere the text is returned unchanged, taken as UTF-8 already.
  return text;
#endif
}

}  // namespace

// Delegates to SameEntryName, so product and volume names are compared by the same rule as entry
// names.
bool SameFileName(const std::string& a, const std::string& b) { return SameEntryName(a, b); }

// Decodes one character at a time with NextUtf8 and maps it through UnicodeToCp1252; *out is
// assigned only once every character converts, so a failure leaves it as it was. what names the
// text in *reason, and a character with no code page 1252 form, such as U+4E2D, is quoted as
// "U+4E2D".
bool Utf8ToCp1252(const std::string& text, const char* what, std::string* out,
                  std::string* reason) {
  std::string converted;
  for (size_t at = 0; at < text.size();) {
    char32_t c = 0;
    uint8_t byte = 0;
    if (!NextUtf8(text, &at, &c)) {
      *reason = std::string(what) + " is not valid UTF-8 text";
      return false;
    }
    if (!UnicodeToCp1252(c, &byte)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      *reason = std::string(what) + " holds a character (" + code +
                ") that Windows code page 1252 cannot hold";
      return false;
    }
    converted.push_back(static_cast<char>(byte));
  }
  *out = converted;
  return true;
}

bool NameToCp1252(const std::string& name, std::string* stored, std::string* reason) {
  // The name passes through CommandLineUtf8 first, so on Windows its ANSI bytes are read as such
  // and not as UTF-8.
  return Utf8ToCp1252(CommandLineUtf8(name), "the name", stored, reason);
}

// The reverse, for output: on Windows the stored code page 1252 bytes are returned as they are;
// elsewhere each byte is mapped to its character and written as UTF-8.
std::string NameForDisplay(const std::string& stored) {
#ifdef _WIN32
  return stored;
#else
  std::string text;
  for (unsigned char byte : stored) AppendUtf8(Cp1252ToUnicode(byte), &text);
  return text;
#endif
}

void PrintLine(const std::string& text) {
  EndProgress();
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
}

void PrintError(const std::string& text) {
  EndProgress();
  std::fprintf(stderr, "mksetup: error: %s\n", text.c_str());
}

void PrintWarning(const std::string& text) {
  EndProgress();
  std::fprintf(stderr, "mksetup: warning: %s\n", text.c_str());
}

// The percentage is done * 100 / total rounded down, so 50 of 200 gives 25. Nothing is drawn off a
// terminal, when total is 0, or when the percentage equals the last one drawn. "\r" returns to the
// start of the line so each draw overwrites the last, and the flush shows it at once.
void ShowProgress(const char* what, uint64_t done, uint64_t total) {
  static const bool terminal = StderrIsTerminal();
  if (!terminal || total == 0) return;
  int percent = static_cast<int>(done * 100 / total);
  if (percent == ShownPercent) return;
  ShownPercent = percent;
  std::fprintf(stderr, "\r%s %3d%%", what, percent);
  std::fflush(stderr);
}

// Blanks the line with 40 spaces between carriage returns, then resets ShownPercent so the next
// ShowProgress draws even an unchanged percentage.
void EndProgress() {
  if (ShownPercent < 0) return;
  ShownPercent = -1;
  std::fprintf(stderr, "\r%40s\r", "");
  std::fflush(stderr);
}

// Any argument not starting with "--" is an operand ("-x" and "-" too), as is everything after
// "--". A flag must match the whole argument, so "--flag=x" is looked up by name among the valued
// options and is reported unknown when it is not one of them. Options keep their command-line
// order, repeats included.
static bool ParseCommandLine(int argc, char** argv, const std::vector<std::string>& valued,
                             const std::vector<std::string>& flags, CommandLine* line,
                             std::string* reason) {
  bool operandsOnly = false;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (operandsOnly || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      line->Operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      operandsOnly = true;
      continue;
    }
    if (arg == "--help") {
      line->Help = true;
      continue;
    }
    std::string name = arg.substr(0, arg.find('='));
    bool flag = false;
    for (const std::string& f : flags) flag = flag || f == arg;
    if (flag) {
      line->Options.emplace_back(arg, "");
      continue;
    }
    bool known = false;
    for (const std::string& v : valued) known = known || v == name;
    if (!known) {
      *reason = "unknown option " + name;
      return false;
    }
    // name is shorter only when "=" is present: "--out=DIR" gives "--out" and "DIR", and "--out="
    // gives an empty value. Otherwise the next argument is taken as the value even if it starts
    // with "--".
    if (name.size() < arg.size()) {
      line->Options.emplace_back(name, arg.substr(name.size() + 1));
    } else if (i + 1 < argc) {
      line->Options.emplace_back(name, argv[++i]);
    } else {
      *reason = "option " + name + " needs a value";
      return false;
    }
  }
  return true;
}

// Order matters. A parse error is reported before --help counts, and --help is honoured before the
// operand count is checked, so "--help" works with no operands at all. *exitCode starts as
// ExitUsage, so every early false except help carries it.
bool StartCommand(int argc, char** argv, const std::vector<std::string>& valued,
                  const std::vector<std::string>& flags, const char* help, size_t minOperands,
                  size_t maxOperands, const char* operands, CommandLine* line, int* exitCode) {
  std::string reason;
  *exitCode = ExitUsage;
  if (!ParseCommandLine(argc, argv, valued, flags, line, &reason)) {
    PrintError(reason + "\n" + help);
    return false;
  }
  if (line->Help) {
    std::fputs(help, stdout);
    *exitCode = ExitOk;
    return false;
  }
  if (line->Operands.size() < minOperands || line->Operands.size() > maxOperands) {
    PrintError(std::string("expected ") + operands + "\n" + help);
    return false;
  }
  return true;
}

bool HasOption(const CommandLine& line, const std::string& name) {
  for (const auto& option : line.Options) {
    if (option.first == name) return true;
  }
  return false;
}

// Every option is scanned, so when a name is given twice the last value wins: "--out a --out b"
// gives "b".
std::string OptionValue(const CommandLine& line, const std::string& name,
                        const std::string& fallback) {
  std::string value = fallback;
  for (const auto& option : line.Options) {
    if (option.first == name) value = option.second;
  }
  return value;
}

// Only digits are accepted, so there is no sign and no space, though leading zeros are allowed. At
// most 18 digits keeps v * 10 within int64_t, since 18 nines is below 9.22e18, so the range check
// sees the true value. *value is left alone on false.
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t* value) {
  if (text.empty() || text.size() > 18) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

// Cuts after the last "/" or "\\" on every platform: "a/b\\c.exe" gives "c.exe", and a path ending
// in a separator gives "".
std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// An empty directory gives name alone. On Windows a directory written only with backslashes gets
// one, and any other gets "/": "C:\\out" and "a" give "C:\\out\\a", while "C:/out" gives
// "C:/out/a".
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

// The running program's folder without a trailing separator, or "" when it cannot be found; on
// Windows a path that fills the whole buffer may be cut short, so it also gives "".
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

// A pipe or device succeeds with length 0, so a caller has to read it to find its end.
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

// Fails before reading when the reported length is over limit, then reads to the real end, since
// that length may be 0.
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
  // The loop stops at the end (got 0) or when the next block would pass limit, leaving got above
  // 0. With a limit of 100000, a 131072-byte file keeps its first 65536-byte block, stops on the
  // second, and is refused.
  while ((got = std::fread(block, 1, sizeof block, in)) > 0 && bytes->size() + got <= limit) {
    bytes->insert(bytes->end(), block, block + got);
  }
  // Taken before fclose, because fread returns 0 both at the end and on an error.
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

// Writes the parts in order into one file, created or emptied. errno is saved right after a failed
// fwrite, before fclose can change it, and a close failure (unflushed data) is reported only when
// the writes succeeded, so the first error is the one named.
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

// The stdio buffer each NewFile gets, 256 KiB; setvbuf hands file->Buffer to the stream, so it
// must not be freed or resized while Handle is open.
constexpr size_t NewFileBufferBytes = 1 << 18;

// When path is absent or a regular file, writing goes to the first free path + ".mksetupN" (N from
// 0), which CommitNewFile renames over path, so a failed run leaves an existing path as it was.
// Anything else, such as a device, is written directly with Temporary equal to Path.
bool OpenNewFile(const std::string& path, NewFile* file, std::string* reason) {
  std::error_code error;
  const fs::path place(path);
  file->Path = path;
  file->Temporary = path;
  if (!fs::exists(place, error) || fs::is_regular_file(place, error)) {
    // The n == 0 test forces one pass, so Temporary never stays equal to path on this branch.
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
  // fwrite may only fill the buffer, so a write error can first show at CommitNewFile's fclose.
  if (std::fwrite(bytes, 1, count, file->Handle) == count) return true;
  *reason = file->Path + ": cannot be written (" + std::strerror(errno) + ")";
  return false;
}

// Closes, then renames the temporary over Path; on either failure AbandonNewFile removes the
// temporary. Handle is nulled first, so the abandon does not close it twice.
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

// May follow a failed commit or a failed write. Path itself is never removed, only a Temporary
// that differs from it.
void AbandonNewFile(NewFile* file) {
  if (file->Handle != nullptr) std::fclose(file->Handle);
  file->Handle = nullptr;
  std::error_code error;
  if (file->Temporary != file->Path) fs::remove(fs::path(file->Temporary), error);
}

// A failed open, a failed seek or fewer than count bytes all end in the same message; *bytes is
// sized to count either way.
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

// FindDataEnd sees the first ProgramHeaderBytes, or the whole file when it is shorter, and sets
// *end. Results ordered at or below NotProgram are accepted, and those above it are damage. *table
// is what follows the data: a length of 5000 with an end of 4200 gives 800.
bool DataEndOf(const std::string& path, uint64_t* end, uint64_t* table, std::string* reason) {
  uint64_t length = 0;
  std::vector<uint8_t> headers;
  if (!FileLength(path, &length, reason) ||
      !ReadRange(path, 0, static_cast<size_t>(std::min<uint64_t>(length, ProgramHeaderBytes)),
                 &headers, reason))
    return false;
  const DataEndResult result = FindDataEnd(headers.data(), headers.size(), length, end);
  if (result > DataEndResult::NotProgram) {
    *reason = path + " is damaged: " + DataEndProblem(result);
    return false;
  }
  *table = length - *end;
  return true;
}

// *readable tells the caller whether the tail was read: false with FileTooShort when the data end
// or the read failed, true when the parse result stands.
TrailerResult ReadTrailerOf(const std::string& path, SetupTrailer* trailer, std::string* reason,
                            bool* readable) {
  *readable = false;
  uint64_t length = 0, table = 0;
  if (!DataEndOf(path, &length, &table, reason)) return TrailerResult::FileTooShort;
  // The trailer is sought in the last TrailerMaxBytes before the data end, not the file's end; the
  // cap by length makes a short span start at offset 0.
  const uint64_t want = std::min<uint64_t>(length, TrailerMaxBytes);
  std::vector<uint8_t> tail;
  if (!ReadRange(path, length - want, static_cast<size_t>(want), &tail, reason))
    return TrailerResult::FileTooShort;
  *readable = true;
  return ParseSetupTrailer(tail.data(), tail.size(), length, trailer, reason);
}

// The volume sums lie directly before the trailer, whose size follows from its entry count: the
// footer plus one record per entry.
VolumeSumsResult ReadVolumeSumsOf(const std::string& path, const SetupTrailer& trailer,
                                  VolumeSums* sums, std::string* reason, uint64_t* blockStart) {
  *sums = VolumeSums();
  uint64_t length = 0, table = 0;
  if (!DataEndOf(path, &length, &table, reason)) return VolumeSumsResult::Damaged;
  const uint64_t trailerBytes =
      TrailerFooterBytes + TrailerRecordBytes * static_cast<uint64_t>(trailer.Entries.size());
  // Clamped at 0 when the data is shorter than the trailer, so the subtraction cannot wrap.
  const uint64_t before = length >= trailerBytes ? length - trailerBytes : 0;
  const uint64_t want = std::min<uint64_t>(before, VolumeSumsMaxBytes);
  std::vector<uint8_t> bytes;
  if (!ReadRange(path, before - want, static_cast<size_t>(want), &bytes, reason))
    return VolumeSumsResult::Damaged;
  const VolumeSumsResult result = ParseVolumeSums(bytes.data(), bytes.size(), sums);
  if (result == VolumeSumsResult::Damaged)
    *reason = path + ": the volume sums before its file list are damaged (a count out of "
                     "range, too short, or their own CRC-32 does not match)";
  if (result == VolumeSumsResult::Ok && blockStart != nullptr)
    *blockStart = before - VolumeSumsFixedBytes - VolumeRecordBytes * static_cast<uint64_t>(sums->Count);
  return result;
}

// Computes the CRC-32 and length over the whole file in 64 KiB blocks. The last short read sets
// failbit and ends the loop, but its gcount bytes are still counted; only bad() means a read
// error.
bool SumFile(const std::string& path, VolumeSum* sum, std::string* reason) {
  std::ifstream in(fs::path(path), std::ios::binary);
  if (!in) {
    *reason = path + ": cannot be opened";
    return false;
  }
  uint32_t crc = 0;
  uint64_t length = 0;
  std::vector<char> block(1 << 16);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    crc = Crc32Update(crc, reinterpret_cast<const uint8_t*>(block.data()), got);
    length += got;
  }
  if (in.bad()) {
    *reason = path + ": cannot be read";
    return false;
  }
  // VolumeSum keeps the size as int32_t, so INT32_MAX is the cap.
  if (length > static_cast<uint64_t>(INT32_MAX)) {
    *reason = path + ": " + std::to_string(length) + " bytes, more than a volume can hold";
    return false;
  }
  *sum = VolumeSum{static_cast<int32_t>(length), crc};
  return true;
}

// A size of 1024 with CRC 0x1A2B gives "1024 bytes, CRC-32 00001A2B".
std::string SumText(const VolumeSum& sum) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(sum.Crc));
  return std::to_string(sum.Size) + " bytes, CRC-32 " + hex;
}

bool CheckVolumeName(const std::string& name, std::string* reason) {
  std::string why;
  // Applies the entry-name rules and also refuses an empty name, whose message replaces why.
  if (CheckEntryName(name, &why) == TrailerResult::BadName || name.empty()) {
    *reason = "volume name \"" + name + "\": " + (name.empty() ? "the name is empty" : why);
    return false;
  }
  return true;
}

// Splits total bytes over count volumes when the first also holds firstDiskExtra bytes, so its
// share is cut to even out the disks. With total 102, count 3 and extra 20: largestDisk is 124 / 3
// = 41, even is 21, so first is 21; the other 81 bytes give 41 and 40, the remainder going to the
// earliest volumes.
std::vector<size_t> SplitSizes(size_t total, int count, size_t firstDiskExtra) {
  const size_t disks = static_cast<size_t>(count);
  const size_t largestDisk = (total + firstDiskExtra + disks - 1) / disks;
  const size_t others = disks - 1;
  const size_t even = largestDisk > firstDiskExtra ? largestDisk - firstDiskExtra : 0;
  // At least one byte, and one byte left for each other volume, as far as total allows.
  const size_t first = std::min(std::max<size_t>(even, total > 0 ? 1 : 0),
                                total - std::min(others, total));
  std::vector<size_t> sizes(1, first);
  const size_t rest = total - first;
  for (size_t k = 0; k < others; ++k) sizes.push_back(rest / others + (k < rest % others ? 1 : 0));
  return sizes;
}

// Each name is compared with the main program's name and then with every earlier name; the first
// clash stops the check, and both names are given in display form.
bool CheckProductNames(const std::vector<std::string>& names, const std::string& mainName,
                       std::string* reason) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameFileName(names[i], mainName)) {
      *reason = "\"" + NameForDisplay(names[i]) + "\" has the main program's name (" +
                NameForDisplay(mainName) +
                "): the installer decodes the archive into that file and could not extract it";
      return false;
    }
    for (size_t j = 0; j < i; ++j) {
      if (SameFileName(names[i], names[j])) {
        *reason = "\"" + NameForDisplay(names[j]) + "\" and \"" + NameForDisplay(names[i]) +
                  "\" name the same file on Windows; one would overwrite the other";
        return false;
      }
    }
  }
  return true;
}

// Only warns; a product without the uninstaller is still accepted.
void WarnAboutProduct(const std::vector<std::string>& names) {
  bool uninstaller = false;
  for (const std::string& name : names) uninstaller = uninstaller || SameFileName(name, UninstallerFile);
  if (!uninstaller) {
    PrintWarning(std::string("none of the files is ") + UninstallerFile +
                 ": the uninstall entry the installer writes will point to a missing program");
  }
}

// Little-endian: width bytes from at, read last byte first, so bytes 34 12 at width 2 give 0x1234;
// the caller keeps at + width within bytes.
uint32_t LoadLittle(const std::vector<uint8_t>& bytes, size_t at, int width) {
  uint32_t value = 0;
  while (width-- > 0) value = value << 8 | bytes[at + static_cast<size_t>(width)];
  return value;
}

namespace {

uint32_t Load16(const std::vector<uint8_t>& bytes, size_t at) { return LoadLittle(bytes, at, 2); }
uint32_t Load32(const std::vector<uint8_t>& bytes, size_t at) { return LoadLittle(bytes, at, 4); }

// Windows programs: the DOS header's "MZ" and its pointer to the PE signature; the COFF header
// after the signature; the optional header's SizeOfHeaders; a section header's raw data.
constexpr size_t DosHeaderBytes = 64;
// These offsets count from the start of the DOS header, the COFF header, the optional header or a
// section header; in coff the COFF header follows the 4-byte signature, hence each "4 +".
constexpr size_t PePointerAt = 0x3C;
constexpr size_t CoffHeaderBytes = 20;
constexpr size_t SectionCountAt = 2;          // in the COFF header
constexpr size_t OptionalHeaderBytesAt = 16;  // in the COFF header
constexpr size_t HeadersBytesAt = 60;         // SizeOfHeaders, in PE32 and PE32+ alike
constexpr size_t SectionHeaderBytes = 40;
constexpr size_t RawSizeAt = 16;              // SizeOfRawData, in a section header
constexpr size_t RawPlaceAt = 20;             // PointerToRawData

// The bytes of path from its start that its headers name as the program's image: the headers
// and every section's data as stored (not what follows: symbols, the file list, anything
// appended). false with *reason when the file is no Windows program, its headers name data
// past its end, or the image is larger than any setup program.
bool ProgramImageLength(const std::string& path, uint64_t length, uint64_t* image,
                        std::string* reason) {
  const std::string notProgram = path + " is not a Windows program, so not a setup program";
  std::vector<uint8_t> dos;
  if (length < DosHeaderBytes) {
    *reason = notProgram + " (it is only " + std::to_string(length) + " bytes long)";
    return false;
  }
  if (!ReadRange(path, 0, DosHeaderBytes, &dos, reason)) return false;
  if (dos[0] != 'M' || dos[1] != 'Z') {
    *reason = notProgram + " (it does not start with \"MZ\")";
    return false;
  }
  // The pointer at 0x3C places the signature, and the signature and COFF header must fit in the
  // file before they are read.
  const uint64_t pe = Load32(dos, PePointerAt);
  std::vector<uint8_t> coff;
  if (pe + 4 + CoffHeaderBytes > length ||
      !ReadRange(path, pe, 4 + CoffHeaderBytes, &coff, reason) ||
      std::memcmp(coff.data(), "PE\0\0", 4) != 0) {
    *reason = notProgram + " (no PE header where its DOS header points, at " +
              std::to_string(pe) + ")";
    return false;
  }
  const uint64_t optional = pe + 4 + CoffHeaderBytes;
  // The section headers follow the optional header, whose size the COFF header gives; headersEnd
  // is the end of the last section header.
  const uint64_t sections = optional + Load16(coff, 4 + OptionalHeaderBytesAt);
  const uint64_t count = Load16(coff, 4 + SectionCountAt);
  const uint64_t headersEnd = sections + SectionHeaderBytes * count;
  std::vector<uint8_t> headers;
  // The optional header must reach past SizeOfHeaders (60 + 4 bytes) so that the Load32 at
  // HeadersBytesAt lies inside headers.
  if (Load16(coff, 4 + OptionalHeaderBytesAt) < HeadersBytesAt + 4 || headersEnd > length ||
      !ReadRange(path, optional, static_cast<size_t>(headersEnd - optional), &headers, reason)) {
    *reason = path + ": its PE headers are cut short; it is damaged";
    return false;
  }
  // end is the largest of headersEnd, SizeOfHeaders and each non-empty section's raw place plus
  // size; a section at 0x400 with 0x200 bytes raises it to 0x600. The sums are 64-bit, so they do
  // not wrap.
  uint64_t end = std::max<uint64_t>(headersEnd, Load32(headers, HeadersBytesAt));
  for (uint64_t k = 0; k < count; ++k) {
    const size_t at = static_cast<size_t>(sections - optional + SectionHeaderBytes * k);
    const uint64_t size = Load32(headers, at + RawSizeAt);
    if (size != 0) end = std::max(end, Load32(headers, at + RawPlaceAt) + size);
  }
  // Checked before the past-the-end test, so an oversized image gets its own message.
  if (end > MaxSetupProgramBytes) {
    *reason = path + ": its headers name a program of " + std::to_string(end) +
              " bytes; no setup program is that large (at most " +
              std::to_string(MaxSetupProgramBytes) + ")";
    return false;
  }
  if (end > length) {
    *reason = path + ": its headers place the program's data up to byte " + std::to_string(end) +
              ", past its end (" + std::to_string(length) + " bytes); it is damaged";
    return false;
  }
  *image = end;
  return true;
}

}  // namespace

// Measures the image, reads it from offset 0 and asks FindDiskCountRecord for exactly one record.
// *offset may be null; when set, it is the record's place in the file, since the image starts at
// 0.
bool ReadDiskCountOf(const std::string& path, int32_t* diskCount, int* volumes,
                     std::string* reason, size_t* offset) {
  // The record lies in the program's data: only the image is searched, never what follows.
  uint64_t length = 0, image = 0;
  std::vector<uint8_t> bytes;
  if (!FileLength(path, &length, reason) || !ProgramImageLength(path, length, &image, reason) ||
      !ReadRange(path, 0, static_cast<size_t>(image), &bytes, reason))
    return false;
  size_t at = 0;
  switch (FindDiskCountRecord(bytes.data(), bytes.size(), diskCount, &at)) {
    case DiskRecordResult::Ok:
      *volumes = InstallerVolumes(*diskCount);
      if (offset != nullptr) *offset = at;
      return true;
    case DiskRecordResult::Missing:
      *reason = path + " holds no disk-count record, so how many disks it reads cannot be told "
                       "(not a setup program of this installer, or one built before the record?)";
      return false;
    // Several leaves the switch for the shared message below.
    case DiskRecordResult::Several:
      break;
  }
  *reason = path + " holds more than one disk-count record; which one it reads cannot be told";
  return false;
}
