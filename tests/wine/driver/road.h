// Walking setup.exe through its dialogs as a user would, for the tests of the whole sequence.
#pragma once
#include <string>
#include <vector>

#include "driver/driver.h"

// A small product made by a test: files written to dir\product, disks made from a copy of
// setupExe in dir\disks. The main program is the first file.
struct TestProduct {
  std::vector<std::string> Names;  // main program first
  std::vector<std::string> Bytes;
};
TestProduct SmallProduct();

struct Disks {
  std::string Disk1;                 // dir\disks\disk1: setup.exe with its trailer, volume 1
  std::string Setup;                 // disk1\setup.exe
  std::vector<std::string> Volumes;  // every volume's path, in order
};
// Packs product into diskCount disks below dir with a copy of setupExe. With allOnDisk1 the
// further volumes are copied beside the first, as on one large medium (no disk prompts).
bool MakeProductDisks(const std::string& dir, const TestProduct& product,
                      const std::string& setupExe, int diskCount, bool allOnDisk1, Disks* disks,
                      std::string* log);

// A copy of setup.exe without the dialog template name (RT_DIALOG), at path.
bool CopySetupWithoutTemplate(const std::string& path, const char* templateName);

// The stages, each waiting for its dialog of the process pid and answering it.
bool PassDestination(DWORD pid, const std::string& directory);
bool PassLicence(DWORD pid);
bool PassGroup(DWORD pid, const std::string* groupName = nullptr);
// Waits for the dialog of one of the stages to appear; gives its caption ("" when none came).
std::string WaitAnyStage(DWORD pid, int timeoutMs);

constexpr char ProductCaption[] = "Marrowgate";
constexpr char Terminated[] = "The Installation process has been terminated.";
constexpr char FinalQuestion[] =
    "Marrowgate has been successfully installed.\r\n\r\nDo you wish to run Marrowgate?";
