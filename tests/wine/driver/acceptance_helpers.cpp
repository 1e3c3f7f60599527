#include "driver/acceptance_helpers.h"

#include <shlobj.h>

#include "driver/road.h"
#include "driver/sample_helpers.h"
#include "driver/system_helpers.h"
#include "driver/user_helpers.h"
#include "system/files.h"

namespace {

constexpr int kDiskCount = 3;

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
  size_t slash = full.find_last_of("\\/");
  size_t dot = full.find_last_of('.');
  return full.substr(slash + 1, dot - slash - 1);
}

// An empty key has neither values nor subkeys.
bool KeyIsEmpty(HKEY root, const std::string& key) {
  DWORD values = 0, subkeys = 0;
  return RegKeyCounts(root, key, &values, &subkeys) && values == 0 && subkeys == 0;
}

}  // namespace

std::string Upper(std::string s) {
  if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}

void Acceptance::SetUp() {
  dir_ = FreshDir("accept\\" + TestFolderName());
  drive_ = dir_ + "\\drive";
  dest_ = dir_ + "\\dest";
  programs_ = dir_ + "\\programs";
  CreateDirectoryA(drive_.c_str(), nullptr);
  CreateDirectoryA(programs_.c_str(), nullptr);
  RegSetString(HKEY_CURRENT_USER, kShellFolders, "programs", programs_);
  RegDeleteTree(HKEY_LOCAL_MACHINE, kUninstallEntry);
  // The keys the installer creates empty: removed while empty, so that the run must make them.
  for (const char* key : {kUserUninstallKey, kCompanyKey}) {
    const bool existed = RegKeyExists(HKEY_CURRENT_USER, key);
    if (existed && KeyIsEmpty(HKEY_CURRENT_USER, key)) RegDeleteTree(HKEY_CURRENT_USER, key);
    keys_.push_back({HKEY_CURRENT_USER, key, existed});
  }
  for (const std::string& name : SampleProductFiles())
    if (IsHelpBook(name)) helpBook_ = WindowsDirectory() + "\\Help\\" + name;
  helpBookSaved_ = ReadBytes(helpBook_, &helpBookBytes_);
  DeleteFileA(helpBook_.c_str());
}

void Acceptance::TearDown() {
  EndProcess(setup_);
  // Back to the system's own programs folder (not to what was there before: a run that was
  // killed half-way would otherwise leave a test folder behind for good).
  UseSystemProgramsFolder();
  RegDeleteTree(HKEY_LOCAL_MACHINE, kUninstallEntry);
  for (const KeyState& k : keys_)
    if (!k.existed && KeyIsEmpty(k.root, k.key)) RegDeleteTree(k.root, k.key);
  if (helpBookSaved_)
    WriteBytes(helpBook_, helpBookBytes_);
  else
    DeleteFileA(helpBook_.c_str());
}

const PackedProduct& Acceptance::Sample() {
  static PackedProduct sample;
  if (!sample.disksDir.empty()) return sample;
  const std::string dir = FreshDir("accept\\" + ProgramName() + "_sample");
  sample.productDir = SampleDir();
  sample.names = SampleProductFiles();
  std::vector<std::string> others;
  for (size_t i = 1; i < sample.names.size(); ++i)
    others.push_back(sample.productDir + "\\" + sample.names[i]);
  std::string log;
  const bool packed = MakeDisks(dir + "\\disks", SetupExePath(),
                                sample.productDir + "\\" + sample.names[0], others, kDiskCount,
                                &log);
  EXPECT_TRUE(packed) << log;
  if (packed) sample.disksDir = dir + "\\disks";
  return sample;
}

TestProduct NoisyProduct(size_t mainSize) {
  TestProduct product;
  product.names = {"Pelworth.Exe", "UnInstal.Exe"};
  uint32_t state = 2463534242u;
  for (size_t size : {mainSize, size_t{5000}}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      c = static_cast<char>(state);
    }
    product.bytes.push_back(bytes);
  }
  return product;
}

const PackedProduct& Acceptance::Pack(const TestProduct& product) {
  Disks disks;
  std::string log;
  EXPECT_TRUE(MakeProductDisks(dir_, product, SetupExePath(), kDiskCount, false, &disks, &log))
      << log;
  packed_.productDir = dir_ + "\\product";
  packed_.names = product.names;
  packed_.disksDir = dir_ + "\\disks";
  return packed_;
}

void Acceptance::StartSetup(const PackedProduct& product) {
  ASSERT_TRUE(InsertDisk(product.disksDir + "\\disk1", drive_));
  LaunchSetup();
}

void Acceptance::LaunchSetup() {
  setup_ = Launch(drive_ + "\\setup.exe", "", drive_);
  ASSERT_NE(setup_.handle, nullptr);
}

HWND Acceptance::Await(const std::string& caption, int timeoutMs) {
  return WaitWindow(caption, timeoutMs, setup_.pid);
}

void Acceptance::PassDestinationAndLicence(bool waitForLicence) {
  HWND destination = Await("Destination Directory");
  ASSERT_NE(destination, nullptr);
  SetItemText(destination, 104, dest_);
  ASSERT_TRUE(PressUntilGone(destination, VK_RETURN)) << "Enter in the Destination dialog";
  HWND licence = Await("License Agreement");
  ASSERT_NE(licence, nullptr);
  if (waitForLicence)
    ASSERT_TRUE(PressUntilGone(licence, VK_RETURN)) << "Enter in the licence dialog";
  else
    ClickItem(licence, IDOK);
}

std::string Acceptance::AnswerProductBox(WORD key, int timeoutMs) {
  HWND box = Await(kProduct, timeoutMs);
  if (box == nullptr) return "<no message box>";
  std::string text = MessageBoxText(box);
  EXPECT_TRUE(PressUntilGone(box, key)) << "the key did not close \"" << text << '"';
  return text;
}

void Acceptance::ExpectTerminated() {
  EXPECT_EQ(AnswerProductBox(VK_RETURN), kTerminated);
  DWORD code = 1;
  EXPECT_TRUE(WaitExit(setup_, 30000, &code)) << "setup.exe did not end";
  EXPECT_EQ(code, 0u);
}

void Acceptance::UseSystemProgramsFolder() {
  char folder[MAX_PATH];
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_DEFAULT, folder)))
    RegSetString(HKEY_CURRENT_USER, kShellFolders, "programs", folder);
}

void Acceptance::ChangeDisksAtPrompts(const PackedProduct& product) {
  for (int disk = 2; disk <= kDiskCount; ++disk) {
    HWND prompt = Await(kProduct);
    ASSERT_NE(prompt, nullptr) << "no prompt for disk " << disk;
    EXPECT_EQ(MessageBoxText(prompt), "Please Insert Disk number " + std::to_string(disk));
    ASSERT_TRUE(InsertDisk(product.disksDir + "\\disk" + std::to_string(disk), drive_));
    ASSERT_TRUE(PressUntilGone(prompt, VK_RETURN)) << "Enter at the prompt for disk " << disk;
  }
}

std::vector<std::string> Acceptance::DestinationFiles() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dest_ + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

void Acceptance::ExpectNothingLeft() {
  EXPECT_EQ(DestinationFiles(), std::vector<std::string>()) << "files left in " << dest_;
  EXPECT_FALSE(PathIsFile(helpBook_)) << helpBook_;
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry));
  EXPECT_FALSE(PathIsFile(programs_ + "\\Marrowgate.LNK"));
}
