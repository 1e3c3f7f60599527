// Two products in one folder: the two samples, each packed by mksetup from the one setup.exe
// (Marrowgate's disks as read back from their floppy images, CTest's sample_disks_from_images;
// Brightwater's likewise, sample_brightwater_disks). Once one is installed into a folder, the
// other's setup.exe refuses that folder, whose record names the first one's uninstall entry: a
// silent run ends with exit code 1 and the refusal in its log, the Destination dialog says whose
// installation it is and stays open for another folder. Nothing of the first is touched, both
// stay installed, and each one's uninstaller removes only itself, in either order. A reinstall
// of the same product into its folder still works: it is the update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/sample_helpers.h"
#include "driver/system_helpers.h"
#include "driver/user_helpers.h"
#include "system/install_record_pure.h"

namespace {

constexpr int RunMs = 300000;  // an installation under emulated Wine takes seconds; a hang shows
constexpr int DirectoryEdit = 104;

// A sample as this test installs and removes it, and the words it shows.
struct Product {
  std::string Name;    // its name and its uninstall entry's key
  std::string Entry;   // the entry below HKEY_LOCAL_MACHINE
  std::string Group;   // its shortcut's name in the programs folder
  std::string DisksDir;
  int Disks;
  std::vector<std::string> Files;  // what it installs into its folder (no help book)
  const char* DestinationCaption;
  const char* LicenceCaption;
  const char* GroupCaption;
  const char* Refusal;  // its words for another product's folder: %1 the folder, %2 the other
};

std::string EntryOf(const std::string& name) {
  return std::string(UninstallEntriesKey) + "\\" + name;
}

Product Marrowgate(const PackedProduct& disks) {
  Product product = {"Marrowgate", EntryOf("Marrowgate"), "Marrowgate", disks.DisksDir, 3, {},
                     "Destination Directory", "License Agreement", "Program Group",
                     "%1 holds the installation of %2. Please choose another folder: Marrowgate "
                     "needs one of its own."};
  for (const std::string& name : SampleProductFiles())
    if (!IsHelpBook(name)) product.Files.push_back(name);
  return product;
}

Product Brightwater() {
  return {"Brightwater", EntryOf("Brightwater"), "Brightwater Pegelmesser",
          WinePath(HV_BRIGHTWATER_DISKS_DIR), 2,
          {"Brightwater.exe", "Liesmich.txt", "\xC4nderungen.txt", "Pegel.csv", "UnInstal.Exe"},
          "Zielverzeichnis", "Lizenzvertrag", "Programmgruppe",
          "%1 enth\xE4lt die Installation von %2. Bitte w\xE4hlen Sie einen anderen Ordner: "
          "Brightwater braucht einen eigenen."};
}

// pattern with %1 and %2 put in.
std::string Refusal(const Product& product, const std::string& folder, const std::string& other) {
  std::string text = product.Refusal;
  text.replace(text.find("%1"), 2, folder);
  text.replace(text.find("%2"), 2, other);
  return text;
}

class SharedFolder : public Acceptance {
 protected:
  void SetUp() override {
    Acceptance::SetUp();
    Shared = Dir + "\\SHARED";
    Own = Dir + "\\OWN";
    RegDeleteTree(HKEY_LOCAL_MACHINE, EntryOf("Brightwater"));
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Hellbach");
  }
  void TearDown() override {
    Acceptance::TearDown();
    RegDeleteTree(HKEY_LOCAL_MACHINE, EntryOf("Brightwater"));
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Hellbach");
  }

  // The product's disks, all of them, in a drive of its own (no disk is asked for).
  std::string DriveOf(const Product& product) {
    const std::string drive = Dir + "\\drive-" + product.Name;
    CreateDirectoryA(drive.c_str(), nullptr);
    for (int disk = 1; disk <= product.Disks; ++disk)
      EXPECT_TRUE(InsertDisk(product.DisksDir + "\\disk" + std::to_string(disk), drive)) << disk;
    return drive;
  }

