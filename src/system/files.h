// The file system (Win32): directory and file tests, the creation of the destination, the block
// copy both work stages use, plain words for a file error, and the paths of the program's own
// file and of the installer's files in the destination. No message boxes, no exceptions.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

#include "run/product_record.h"

bool IsDriveValid(char letter);
bool DirectoryExists(const std::string& path);
// Creates (last component only) and enters path unless it exists; sets DestinationDir then, and
// DestinationDirCreated when this call created the directory, which it also adds to
// CreatedFolders. Only a whole path (IsFullPath) is created. On false, *error (when given) holds why: the creation's error, or the change
// of directory's when the creation did not fail by itself.
bool MakeDestinationDir(const std::string& path, DWORD* error = nullptr);
// Creates the missing folders above path (ParentFolders), from the top down, and adds each to
// CreatedFolders, and sets DestinationDirCreated. False when one cannot be created: *failed names it, *error holds why; the
// folders made before it stay (RemoveCreatedFolders takes them away).
[[nodiscard]] bool MakeParentFolders(const std::string& path, std::string* failed,
                                     DWORD* error);
// Removes CreatedFolders from the deepest back to the first keep, each only if empty, and
// takes them off the list. Steps out of the destination first when it is one of them (a
// folder that is the current directory cannot be removed).
void RemoveCreatedFolders(size_t keep);

// The free space that the caller may use on the drive that holds folder, and the drive's
// cluster size (1 when it cannot be had). False when the free space cannot be read.
[[nodiscard]] bool DiskSpaceOf(const std::string& folder, uint64_t* free, uint64_t* cluster);
// True when a file (not a directory) exists at path.
bool FileExists(const std::string& path);

// The running program's full path; empty when it cannot be had (GetLastError tells why) or is
// longer than the longest path Windows allows.
std::string OwnProgramPath();
// Its directory, up to and including the last '\' or ':'; empty when the path cannot be had.
std::string OwnDirectory();

// The installer's own files in DestinationDir: the joined archive, the main program (also the
// container the archive is decoded into) and the uninstaller.
std::string StagingPath();
std::string MainProgramPath();
std::string UninstallerPath();

enum class CopyResult {
  Done,         // limit bytes, or everything up to the end of the source, were copied
  Stopped,      // ContinueFlag was 0 before a block
  ReadFailed,   // a read failed, or the source ended before limit bytes (ERROR_HANDLE_EOF)
  WriteFailed,  // a write failed or was short (ERROR_DISK_FULL)
};

// Called after each block has been written, with the block's bytes and size.
typedef void (*BlockDoneProc)(const uint8_t* block, DWORD bytes);

// Copies from the current position of from to to in blocks of BufferBlockSize bytes: limit
// bytes, or up to the end of from when limit is negative. ContinueFlag is tested before each
// block. blockDone may be null. On ReadFailed and WriteFailed, *error holds the Win32 error.
[[nodiscard]] CopyResult CopyBlocks(HANDLE from, HANDLE to, int64_t limit,
                                    BlockDoneProc blockDone, DWORD* error);

// What a Win32 error means for a file or folder, in plain words without a full stop ("the disk
// is full"; "Windows reports error N" for one without words of its own).
std::string ErrorWords(DWORD error);
// The words of fault (FileNotOpened, ...) for path and what error means, for a message box.
std::string FileMessage(ProductValue fault, const std::string& path, DWORD error);

// The calls that every Windows from 95 on has, for files of any size: *size is the file's
// length; SeekTo moves to offset from the start. False on a failure, with GetLastError set.
[[nodiscard]] bool FileLength(HANDLE file, uint64_t* size);
[[nodiscard]] bool SeekTo(HANDLE file, uint64_t offset);

// Closes *handle unless it is INVALID_HANDLE_VALUE, which it then holds.
void CloseIfOpen(HANDLE* handle);
