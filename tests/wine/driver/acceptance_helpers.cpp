/*
 * Sets up and tears down each acceptance test's folders and the outside state the installer
 * touches, gets packed product disks, and drives setup.exe through its windows by caption. SetUp
 * records which registry keys, help book and shared count existed and clears them; TearDown ends
 * setup.exe and puts that state back, so the two share the Keys and HelpBook fields. A test gets a
 * PackedProduct from Sample, SampleFromImages or Pack, calls StartSetup, then the dialog helpers
 * in the order the installer shows its windows, and ends with the Expect checks.
 */
#include "driver/acceptance_helpers.h"

#include <shlobj.h>

#include <utility>

#include "driver/road.h"
#include "driver/sample_helpers.h"
#include "driver/system_helpers.h"
#include "driver/user_helpers.h"
#include "media/trailer_pure.h"
#include "system/files.h"
#include "system/install_record_pure.h"

namespace {

constexpr int SampleDiskCount = 3;

// Joins the suite and test names with '_' and turns each '/' into '_', so that parameterized names
// become one folder: suite P/Acc with test Case/0 gives P_Acc_Case_0.
std::string TestFolderName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// The name of this test program, which keeps the programs' packed disks apart.
std::string ProgramName() {
  const std::string full = OwnProgramPath();
  // Takes the text between the last separator and the last dot: for C:\t\run.exe the slash is at 4
  // and the dot at 8, giving substr(5, 3) = "run".
  size_t slash = full.find_last_of("\\/");
  size_t dot = full.find_last_of('.');
  return full.substr(slash + 1, dot - slash - 1);
}

// An empty key has neither values nor subkeys.
bool KeyIsEmpty(HKEY root, const std::string& key) {
  DWORD values = 0, subkeys = 0;
  // A key that cannot be counted, such as a missing one, is reported as not empty, so callers
  // never delete it.
  return RegKeyCounts(root, key, &values, &subkeys) && values == 0 && subkeys == 0;
}

}  // namespace

std::string SampleSumsKey() { return RecordSumsKey("Halverdane", "Marrowgate"); }

// Reads the value named by the full path under SharedDllsKey; when the key cannot be opened it
// returns 0 and leaves *type untouched. A missing value, or one that SharedCountOf rejects, also
// gives 0, and *type then gets whatever type the query reported.
uint32_t SharedCount(const std::string& path, DWORD* type) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SharedDllsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return 0;
  // Only four bytes fit, so a longer value makes the query fail and counts as 0.
  uint8_t data[4];
  DWORD size = sizeof data;
  DWORD found = 0;
  uint32_t count = 0;
  if (RegQueryValueExA(key, path.c_str(), nullptr, &found, data, &size) != ERROR_SUCCESS ||
      !SharedCountOf(found, data, size, &count))
    count = 0;
  RegCloseKey(key);
  if (type != nullptr) *type = found;
  return count;
}

std::string Upper(std::string s) {
  // Converts in place by the system's case rules; the empty check skips the call for a zero-length
  // string.
  if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}

void Acceptance::SetUp() {
  // Each test gets a folder named after it, and drive, dest and programs sit below it. Dest is not
  // created here: the installer makes it, and ExpectUninstalledSilently expects it gone
  // afterwards.
  Dir = FreshDir("accept\\" + TestFolderName());
  Drive = Dir + "\\drive";
  Dest = Dir + "\\dest";
  Programs = Dir + "\\programs";
  CreateDirectoryA(Drive.c_str(), nullptr);
  CreateDirectoryA(Programs.c_str(), nullptr);
  // Points the user's programs folder at the test's own, so that shortcuts land in Programs;
  // TearDown undoes this through UseSystemProgramsFolder.
  RegSetString(HKEY_CURRENT_USER, ShellFolders, "programs", Programs);
  RegDeleteTree(HKEY_LOCAL_MACHINE, UninstallEntry);
  // Clears an uninstall entry or sums key left over from an earlier run, so the later checks see
  // only this run's.
  RegDeleteTree(HKEY_LOCAL_MACHINE, SampleSumsKey());
  // The keys the installer creates empty, and the keys above the sample's sums, which the
  // uninstaller removes once empty: removed while empty, so that the run must make them and a
  // key an earlier test left empty is not taken for one that this run removed.
  const std::pair<HKEY, std::string> madeEmpty[] = {
      {HKEY_CURRENT_USER, UserUninstallKey},
      {HKEY_CURRENT_USER, CompanyKey},
      {HKEY_LOCAL_MACHINE, std::string(CompanyKey) + "\\Marrowgate"},
      {HKEY_LOCAL_MACHINE, CompanyKey}};
  for (const auto& key : madeEmpty) {
    const bool existed = RegKeyExists(key.first, key.second);
    if (existed && KeyIsEmpty(key.first, key.second)) RegDeleteTree(key.first, key.second);
    // Existed is recorded before the deletion, so TearDown removes only keys that were absent here
    // and are empty at the end. A key that held values before the test is never removed by the
    // test.
    Keys.push_back({key.first, key.second, existed});
  }
  // The last name that IsHelpBook accepts decides the path below the Windows directory.
  for (const std::string& name : SampleProductFiles())
    if (IsHelpBook(name)) HelpBook = WindowsDirectory() + "\\Help\\" + name;
  // The help book is saved, if present, and then deleted, so the run has to install it itself. Its
  // shared-file count is handled the same way below.
  HelpBookSaved = ReadBytes(HelpBook, &HelpBookBytes);
  DeleteFileA(HelpBook.c_str());
  HelpBookCount = SaveValue(HKEY_LOCAL_MACHINE, SharedDllsKey, HelpBook);
  RegDeleteValueOf(HKEY_LOCAL_MACHINE, SharedDllsKey, HelpBook);
}

