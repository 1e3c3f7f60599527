// mksetup's pieces shared between its commands. Portable C++17: the same code runs natively and
// as a Windows program (also under Wine).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "media/copy_stage_pure.h"
#include "media/trailer_pure.h"

// Exit codes.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;  // bad input, a refusal, a failed check, a read or write error
constexpr int ExitUsage = 2;   // the command line itself is wrong

// ---- messages ----
void PrintLine(const std::string& text);     // text and a newline on stdout
void PrintError(const std::string& text);    // "mksetup: error: text"
void PrintWarning(const std::string& text);  // "mksetup: warning: text"

// Progress on stderr, shown only when stderr is a terminal; a line redrawn when the whole
// percentage changes, cleared by EndProgress.
void ShowProgress(const char* what, uint64_t done, uint64_t total);
void EndProgress();

// ---- command line ----
// The options and operands of one subcommand: "--out DIR" or "--out=DIR"; "--" ends the options.
struct CommandLine {
  std::vector<std::pair<std::string, std::string>> Options;  // name (with "--"), value
  std::vector<std::string> Operands;
  bool Help = false;
};
// The start every command shares: parses its arguments (valued lists the options that take a
// value, flags those that take none; "--help" is always known), prints help for --help, and
// checks that there are minOperands to maxOperands operands (operands says what they are, for
// the message). false when the command is over, with *exitCode (ExitOk after help, else
// ExitUsage).
[[nodiscard]] bool StartCommand(int argc, char** argv, const std::vector<std::string>& valued,
                                const std::vector<std::string>& flags, const char* help,
                                size_t minOperands, size_t maxOperands, const char* operands,
                                CommandLine* line, int* exitCode);
// Whether the option or flag name was given.
bool HasOption(const CommandLine& line, const std::string& name);
// The value of option name, or fallback when it was not given.
std::string OptionValue(const CommandLine& line, const std::string& name,
                        const std::string& fallback);
// A whole decimal number in [low, high].
[[nodiscard]] bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t* value);

// ---- files ----
// The base name of a path as given (after its last '/' or '\'), bytes unchanged.
std::string BaseName(const std::string& path);
// Equal as Windows file names: letters of code page 1252 compared without regard to case.
bool SameFileName(const std::string& a, const std::string& b);
// A file's name as the command line gives it (UTF-8; in the Windows build, the ANSI code page)
// in code page 1252, the form the file list stores. false with *reason when the bytes are not
// valid UTF-8 or a character has no place in 1252.
[[nodiscard]] bool NameToCp1252(const std::string& name, std::string* stored, std::string* reason);
// UTF-8 text in code page 1252. false with *reason (what names the text: "the name") when the
// bytes are not valid UTF-8 or a character has no place in 1252.
[[nodiscard]] bool Utf8ToCp1252(const std::string& text, const char* what, std::string* out,
                                std::string* reason);
// A stored 1252 name as this system shows text: UTF-8 (the Windows build shows it unchanged).
std::string NameForDisplay(const std::string& stored);
// directory + separator + name: on Windows '\\' when directory uses only backslashes, else '/'.
std::string JoinDir(const std::string& directory, const std::string& name);
bool IsRegularFile(const std::string& path);
// The folder that holds this mksetup program, where the build puts the setup program, the
// uninstaller and the starter program beside it; "" when the system does not tell.
std::string ProgramFolder();
// Reads count bytes of path from offset; false with *reason when it cannot.
[[nodiscard]] bool ReadRange(const std::string& path, uint64_t offset, size_t count,
                             std::vector<uint8_t>* bytes, std::string* reason);
// The length the system reports for a file (0 for a pipe or a device); false with *reason when
// it is missing or a folder.
[[nodiscard]] bool FileLength(const std::string& path, uint64_t* length, std::string* reason);
// Reads a file to its end, whatever length it reports; false with *reason when it cannot be
// read or holds more than limit bytes.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes,
                                 std::string* reason, uint64_t limit = UINT64_MAX);
// Writes parts one after the other into a new or emptied file; false with *reason naming the
// system's cause on any error.
[[nodiscard]] bool WriteWholeFile(const std::string& path,
                                  const std::vector<const std::vector<uint8_t>*>& parts,
                                  std::string* reason);
