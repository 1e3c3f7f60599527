// The acceptance tests' ground: a product packed into three disks, a "drive" folder that
// setup.exe runs from (disk 1 in it at the start), a destination, and a programs folder of the
// test's own. Everything the installer touches outside the test's folder (the uninstall entry,
// the keys it creates empty, the help book, the programs folder's registry value) is put back
// afterwards, and a setup.exe still running is ended through its handle.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/road.h"
#include "driver/sample_helpers.h"
#include "driver/system_helpers.h"

// A product as packed: its folder, its files' names (main program first) and its disks.
struct PackedProduct {
  std::string ProductDir;          // the product's files as built
  std::vector<std::string> Names;  // main program first
  std::string DisksDir;            // disk1, disk2, disk3 below it
};

class Acceptance : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The sample product (the build's sample/product) in three disks, packed once per program.
  const PackedProduct& Sample();
  // The sample product in three disks as a user of the floppy images gets them: read back out of
  // the images with mtools on the Linux side (CTest's sample_disks_from_images, run first).
  const PackedProduct& SampleFromImages();
  // A product of the test's own in three disks, packed into the test's folder.
  const PackedProduct& Pack(const TestProduct& product);
  // Puts disk 1 of the product into the drive and starts drive\setup.exe from there.
  void StartSetup(const PackedProduct& product);
  // Starts drive\setup.exe from the drive as it is.
  void LaunchSetup();

  // A window of the running setup.exe with this caption (nullptr after timeoutMs).
  HWND Await(const std::string& caption, int timeoutMs = 60000);
  // Types the destination, presses Enter and gives the licence dialog that follows (nullptr,
  // with a failure, when it does not come).
  HWND PassDestination();
  // Types the destination and presses Enter; then presses Enter on the licence ("I Agree") and
  // waits for it to go, or, without waitForLicence, clicks "I Agree" and returns at once.
  void PassDestinationAndLicence(bool waitForLicence = true);
  // Waits for the box with the product's caption, gives its text and presses key in it.
  std::string AnswerProductBox(WORD key, int timeoutMs = 120000);
  // Answers the termination message with Enter and waits for the installer to end with
  // exitCode (the README's: 1 could not start, 2 and 3 cancelled and failed before anything
  // was written, 4 and 5 failed and cancelled while installing).
  void ExpectTerminated(DWORD exitCode);
  // Answers the prompts for disks 2 and 3 with Enter, each after changing the disk.
  void ChangeDisksAtPrompts(const PackedProduct& product);
  // Points the user's programs folder back at the system's own (SetUp points it at Programs).
  void UseSystemProgramsFolder();

  // Every file of product byte for byte in the destination (a help book below the Windows
  // directory, where the installer puts it).
  void ExpectProductInDestination(const PackedProduct& product);
  // No file of the run in the destination, no help book, no uninstall entry, no shortcut.
  void ExpectNothingLeft();
  // The final question of product name answered No, and the installer ended with 0; then the
  // product as installed under its own names: its files in the destination, its uninstall
  // entry with its publisher, its shortcut group in the programs folder, no Marrowgate entry.
  void ExpectInstalledAs(const std::string& name, const std::string& question,
                         const std::string& publisher, const std::vector<std::string>& files,
                         const std::string& group);
  // Its uninstaller run with /SILENT ends with 0 and leaves none of that, nor the folder.
  // Runs the uninstaller in dir with /SILENT to its end, its temporary copy too; gives its exit
  // code (99 when it did not end).
  int UninstallFrom(const std::string& dir);
  void ExpectUninstalledSilently(const std::string& name, const std::vector<std::string>& files,
                                 const std::string& group);
  // The files in the destination folder (names only).
  std::vector<std::string> DestinationFiles() const;

  std::string Dir;       // C:\hvtest\accept\<test>
  std::string Drive;     // the folder the installer runs from
  std::string Dest;      // the destination the user types
  std::string Programs;  // the user's programs folder during the test
  Process Setup;

 private:
  struct KeyState {
    HKEY Root;
    std::string Key;
    bool Existed;
  };
  std::vector<KeyState> Keys;
  std::string HelpBook;       // the sample's help book below the Windows directory
  bool HelpBookSaved = false;
  std::string HelpBookBytes;  // what was there before the test
  SavedValue HelpBookCount;   // and its count of users (SharedDllsKey)
  PackedProduct Packed;
};

// A product of a main program of mainSize bytes that do not compress, and the uninstaller.
TestProduct NoisyProduct(size_t mainSize);


// The decoded archive's size, from the file list of disk 1's setup.exe; -1 when it cannot be
// read.
int64_t UnpackedBytes(const PackedProduct& product);
// The volumes in drive joined: the staging file's size.
uint64_t ArchiveBytes(const std::string& drive);

// Paths and texts of the outside state.
constexpr char UserUninstallKey[] = "Software\\microsoft\\windows\\currentversion\\uninstall";
constexpr char CompanyKey[] = "Software\\Halverdane";
// Below HKEY_LOCAL_MACHINE: the sample's key of its records' sums (RecordSumsKey).
std::string SampleSumsKey();
// Windows' count of the users of the shared file at path (SharedDllsKey), with the value's type
// in *type when given; 0 when it is missing or no count.
uint32_t SharedCount(const std::string& path, DWORD* type = nullptr);
constexpr char ShellFolders[] =
    "Software\\microsoft\\windows\\currentversion\\explorer\\Shell Folders";

// The Destination dialog's edit turns what is typed into capitals.
std::string Upper(std::string s);