void Acceptance::TearDown() {
  // A setup.exe that is still running is ended before its state is put back.
  EndProcess(Setup);
  // Back to the system's own programs folder (not to what was there before: a run that was
  // killed half-way would otherwise leave a test folder behind for good).
  UseSystemProgramsFolder();
  RegDeleteTree(HKEY_LOCAL_MACHINE, UninstallEntry);
  RegDeleteTree(HKEY_LOCAL_MACHINE, SampleSumsKey());
  RestoreValue(HelpBookCount);
  for (const KeyState& k : Keys)
    if (!k.Existed && KeyIsEmpty(k.Root, k.Key)) RegDeleteTree(k.Root, k.Key);
  // Writes back the bytes saved in SetUp, or deletes whatever the run left when nothing was there
  // before.
  if (HelpBookSaved)
    WriteBytes(HelpBook, HelpBookBytes);
  else
    DeleteFileA(HelpBook.c_str());
}

const PackedProduct& Acceptance::Sample() {
  static PackedProduct sample;
  // The static keeps one packing for every test in this program. An empty DisksDir, on the first
  // call or after a failed packing, makes the next call pack again.
  if (!sample.DisksDir.empty()) return sample;
  const std::string dir = FreshDir("accept\\" + ProgramName() + "_sample");
  sample.ProductDir = SampleDir();
  sample.Names = SampleProductFiles();
  // Through the product file, as the demo packs it.
  std::string log;
  const bool packed = MakeDisksFromProduct(dir + "\\disks", SetupExePath(),
                                           sample.ProductDir + "\\marrowgate.ini", &log);
  EXPECT_TRUE(packed) << log;
  if (packed) sample.DisksDir = dir + "\\disks";
  return sample;
}

const PackedProduct& Acceptance::SampleFromImages() {
  static PackedProduct sample;
  if (!sample.DisksDir.empty()) return sample;
  const std::string disks = WinePath(HV_SAMPLE_IMAGES_DIR);
  // On the first missing disk it records a failure and returns the sample still empty, so each
  // later call checks again.
  for (int disk = 1; disk <= SampleDiskCount; ++disk)
    if (!PathIsDir(disks + "\\disk" + std::to_string(disk))) {
      ADD_FAILURE() << disks << "\\disk" << disk << " is missing: run this test through CTest, "
                    << "whose sample_disks_from_images makes the disks";
      return sample;
    }
  sample.ProductDir = SampleDir();
  sample.Names = SampleProductFiles();
  sample.DisksDir = disks;
  return sample;
}

TestProduct NoisyProduct(size_t mainSize) {
  TestProduct product;
  product.Names = {"Pelworth.Exe", "UnInstal.Exe"};
  uint32_t state = 2463534242u;
  // The main program and then a 5000-byte uninstaller come from one 32-bit xorshift sequence
  // (shifts 13, 17, 5), keeping its low byte, so the bytes give a compressor nothing to use. The
  // fixed starting state makes every call give the same bytes, in the order of Names.
  for (size_t size : {mainSize, size_t{5000}}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      c = static_cast<char>(state);
    }
    product.Bytes.push_back(bytes);
  }
  return product;
}