  // Runs the product's setup.exe with args (a silent mode among them, and no box) and /LOG to
  // its end; gives its exit code and in *log what it logged.
  DWORD RunSilently(const Product& product, const std::string& args, std::string* log) {
    const std::string drive = DriveOf(product);
    const std::string logPath = Dir + "\\" + product.Name + ".log";
    DeleteFileA(logPath.c_str());
    Setup = Launch(drive + "\\setup.exe", args + " /LOG=\"" + logPath + "\"", drive, false);
    DWORD code = 99;
    EXPECT_TRUE(WaitExit(Setup, RunMs, &code)) << product.Name << " " << args;
    EXPECT_TRUE(ReadBytes(logPath, log)) << logPath;
    return code;
  }

  void InstallSilently(const Product& product, const std::string& folder) {
    std::string log;
    EXPECT_EQ(RunSilently(product, "/VERYSILENT /DIR=\"" + folder + "\"", &log), 0u) << log;
    ExpectInstalled(product, folder);
  }

  // A silent run into folder, which holds other's installation: exit code 1, the refusal in the
  // log, and nothing written.
  void ExpectRefusedSilently(const Product& product, const std::string& args,
                             const std::string& folder, const std::string& other) {
    SCOPED_TRACE(product.Name + " " + args);
    std::string log;
    const DWORD code = RunSilently(product, args, &log);
    EXPECT_EQ(code, 1u) << DescribeExitCode(code) << "\n" << log;
    EXPECT_NE(log.find(Refusal(product, Upper(folder), other)), std::string::npos) << log;
    EXPECT_FALSE(PathIsFile(folder + "\\" + product.Files.front()));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, product.Entry));
  }

  // Through the Destination dialog: folder is refused with words that name other, the dialog
  // stays open, and the product installs into elsewhere.
  void InstallThroughTheDialog(const Product& product, const std::string& folder,
                               const std::string& other, const std::string& elsewhere) {
    const std::string drive = DriveOf(product);
    Setup = Launch(drive + "\\setup.exe", "", drive);
    ASSERT_NE(Setup.Handle, nullptr);
    HWND destination = Await(product.DestinationCaption);
    ASSERT_NE(destination, nullptr);
    SetItemText(destination, DirectoryEdit, folder);
    PressKey(destination, VK_RETURN);
    EXPECT_EQ(ReadAndAnswer(Await(product.Name, 30000), IDOK),
              Refusal(product, Upper(folder), other));
    ASSERT_TRUE(DialogOpen(destination)) << "the refusal closed the Destination dialog";
    SetItemText(destination, DirectoryEdit, elsewhere);
    ASSERT_TRUE(PressUntilGone(destination, VK_RETURN));
    HWND licence = Await(product.LicenceCaption);
    ASSERT_NE(licence, nullptr);
    ASSERT_TRUE(PressUntilGone(licence, VK_RETURN));
    HWND group = Await(product.GroupCaption, RunMs);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(PressUntilGone(group, VK_RETURN));
    ReadAndAnswer(Await(product.Name, 60000), IDNO);  // the product is not started
    DWORD code = 99;
    EXPECT_TRUE(WaitExit(Setup, 30000, &code));
    EXPECT_EQ(code, 0u) << DescribeExitCode(code);
    ExpectInstalled(product, elsewhere);
  }

  void ExpectInstalled(const Product& product, const std::string& folder) {
    SCOPED_TRACE(product.Name + " in " + folder);
    for (const std::string& file : product.Files)
      EXPECT_TRUE(PathIsFile(folder + "\\" + file)) << file;
    EXPECT_TRUE(PathIsFile(folder + "\\" + InstallRecordName));
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, product.Entry, "DisplayName"), product.Name);
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, product.Entry, "UnInstallString"),
              "\"" + Upper(folder) + "\\UnInstal.Exe\"");
    EXPECT_TRUE(PathIsFile(Programs + "\\" + product.Group + ".LNK"));
  }

  // The product's uninstaller in folder removes it, and only it.
  void Uninstall(const Product& product, const std::string& folder) {
    SCOPED_TRACE(product.Name + " removed from " + folder);
    const int code = UninstallFrom(folder);
    EXPECT_EQ(code, 0) << DescribeExitCode(static_cast<DWORD>(code));
    for (const std::string& file : product.Files)
      EXPECT_FALSE(PathIsFile(folder + "\\" + file)) << file;
    EXPECT_FALSE(PathIsDir(folder));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, product.Entry));
    EXPECT_FALSE(PathIsFile(Programs + "\\" + product.Group + ".LNK"));
  }

  // The files of the installation in folder, byte for byte.
  std::vector<std::string> Snapshot(const Product& product, const std::string& folder) {
    std::vector<std::string> bytes;
    for (const std::string& file : product.Files) {
      bytes.emplace_back();
      EXPECT_TRUE(ReadBytes(folder + "\\" + file, &bytes.back())) << file;
    }
    bytes.emplace_back();
    EXPECT_TRUE(ReadBytes(folder + "\\" + InstallRecordName, &bytes.back()));
    return bytes;
  }

  std::string Shared, Own;
};

