// What the work-stage tests need beyond the shared driver: the test program doubles as the
// installer. A copy of the test program with a trailer (made by mksetup pack) is started with
// --run-stage; it sets the process-wide state as the setup sequence would and runs the copy
// stage, the unpack stage or both as real dialogs, then writes what it saw to a result file,
// while the test drives its windows and checks the files.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "driver/driver.h"

// One product file for a disk set: its name and bytes.
struct ProductFile {
  std::string Name;
  std::string Bytes;
};

// Bytes that compress a little (pattern with noise), seeded, of the given size.
std::string ProductBytes(size_t size, unsigned seed);

// A disk set of this test program below dir\disks (the main program first), made with the
// Windows mksetup. The product's files are written to dir\product. Gives false with mksetup's
// output in *log on failure.
struct DiskSet {
  std::string Disk1;        // dir\disks\disk1: the program with its trailer and Pelworth.001
  std::string Program;      // disk1\<this program's name>
  std::vector<std::string> Volumes;  // full paths of Pelworth.001, .002, ... in order
};
bool MakeStageDisks(const std::string& dir, const std::vector<ProductFile>& files, int disks,
                    DiskSet* set, std::string* log);

// Starts the copy on the disk set with these stage arguments.
Process StartStages(const DiskSet& set, const std::string& mode, int diskCount,
                    const std::string& destDir, const std::string& windowsDir,
                    const std::string& resultFile);

// The result file as name=value lines (copy, unpack, staging_written, container_written,
// volume, failure, file_table, continue, copy_percent: the meter's last number in the copy).
std::map<std::string, std::string> ReadStageResults(const std::string& resultFile);

// The first top-level window of pid with this caption, polled every millisecond (for a Cancel
// that must arrive while the work runs); nullptr after timeoutMs.
HWND WaitWindowNow(const std::string& caption, DWORD pid, int timeoutMs);

// The Cancel button's click as the dialog receives it (posted, so that the exit question that
// it opens does not block the caller).
void PostCancelClick(HWND dialog);

// The parts that pack appended to a setup program (media/trailer_pure.h): the zeros and the
// product record, the volume sums, the file list.
struct PackedParts {
  std::string Front, Sums, List;
};

// Hands the parts of the packed program to change and puts them back behind a sum block made
// anew: a program whose sum holds over parts that pack did not make. false when the program
// carries no sound sum block, or change gives false.
bool ChangePackedParts(const std::string& program, const std::function<bool(PackedParts*)>& change);

// Rewrites the volume sums that a packed program carries before its file list so that they
// name only its first count volumes, with a sound block CRC and a sum block that counts them:
// a block that is whole but covers too few disks. false when the program carries no sound block
// of more volumes.
bool KeepSumsOfFirstVolumes(const std::string& program, int count);

// Concatenation of files' bytes (empty string if one is missing).
std::string JoinedBytes(const std::vector<std::string>& paths);

// Runs a Unix command (Wine only: Wine starts Unix programs itself) with the Unix path of
// windowsPath appended as its last argument. The command's outcome is not reported: check it
// on the file itself. False when the path has no Unix name.
bool RunOnUnixPath(const std::string& command, const std::string& windowsPath);

// Makes windowsPath a symbolic link to a Unix file (Wine only), such as /dev/full (every write
// fails: a full disk) or /proc/self/mem (reading its start fails). true when the link is there.
// An existing file there is replaced.
bool UnixSymlink(const std::string& unixTarget, const std::string& windowsPath);
// Removes such a link again (Windows deletion does not always manage it).
void RemoveUnixLink(const std::string& windowsPath);

// What the copy and unpack stage tests share: a fresh folder with the destination and a Windows
// directory in it, the result file, the product and its disk set, and the ways to end a started
// copy. Members are public for the tests' tables of cases.
class StageTest : public ::testing::Test {
 public:
  // A fresh folder of this name below the tests' root, with Dest and Win created in it.
  void MakeFolders(const std::string& name);
  // Writes Files as a disk set of this many volumes; a failure fails the test.
  void PackDisks(int disks);
  Process Start(const std::string& mode, int diskCount);
  // Waits for the started copy to end and gives its results.
  std::map<std::string, std::string> Finish(Process& p);
  // Answers the next message box of p captioned caption; gives its text.
  std::string AnswerBox(const Process& p, const std::string& caption, int button);
  std::string Staging() const;    // the staging file in Dest
  std::string Container() const;  // the container (the main program) in Dest

  std::string Dir, Dest, Win, Result;
  std::vector<ProductFile> Files;
  DiskSet Set;
};