int64_t UnpackedBytes(const PackedProduct& product) {
  std::string bytes;
  PackedEnd end;
  std::string why;
  // An unreadable setup.exe, or any parse result other than TrailerPart::None, gives -1.
  if (!ReadBytes(product.DisksDir + "\\disk1\\setup.exe", &bytes) ||
      ParsePackedEnd(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &end, &why) !=
          TrailerPart::None)
    return -1;
  return end.Trailer.UnpackedSize;
}

uint64_t ArchiveBytes(const std::string& drive) {
  uint64_t archive = 0;
  std::string bytes;
  // Adds the sizes of the volumes present; a missing volume adds nothing rather than failing.
  for (const char* volume : {"Pelworth.001", "Pelworth.002", "Pelworth.003"})
    if (ReadBytes(drive + "\\" + volume, &bytes)) archive += bytes.size();
  return archive;
}

const PackedProduct& Acceptance::Pack(const TestProduct& product) {
  Disks disks;
  std::string log;
  // A packing failure is only an EXPECT failure, and Packed is filled in anyway. The reference
  // stays valid as long as the fixture lives.
  EXPECT_TRUE(MakeProductDisks(Dir, product, SetupExePath(), SampleDiskCount, false, &disks, &log))
      << log;
  Packed.ProductDir = Dir + "\\product";
  Packed.Names = product.Names;
  Packed.DisksDir = Dir + "\\disks";
  return Packed;
}

void Acceptance::StartSetup(const PackedProduct& product) {
  // ASSERT_TRUE returns only from this function, so a failed disk change leaves setup.exe
  // unlaunched while the test goes on.
  ASSERT_TRUE(InsertDisk(product.DisksDir + "\\disk1", Drive));
  LaunchSetup();
}

void Acceptance::LaunchSetup() {
  Setup = Launch(Drive + "\\setup.exe", "", Drive);
  ASSERT_NE(Setup.Handle, nullptr);
}

HWND Acceptance::Await(const std::string& caption, int timeoutMs) {
  // Only windows of the process started by LaunchSetup match, so this must follow it.
  return WaitWindow(caption, timeoutMs, Setup.Pid);
}

HWND Acceptance::PassDestination() {
  HWND destination = Await("Destination Directory");
  EXPECT_NE(destination, nullptr);
  if (destination == nullptr) return nullptr;
  SetItemText(destination, 104, Dest);
  // Enter is pressed until the dialog closes; the licence dialog must then appear within the
  // default 60 seconds.
  EXPECT_TRUE(PressUntilGone(destination, VK_RETURN)) << "Enter in the Destination dialog";
  HWND licence = Await("License Agreement");
  EXPECT_NE(licence, nullptr);
  return licence;
}

void Acceptance::PassDestinationAndLicence(bool waitForLicence) {
  HWND licence = PassDestination();
  ASSERT_NE(licence, nullptr);
  // Without waitForLicence, IDOK is clicked and the call returns without waiting for the dialog to
  // go.
  if (waitForLicence)
    ASSERT_TRUE(PressUntilGone(licence, VK_RETURN)) << "Enter in the licence dialog";
  else
    ClickItem(licence, IDOK);
}

std::string Acceptance::AnswerProductBox(WORD key, int timeoutMs) {
  HWND box = Await(ProductCaption, timeoutMs);
  // The marker text makes an EXPECT_EQ on the answer fail readably when no box shows in time.
  if (box == nullptr) return "<no message box>";
  std::string text = MessageBoxText(box);
  EXPECT_TRUE(PressUntilGone(box, key)) << "the key did not close \"" << text << '"';
  return text;
}

void Acceptance::ExpectTerminated(DWORD exitCode) {
  EXPECT_EQ(AnswerProductBox(VK_RETURN), Terminated);
  DWORD code = 0;
  // setup.exe has 30 seconds to end; DescribeExitCode explains a wrong code.
  EXPECT_TRUE(WaitExit(Setup, 30000, &code)) << "setup.exe did not end";
  EXPECT_EQ(code, exitCode) << DescribeExitCode(code);
}

void Acceptance::UseSystemProgramsFolder() {
  char folder[MAX_PATH];
  // SHGFP_TYPE_DEFAULT asks for the folder's default path, not the registry value that SetUp
  // replaced. If the call fails, the value keeps pointing at the test's folder.
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_DEFAULT, folder)))
    RegSetString(HKEY_CURRENT_USER, ShellFolders, "programs", folder);
}