// A file written under a temporary name beside its place and renamed there only once whole, so
// that a failed run leaves a file of that name as it was. A path that exists but is no regular
// file (/dev/null, a pipe) is written in place.
struct NewFile {
  std::string Path;       // where it belongs
  std::string Temporary;  // where it is written; Path itself when written in place
  std::FILE* Handle = nullptr;
  std::vector<char> Buffer;  // the stream's buffer: large, as a decode hands over 4 KB at a time
};
// Each gives false with *reason naming the file and the system's cause.
[[nodiscard]] bool OpenNewFile(const std::string& path, NewFile* file, std::string* reason);
[[nodiscard]] bool WriteNewFile(NewFile* file, const uint8_t* bytes, size_t count,
                                std::string* reason);
// Closes the file and puts it in its place; on failure it is removed as by AbandonNewFile.
[[nodiscard]] bool CommitNewFile(NewFile* file, std::string* reason);
// Closes the file and removes what was written (nothing when written in place).
void AbandonNewFile(NewFile* file);
// Where path's own data ends (FindDataEnd, media/signature_pure.h): its length, or in a signed
// program the start of the certificate table, whose length goes to *table (0: unsigned).
// false with *reason when the file cannot be read or the table is not where a signer puts it.
[[nodiscard]] bool DataEndOf(const std::string& path, uint64_t* end, uint64_t* table,
                             std::string* reason);
// Reads the end of path's own data (in front of a signature) and parses its trailer. Ok:
// *trailer is set. A file that cannot be read, or whose signature is damaged, gives FileTooShort
// with *reason saying so; *readable tells the two apart.
[[nodiscard]] TrailerResult ReadTrailerOf(const std::string& path, SetupTrailer* trailer,
                                          std::string* reason, bool* readable);
// Reads the volume sums that lie before path's file list (trailer as ReadTrailerOf gave it).
// Missing: a program made without them (*sums has Count 0). Damaged, with *reason, when the
// block is there but unsound or the file cannot be read. *blockStart (when given) is set on Ok
// to the file offset of the block's first byte, where whatever was packed before it ends.
[[nodiscard]] VolumeSumsResult ReadVolumeSumsOf(const std::string& path,
                                                const SetupTrailer& trailer, VolumeSums* sums,
                                                std::string* reason,
                                                uint64_t* blockStart = nullptr);
// A file's length and CRC-32, read in blocks; false with *reason when it cannot be read or is
// longer than a volume can be.
[[nodiscard]] bool SumFile(const std::string& path, VolumeSum* sum, std::string* reason);
// "1134000 bytes, CRC-32 1A2B3C4D".
std::string SumText(const VolumeSum& sum);

// ---- the archive ----
// A volume name must be a bare file name (the installer joins it to its own directory).
[[nodiscard]] bool CheckVolumeName(const std::string& name, std::string* reason);
// Sizes of the count volumes of an archive of total bytes, chosen so that the disks come out as
// even as they can: disk 1 also carries firstDiskExtra bytes (the setup program with its file
// list). Every volume gets at least one byte while total allows it.
std::vector<size_t> SplitSizes(size_t total, int count, size_t firstDiskExtra);

// What decoding a stream to a given size gave.
struct DecodeReport {
  uint64_t Produced = 0;     // bytes the decoder made (may pass the size by up to 59)
  uint64_t Requests = 0;     // input bytes it took; a complete stream takes its length + 1
  uint64_t StreamBytes = 0;  // bytes the input held, as far as it was read
};
// Takes the next decoded bytes (at most the size asked for in all); false stops the decode.
using DecodeSink = std::function<bool(const uint8_t* bytes, size_t count)>;
// Compresses data (with progress). false with *reason if the encoder gave nothing.
[[nodiscard]] bool CompressBytes(const std::vector<uint8_t>& data, std::vector<uint8_t>* stream,
                                 std::string* reason);
// Decodes the files joined in order to size bytes, reading them in blocks and handing the
// output to sink in blocks (with progress). It stops, as the installer's source does, at the
// second request past the end of the input: memory and time follow the input, not size.
// false with *reason when a file cannot be read, the sink refused, or the decoder threw;
// where the stream ended is for StreamEndProblem to judge.
[[nodiscard]] bool DecodeFiles(const std::vector<std::string>& paths, int32_t size,
                               const DecodeSink& sink, DecodeReport* report, std::string* reason);