TEST_F(SharedFolder, BrightwaterIsRefusedTheFolderOfMarrowgate) {
  const Product marrowgate = Marrowgate(SampleFromImages());
  const Product brightwater = Brightwater();
  ASSERT_TRUE(PathIsDir(brightwater.DisksDir + "\\disk2"))
      << brightwater.DisksDir << ": run through CTest, whose sample_brightwater_disks packs them";
  ASSERT_NO_FATAL_FAILURE(InstallSilently(marrowgate, Shared));
  // Again into its own folder: the update path.
  ASSERT_NO_FATAL_FAILURE(InstallSilently(marrowgate, Shared));
  const std::vector<std::string> before = Snapshot(marrowgate, Shared);

  // Given by /DIR, and proposed (the product's RegDir): the uninstall entry's display name
  // names the other product, or its key where it has none.
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, marrowgate.Entry, "DisplayName",
                           "Marrowgate Atlas 1.0"));
  ExpectRefusedSilently(brightwater, "/VERYSILENT /DIR=\"" + Shared + "\"", Shared,
                        "Marrowgate Atlas 1.0");
  ASSERT_TRUE(RegDeleteValueOf(HKEY_LOCAL_MACHINE, marrowgate.Entry, "DisplayName"));
  ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, "Software\\Hellbach\\Brightwater", "RegDir", Shared));
  ExpectRefusedSilently(brightwater, "/VERYSILENT", Shared, "Marrowgate");
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, marrowgate.Entry, "DisplayName", "Marrowgate"));
  RegDeleteTree(HKEY_CURRENT_USER, "Software\\Hellbach");
  EXPECT_EQ(Snapshot(marrowgate, Shared), before) << "Marrowgate's installation was touched";

  ASSERT_NO_FATAL_FAILURE(InstallThroughTheDialog(brightwater, Shared, "Marrowgate", Own));
  EXPECT_EQ(Snapshot(marrowgate, Shared), before) << "Marrowgate's installation was touched";
  ExpectInstalled(marrowgate, Shared);

  Uninstall(marrowgate, Shared);
  ExpectInstalled(brightwater, Own);
  Uninstall(brightwater, Own);
}

TEST_F(SharedFolder, MarrowgateIsRefusedTheFolderOfBrightwater) {
  const Product marrowgate = Marrowgate(SampleFromImages());
  const Product brightwater = Brightwater();
  ASSERT_TRUE(PathIsDir(brightwater.DisksDir + "\\disk2"))
      << brightwater.DisksDir << ": run through CTest, whose sample_brightwater_disks packs them";
  ASSERT_NO_FATAL_FAILURE(InstallSilently(brightwater, Shared));
  ASSERT_NO_FATAL_FAILURE(InstallSilently(brightwater, Shared));
  const std::vector<std::string> before = Snapshot(brightwater, Shared);

  ExpectRefusedSilently(marrowgate, "/SILENT /SUPPRESSMSGBOXES /DIR=\"" + Shared + "\"", Shared,
                        "Brightwater");
  EXPECT_EQ(Snapshot(brightwater, Shared), before) << "Brightwater's installation was touched";

  ASSERT_NO_FATAL_FAILURE(InstallThroughTheDialog(marrowgate, Shared, "Brightwater", Own));
  EXPECT_EQ(Snapshot(brightwater, Shared), before) << "Brightwater's installation was touched";
  ExpectInstalled(brightwater, Shared);

  Uninstall(brightwater, Shared);
  ExpectInstalled(marrowgate, Own);
  Uninstall(marrowgate, Own);
}

}  // namespace