void Acceptance::ChangeDisksAtPrompts(const PackedProduct& product) {
  // Disks are asked for in order. Each prompt's text is checked before the next disk goes into the
  // drive and Enter is pressed.
  for (int disk = 2; disk <= SampleDiskCount; ++disk) {
    HWND prompt = Await(ProductCaption);
    ASSERT_NE(prompt, nullptr) << "no prompt for disk " << disk;
    EXPECT_EQ(MessageBoxText(prompt), "Please Insert Disk number " + std::to_string(disk));
    ASSERT_TRUE(InsertDisk(product.DisksDir + "\\disk" + std::to_string(disk), Drive));
    ASSERT_TRUE(PressUntilGone(prompt, VK_RETURN)) << "Enter at the prompt for disk " << disk;
  }
}

std::vector<std::string> Acceptance::DestinationFiles() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((Dest + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // Only plain files are listed, so '.', '..' and subfolders are skipped; a missing Dest gives
    // an empty list.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

void Acceptance::ExpectProductInDestination(const PackedProduct& product) {
  for (const std::string& name : product.Names) {
    SCOPED_TRACE(name);
    const std::string placed =
        IsHelpBook(name) ? WindowsDirectory() + "\\Help\\" + name : Dest + "\\" + name;
    std::string want, got;
    ASSERT_TRUE(ReadBytes(product.ProductDir + "\\" + name, &want));
    ASSERT_TRUE(ReadBytes(placed, &got)) << placed << " is missing";
    // Compares through InstalledAsPacked rather than plain equality; a file that cannot be read
    // stops the check at once.
    EXPECT_TRUE(InstalledAsPacked(name, got, want))
        << placed << " differs (" << got.size() << " of " << want.size() << " bytes)";
  }
}

std::string EntryKeyOf(const std::string& name) {
  return "Software\\microsoft\\windows\\currentversion\\uninstall\\" + name;
}

void Acceptance::ExpectInstalledAs(const std::string& name, const std::string& question,
                                   const std::string& publisher,
                                   const std::vector<std::string>& files, const std::string& group) {
  EXPECT_EQ(ReadAndAnswer(Await(name, 60000), IDNO), question);
  // Starts at 1 so that a wait that fails without setting the code cannot pass the check for 0.
  DWORD code = 1;
  EXPECT_TRUE(WaitExit(Setup, 30000, &code));
  EXPECT_EQ(code, 0u) << DescribeExitCode(code);
  for (const std::string& file : files) EXPECT_TRUE(FileExists(Dest + "\\" + file)) << file;
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKeyOf(name).c_str(), "DisplayName"), name);
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKeyOf(name).c_str(), "Publisher"), publisher);
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry)) << "Marrowgate's entry";
  EXPECT_TRUE(FileExists(Programs + "\\" + group + ".LNK"));
}

int Acceptance::UninstallFrom(const std::string& dir) {
  Process run = Launch(dir + "\\UnInstal.Exe", "/SILENT", "C:\\");
  DWORD code = 99;
  EXPECT_TRUE(WaitExit(run, 120000, &code)) << "the uninstaller did not end";
  EXPECT_TRUE(WaitUninstallerCopyGone(run.Pid, 30000));
  EndProcess(run);
  return static_cast<int>(code);
}

void Acceptance::ExpectUninstalledSilently(const std::string& name,
                                           const std::vector<std::string>& files,
                                           const std::string& group) {
  const int code = UninstallFrom(Dest);
  EXPECT_EQ(code, 0) << DescribeExitCode(static_cast<DWORD>(code));
  for (const std::string& file : files) EXPECT_FALSE(FileExists(Dest + "\\" + file)) << file;
  // Beyond the named files, the destination folder itself must be gone.
  EXPECT_FALSE(PathIsDir(Dest));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, EntryKeyOf(name).c_str()));
  EXPECT_FALSE(FileExists(Programs + "\\" + group + ".LNK"));
}

void Acceptance::ExpectNothingLeft() {
  // A Dest that was never made gives an empty list and passes this check.
  EXPECT_EQ(DestinationFiles(), std::vector<std::string>()) << "files left in " << Dest;
  EXPECT_FALSE(PathIsFile(HelpBook)) << HelpBook;
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry));
  EXPECT_FALSE(PathIsFile(Programs + "\\Marrowgate.LNK"));
}