// The same over a stream in memory.
[[nodiscard]] bool DecodeMemory(const std::vector<uint8_t>& stream, int32_t size,
                                const DecodeSink& sink, DecodeReport* report, std::string* reason);
// Plain words about where the stream ended against what the decoder read: "" when the decoder
// asked for exactly one byte past the end and produced exactly size bytes.
std::string StreamEndProblem(const DecodeReport& report, int32_t size);

// Faults of a product's names that the trailer format allows but an installation would not
// survive: two names equal but for case (one file would overwrite the other), a name equal to
// mainName, the file the installer decodes the archive into (extraction could not write it
// while the container is open).
[[nodiscard]] bool CheckProductNames(const std::vector<std::string>& names,
                                     const std::string& mainName, std::string* reason);
// A warning about a disk set that installs but not as intended: no uninstaller among the files.
void WarnAboutProduct(const std::vector<std::string>& names);
// The most bytes a setup program (the installer's program, before its file list) may have:
// far above any build of the installer, far below what a machine cannot hold in memory.
constexpr uint64_t MaxSetupProgramBytes = uint64_t{64} << 20;
// The disk count the setup program at path was built with, from its disk-count record, and the
// volumes it will read (1 to 4). Reads the program's headers and the image they name (at most
// MaxSetupProgramBytes), nothing behind it. false with *reason when the file is no Windows
// program, its headers are unsound, or the record is missing or not one. *offset (when given)
// is set to the record's place in the file.
[[nodiscard]] bool ReadDiskCountOf(const std::string& path, int32_t* diskCount, int* volumes,
                                   std::string* reason, size_t* offset = nullptr);

// The unsigned little-endian number of width (1 to 4) bytes at bytes[at].
uint32_t LoadLittle(const std::vector<uint8_t>& bytes, size_t at, int width);

// ---- the setup program's own parts ----
// The file offset and length of the setup program's one icon image (its one RT_ICON resource).
// false with *reason when it has no resources, no icon or more than one, or its resource
// directory points outside itself.
[[nodiscard]] bool FindIconResource(const std::vector<uint8_t>& program, size_t* at, size_t* size,
                                    std::string* reason);
// Sets, in place, the setup program's icon image to icon (unless empty; it must have the
// built-in image's length), its logo to logo (a packed DIB, unless empty; run-length encoded by
// Rle4Logo, it must fit where the built-in one lies) and the count of its disk-count record at
// diskRecordAt to disks (unless 0). false with *reason when the icon or logo cannot be put in.
[[nodiscard]] bool PatchSetupProgram(std::vector<uint8_t>* program, size_t diskRecordAt, int disks,
                                     const std::vector<uint8_t>& icon,
                                     const std::vector<uint8_t>& logo, std::string* reason);
// A 4-bit packed DIB (40-byte header, 16 palette entries, pixels) as BI_RLE4, the shortest of
// the encodings with runs from 3 to 16 pixels on; one that is run-length encoded already is
// given back as it is.
std::vector<uint8_t> Rle4Logo(const std::vector<uint8_t>& dib);

// ---- floppy images ----
constexpr size_t FloppyDiskBytes = 1457664;  // room for files on a 3.5-inch 1.44 MB disk

// One file of a floppy image: its name (code page 1252) and its bytes, in parts.
struct FloppyFile {
  std::string Name;
  std::vector<const std::vector<uint8_t>*> Parts;
};
// A 1.44 MB FAT12 floppy image (1474560 bytes) labelled label, with files in its root folder in
// the order given. false with *reason (words that follow "disk K ") when they do not fit.
[[nodiscard]] bool MakeFloppyImage(const std::string& label, const std::vector<FloppyFile>& files,
                                   std::vector<uint8_t>* image, std::string* reason);

// ---- commands ----
int CompressCommand(int argc, char** argv);
int ExpandCommand(int argc, char** argv);
int PackCommand(int argc, char** argv);
int ListCommand(int argc, char** argv);
int VerifyCommand(int argc, char** argv);
int InitCommand(int argc, char** argv);
int TextsCommand(int argc, char** argv);
