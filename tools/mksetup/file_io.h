// Files: paths and names, reading a file whole or in part, and writing one safely (whole, or
// under a temporary name until it is complete).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The base name of a path as given (after its last '/' or '\'), bytes unchanged.
std::string BaseName(const std::string& path);
// directory + separator + name: on Windows '\\' when directory uses only backslashes, else '/'.
std::string JoinDir(const std::string& directory, const std::string& name);
bool IsRegularFile(const std::string& path);
// The folder that holds this mksetup program, where the build puts the setup program, the
// uninstaller and the starter program beside it; "" when the system does not tell.
std::string ProgramFolder();
// What a read takes. A product file and what it names, and a program read for its headers, must
// be regular files: a pipe would wait for a writer forever, a device would give bytes without
// end. A file that the command line names to be packed may also be such a stream (a pipe, a
// /proc file), read to its end.
enum class FileKind { Regular, AlsoStream };
// Reads count bytes of path from offset; false with *reason when it cannot, or when path is no
// regular file (refused at once, never waited on).
[[nodiscard]] bool ReadRange(const std::string& path, uint64_t offset, size_t count,
                             std::vector<uint8_t>* bytes, std::string* reason);
// The length the system reports for a file (0 for a pipe or a device); false with *reason when
// it is missing or a folder.
[[nodiscard]] bool FileLength(const std::string& path, uint64_t* length, std::string* reason);
// Reads a file to its end, whatever length it reports; false with *reason when it cannot be
// read, holds more than limit bytes, or is of no kind that kind takes (refused at once).
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes,
                                 std::string* reason, uint64_t limit = UINT64_MAX,
                                 FileKind kind = FileKind::Regular);
// Whether path is a regular file that can be opened for reading; false with *reason ("PATH: no
// such file", "PATH: a folder, not a file", "PATH: no regular file ...") when not. A pipe is
// not waited on.
[[nodiscard]] bool CheckRegularFile(const std::string& path, std::string* reason);
// Whether something is at path, a link included (one that leads nowhere, too).
bool PathTaken(const std::string& path);
// A folder made at base/inside where none is (inside: a name, or names joined by '/'), every
// folder below base a folder of its own, not a link: a link there is refused, with the reason.
// base itself is the caller's and may be a link. *made tells whether this call made it.
[[nodiscard]] bool MakeFolderInside(const std::string& base, const std::string& inside, bool* made,
                                    std::string* reason);
// Writes parts into a new file at base/inside, never through a link: every folder below base
// must be a folder, not a link, and nothing may be at the file's place (a link that leads
// nowhere counts). On POSIX systems each step is opened relative to the folder before it, so a
// link put in place meanwhile is met and refused, not followed. On failure the file is removed
// again; false with *reason.
[[nodiscard]] bool WriteFreshFile(const std::string& base, const std::string& inside,
                                  const std::vector<const std::vector<uint8_t>*>& parts,
                                  std::string* reason);
// Writes parts one after the other into a new or emptied file; false with *reason naming the
// system's cause on any error.
[[nodiscard]] bool WriteWholeFile(const std::string& path,
                                  const std::vector<const std::vector<uint8_t>*>& parts,
                                  std::string* reason);
// A file written under a temporary name beside its place and renamed there only once whole, so
// that a failed run leaves a file of that name as it was. The temporary is a new file (never a
// link someone put there). A path that exists but is no regular file (/dev/null, a pipe) is
// written in place.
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
