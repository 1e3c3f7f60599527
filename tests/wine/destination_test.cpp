// The Destination dialog run in-process from the "Main" template and driven from a second
// thread: its proposal from the registry, its refusals and the reasons it gives, its acceptance
// (missing parent folders created) and its exit question.
#include "ui/destination.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/system_helpers.h"
#include "run/profile.h"
#include "run/state.h"
#include "system/files.h"

namespace {

// Id of the edit in the "Main" template that holds the destination; the acceptance test types its
// path into the same id.
constexpr int Edit = 104;
const char Caption[] = "Destination Directory";
// The proposal chain reads "RegDir" below this key's product subkey (current user), then
// "ProgramFilesDir" below VersionKey (local machine), then falls back to "C:\Program
// Files\Marrowgate", as the Proposals table shows.
const std::string CompanyKey = "Software\\Halverdane";
const std::string ProductKey = CompanyKey + "\\Marrowgate";
const std::string VersionKey = "software\\microsoft\\windows\\CurrentVersion";

// Each char goes through unsigned char before toupper, because a negative char value is undefined
// for toupper; "c:\x" becomes "C:\X".
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// Case-blind comparison by upper-casing both sides, used where the system reports a path whose
// case may differ from the entry.
bool SameText(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// Answers the exit question; true when it came.
bool CancelAndAnswer(HWND dialog, int answer, std::string* text = nullptr) {
  // The click is posted, so the exit question can come up while this thread waits for a window
  // captioned "Exit " plus the product name and answers it with `answer`.
  ClickItem(dialog, IDCANCEL);
  return Answer("Exit " + ProductName, answer, text);
}

class Destination : public ::testing::Test {
 protected:
  // The screen size goes into the globals the dialog reads, so the centring check below compares
  // against the same numbers the dialog used.
  void SetUp() override {
    ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    // ProgramFilesDir is overwritten by tests, so its value is saved here and put back in
    // TearDown; the company key is removed so no RegDir is left over from another run.
    SavedProgramFiles = SaveValue(HKEY_LOCAL_MACHINE, VersionKey, "ProgramFilesDir");
    ASSERT_TRUE(RegDeleteTree(HKEY_CURRENT_USER, CompanyKey));
    // Upper-cased because the edit shows only capitals, so expected paths built from Root match
    // the edit's text.
    Root = Upper(FreshDir("dest"));  // the edit shows upper case only
    StartDir = CurrentDirectory();
    DestinationDir.clear();
    // A sentinel that no proposal equals, so a test can see that the dialog replaced
    // DefaultDestination.
    DefaultDestination = "build-time value";
  }
  void TearDown() override {
    RestoreValue(SavedProgramFiles);
    RegDeleteTree(HKEY_CURRENT_USER, CompanyKey);
    // The current directory is moved back first, since an accepted new folder is entered by the
    // dialog and would otherwise be the current directory inside Root when Root is removed.
    SetCurrentDirectoryA(StartDir.c_str());
    RemoveTree(Root);
  }
  // Runs the "Main" template with DestinationDialogProc while `drive` acts on the dialog from a
  // second thread; the result is what the dialog ended with: 0 after the exit question or a
  // destroy, 1 after acceptance.
  INT_PTR Run(const std::function<void(HWND)>& drive) {
    bool seen = false;
    const INT_PTR result = RunDrivenDialog("Main", DestinationDialogProc, Caption, drive, &seen);
    EXPECT_TRUE(seen) << "no window captioned " << Caption;
    return result;
  }
  SavedValue SavedProgramFiles;
  std::string Root;
  std::string StartDir;
};

// How a registry value of the chain is stored before the dialog opens.
enum class Stored { Absent, Text, ExpandText, Dword };

struct ProposalCase {
  const char* Label;
  Stored RegDir;
  const char* RegDirText;
  Stored ProgramFiles;
  const char* ProgramFilesText;
  const char* Expected;
};
void PrintTo(const ProposalCase& c, std::ostream* os) { *os << c.Label; }

// Absent deletes the value. ExpandText passes size + 1 so the terminating NUL is stored. Dword
// stores the number 1 to check that a non-text value counts as missing.
void Store(HKEY root, const std::string& key, const char* name, Stored how, const char* text) {
  const std::string data = text;
  const DWORD number = 1;
  switch (how) {
    case Stored::Absent: RegDeleteValueOf(root, key, name); break;
    case Stored::Text: RegSetString(root, key, name, data); break;
    case Stored::ExpandText:
      RegSetRaw(root, key, name, REG_EXPAND_SZ, data.c_str(), static_cast<DWORD>(data.size() + 1));
      break;
    case Stored::Dword: RegSetRaw(root, key, name, REG_DWORD, &number, sizeof number); break;
  }
}

// RegDir text is shown as stored and never expanded; only when it is empty, absent or not text is
// "\Marrowgate" joined to ProgramFilesDir, with one backslash: "E:\Progs\" gives
// "E:\Progs\Marrowgate".
const ProposalCase Proposals[] = {
    {"RegDir shown as stored", Stored::Text, "D:\\Some Where\\Else", Stored::Text, "E:\\Progs",
     "D:\\Some Where\\Else"},
    {"RegDir unexpanded", Stored::ExpandText, "%TEMP%\\x", Stored::Text, "E:\\Progs", "%TEMP%\\x"},
    {"RegDir empty: Program Files joined", Stored::Text, "", Stored::Text, "E:\\Progs",
     "E:\\Progs\\Marrowgate"},
    {"RegDir absent, ProgramFilesDir with backslash", Stored::Absent, "", Stored::Text,
     "E:\\Progs\\", "E:\\Progs\\Marrowgate"},
    {"RegDir a number counts as missing", Stored::Dword, "", Stored::Text, "E:\\Progs",
     "E:\\Progs\\Marrowgate"},
    {"ProgramFilesDir missing", Stored::Absent, "", Stored::Absent, "",
     "C:\\Program Files\\Marrowgate"},
    {"ProgramFilesDir a number counts as missing", Stored::Absent, "", Stored::Dword, "",
     "C:\\Program Files\\Marrowgate"},
    {"ProgramFilesDir unexpanded", Stored::Absent, "", Stored::ExpandText, "%SystemDrive%\\P",
     "%SystemDrive%\\P\\Marrowgate"},
};

TEST_F(Destination, ProposesFromTheRegistryChain) {
  for (const ProposalCase& c : Proposals) {
    SCOPED_TRACE(::testing::PrintToString(c));
    // Cleared for each case so a RegDir stored by an earlier case cannot become this case's
    // proposal.
    RegDeleteTree(HKEY_CURRENT_USER, CompanyKey);
    if (c.RegDir != Stored::Absent) Store(HKEY_CURRENT_USER, ProductKey, "RegDir", c.RegDir, c.RegDirText);
    Store(HKEY_LOCAL_MACHINE, VersionKey, "ProgramFilesDir", c.ProgramFiles, c.ProgramFilesText);
    std::string shown;
    bool focusOnEdit = false, centred = false, asked = false;
    // The driver reads the state while the dialog is up, then ends it through the exit question
    // with Yes, which gives the result 0.
    const INT_PTR result = Run([&](HWND dialog) {
      shown = ItemText(dialog, Edit);
      focusOnEdit = FocusOf(dialog) == GetDlgItem(dialog, Edit);
      const RECT r = WindowRect(dialog);
      // Centred means integer halves of screen and window: a 1024-wide screen and a 300-wide
      // dialog give left 512 - 150 = 362.
      centred = r.left == ScreenWidth / 2 - (r.right - r.left) / 2 &&
                r.top == ScreenHeight / 2 - (r.bottom - r.top) / 2;
      asked = CancelAndAnswer(dialog, IDYES);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(asked);
    EXPECT_EQ(DefaultDestination, c.Expected);
    EXPECT_EQ(shown, Upper(c.Expected));
    EXPECT_TRUE(focusOnEdit);
    EXPECT_TRUE(centred);
    EXPECT_EQ(DestinationDir, OwnDirectory());  // OK was never pressed
    // The company key is there afterwards; nothing is written into it.
    DWORD values = 99, subkeys = 99;
    ASSERT_TRUE(RegKeyCounts(HKEY_CURRENT_USER, CompanyKey, &values, &subkeys));
    EXPECT_EQ(values, 0u);
    EXPECT_EQ(subkeys, c.RegDir == Stored::Absent ? 0u : 1u);
  }
}

// A user who may not open "software\microsoft\windows" with full access: the value is then
// looked up below the root, where there is none, and the default applies.
TEST_F(Destination, WithoutAccessToTheWindowsKeyTheDefaultApplies) {
  // A value that would be proposed if it were read, so the default proves the lookup missed it.
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, VersionKey, "ProgramFilesDir", "E:\\Progs"));
  HKEY windows = nullptr;
  // READ_CONTROL and WRITE_DAC are enough to read the key's access list and to replace it.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows", 0,
                          READ_CONTROL | WRITE_DAC, &windows),
            ERROR_SUCCESS);
  // The first call, with no buffer, only reports the size the access list needs.
  DWORD size = 0;
  RegGetKeySecurity(windows, DACL_SECURITY_INFORMATION, nullptr, &size);
  std::vector<BYTE> original(size);
  ASSERT_EQ(RegGetKeySecurity(windows, DACL_SECURITY_INFORMATION, original.data(), &size),
            ERROR_SUCCESS);
  PSECURITY_DESCRIPTOR readOnly = nullptr;
  // A protected access list for everyone with read and access-list change only, so the full-access
  // open that the dialog's lookup depends on is refused.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
      "D:P(A;;KRWD;;;WD)", SDDL_REVISION_1, &readOnly, nullptr));
  ASSERT_EQ(RegSetKeySecurity(windows, DACL_SECURITY_INFORMATION, readOnly), ERROR_SUCCESS);
  LocalFree(readOnly);
  // A registry that ignores key security opens the key anyway; the test then restores the list and
  // skips.
  HKEY probe = nullptr;
  const bool enforced = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows", 0,
                                      KEY_ALL_ACCESS, &probe) != ERROR_SUCCESS;
  if (!enforced) RegCloseKey(probe);
  INT_PTR result = -1;
  if (enforced) result = Run([&](HWND dialog) { CancelAndAnswer(dialog, IDYES); });
  // The original list is put back before any skip or assertion, so neither leaves the key locked
  // for later tests.
  RegSetKeySecurity(windows, DACL_SECURITY_INFORMATION, original.data());
  RegCloseKey(windows);
  if (!enforced) GTEST_SKIP() << "this registry does not enforce key security";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(DefaultDestination, "C:\\Program Files\\Marrowgate");
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows", 0, KEY_ALL_ACCESS,
                          &probe),
            ERROR_SUCCESS)
      << "the key's access list was not put back";
  RegCloseKey(probe);
}

// An entry that stays refused and the line that says why ("%" stands for the fixture's
// directory).
struct RefusalCase {
  const char* Label;
  std::string Entry;
  std::string Says;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Label << ": " << c.Entry; }

// Replaces every '%' in the text, in entries and expected messages alike: with root "C:\T", "%\X"
// becomes "C:\T\X".
std::string Expand(const std::string& text, const std::string& root) {
  std::string expanded;
  for (char c : text) expanded += c == '%' ? root : std::string(1, c);
  return expanded;
}

TEST_F(Destination, RefusesWithAReasonAndKeepsTheEntry) {
  // A plain file at the top of Root, in the way of the "a file of that name" and "a file in the
  // way of a parent" cases.
  ASSERT_TRUE(WriteBytes(Root + "\\FILE.TXT", "x"));
  // An empty folder that "C:LOGS" would name once the Windows directory is current on C:.
  const std::string windowsLogs = WindowsDirectory() + "\\logs";
  // The result is not checked because the folder may already exist; the next line checks that it
  // is there.
  CreateDirectoryA(windowsLogs.c_str(), nullptr);
  ASSERT_TRUE(PathIsDir(windowsLogs));
  // Its length after expansion depends on Root, so the expected count in the message is taken from
  // the expanded entry.
  const std::string tooLong = "%\\" + std::string(235, 'A');  // 250 characters in all
  const std::string enterFolder = "Please enter a drive letter, a colon and a folder, such as "
                                  "C:\\Marrowgate.";
  const RefusalCase cases[] = {
      {"empty", "", enterFolder},
      {"one character", "C", enterFolder},
      {"no drive letter", "1:\\X", enterFolder},
      {"lower-case drive", "c:\\hvtest\\dest\\LOWER", "The drive letter must be a capital: C:, not c:."},
      {"drive-relative", "C:LOGS",
       "C:LOGS is not a whole path: it names a folder below whichever folder is current on drive "
       "C:. Please enter the path from the root of the drive, such as C:\\LOGS."},
      {"bare drive", "C:",
       "C: is not a whole path: it names a folder below whichever folder is current on drive C:. "
       "Please enter the path from the root of the drive, such as C:\\Marrowgate."},
      {"rooted without a drive", "\\MG",
       "The folder \\MG names no drive: please enter a drive letter, a colon and a folder, such "
       "as C:\\MG."},
      {"a part ending in a blank", "%\\NEW \\X",
       "The folder name %\\NEW \\X has a part that ends with a blank or a dot, which Windows "
       "drops from folder names."},
      {"network path", "\\\\SERVER\\X",
       "Marrowgate cannot be installed to a network path such as \\\\SERVER\\X: please enter a "
       "drive letter, a colon and a folder, such as C:\\Marrowgate."},
      {"wildcard below an existing folder", "%\\*",
       "The folder name %\\* holds * or ?, which a folder name cannot hold."},
      {"no such drive", "Q:\\MG", "There is no drive Q: on this computer."},
      {"a file of that name", "%\\FILE.TXT", "%\\FILE.TXT is a file, not a folder."},
      {"a file in the way of a parent", "%\\FILE.TXT\\SUB",
       "The folder %\\FILE.TXT\\SUB cannot be created: %\\FILE.TXT is a file, not a folder."},
      {"too long for the installer's files", tooLong,
       "The folder name is too long: it may have at most 246 characters, this one has " +
           std::to_string(Expand(tooLong, Root).size()) + "."},
      {"a name the file system refuses, below a new folder", "%\\NEW\\A<B",
       "Setup cannot create the folder %\\NEW\\A<B: the name is not valid here."},
  };
  // Collected during the run, one element per case in table order, and checked once the dialog has
  // ended.
  std::vector<bool> stayedOpen;
  std::vector<std::string> kept, said, shown;
  const INT_PTR result = Run([&](HWND dialog) {
    // Without the edit's upper-case style a lower-case letter reaches the test.
    HWND edit = GetDlgItem(dialog, Edit);
    SetWindowLongPtrA(edit, GWL_STYLE, GetWindowLongPtrA(edit, GWL_STYLE) & ~ES_UPPERCASE);
    for (const RefusalCase& c : cases) {
      SetItemText(dialog, Edit, Expand(c.Entry, Root));
      ClickItem(dialog, IDOK);  // posted: the refusal's box is modal
      std::string text = "<no box>";
      // If no box comes within 5 seconds, text stays "<no box>" and the comparison below names the
      // case.
      Answer(ProductName, IDOK, &text, 5000, GetCurrentProcessId());
      said.push_back(text);
      stayedOpen.push_back(DialogOpen(dialog));
      // Read after every refusal: the dialog stores the entry at once, so a refused entry is
      // expected here too.
      kept.push_back(DestinationDir);
      shown.push_back(ItemText(dialog, Edit));
    }
    CancelAndAnswer(dialog, IDYES);
  });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(said.size(), std::size(cases));
  for (size_t i = 0; i < said.size(); ++i) {
    SCOPED_TRACE(::testing::PrintToString(cases[i]));
    const std::string entry = Expand(cases[i].Entry, Root);
    EXPECT_EQ(said[i], Expand(cases[i].Says, Root));
    EXPECT_TRUE(stayedOpen[i]);
    EXPECT_EQ(kept[i], entry);   // set at once, also when refused
    EXPECT_EQ(shown[i], entry);  // the text as typed
  }
  // No refused entry may leave a folder behind, and "C:LOGS" must not have been resolved to
  // "C:\LOGS" or changed the current directory.
  EXPECT_FALSE(PathIsDir("C:\\hvtest\\dest\\LOWER"));
  EXPECT_FALSE(PathIsDir(Root + "\\FILE.TXT\\SUB"));
  EXPECT_FALSE(PathIsDir(Root + "\\NEW")) << "the folder made for a refused entry is left";
  EXPECT_TRUE(PathIsDir(windowsLogs));
  EXPECT_FALSE(PathIsDir("C:\\LOGS"));
  EXPECT_EQ(CurrentDirectory(), StartDir);
}

// How the entry is confirmed.
enum class Confirm { Click, EnterOnProposal, SysCommand };

struct AcceptCase {
  const char* Label;
  std::string Entry;  // "%" stands for the fixture's directory
  Confirm How;
  bool Created;       // the dialog had to make the directory (and entered it)
  std::string Path;   // DestinationDir then: the entry's one absolute path
};
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.Label << ": " << c.Entry; }

TEST_F(Destination, AcceptsADriveAndDirectoryAndEntersANewOne) {
  // Made beforehand for the "existing directory" case and the ".." case that climbs out of it.
  ASSERT_TRUE(CreateDirectoryA((Root + "\\EXISTS").c_str(), nullptr));
  const AcceptCase cases[] = {
      {"drive root", "C:\\", Confirm::Click, false, "C:\\"},
      {"existing directory", "%\\EXISTS", Confirm::Click, false, "%\\EXISTS"},
      {"new directory", "%\\NEW", Confirm::Click, true, "%\\NEW"},
      {"new directory with backslash", "%\\NEW2\\", Confirm::Click, true, "%\\NEW2"},
      {"new directory below a missing one", "%\\MISSING\\NEW", Confirm::Click, true,
       "%\\MISSING\\NEW"},
      {"a dot after a new directory", "%\\DOTTED\\.", Confirm::Click, true, "%\\DOTTED"},
      {"up from an existing directory", "%\\EXISTS\\..\\UP", Confirm::Click, true, "%\\UP"},
      {"up from a missing directory", "%\\NEW1\\..\\UP2", Confirm::Click, true, "%\\UP2"},
      {"a dot in the middle", "%\\.\\MIDDLE", Confirm::Click, true, "%\\MIDDLE"},
      {"slashes", "%/SLASHED/NEW", Confirm::Click, true, "%\\SLASHED\\NEW"},
      {"a trailing blank", "%\\BLANK ", Confirm::Click, true, "%\\BLANK"},
      {"proposal taken with Enter", "%\\VIAENTER", Confirm::EnterOnProposal, true,
       "%\\VIAENTER"},
      {"OK through WM_SYSCOMMAND", "%\\VIASYS", Confirm::SysCommand, true, "%\\VIASYS"},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    // Reset for each case because an accepted new folder becomes the current directory.
    SetCurrentDirectoryA(StartDir.c_str());
    std::string entry = c.Entry;
    // Only a leading '%' is replaced here; the expected Path goes through Expand.
    if (entry[0] == '%') entry = Root + entry.substr(1);
    // For Enter the proposal itself must be the entry; the other cases get a different value,
    // which would show if the typed text were ignored.
    RegSetString(HKEY_CURRENT_USER, ProductKey, "RegDir",
                 c.How == Confirm::EnterOnProposal ? entry : "C:\\UNUSED");
    // Cleared so the value compared below can only come from this case's run.
    DestinationDir.clear();
    const INT_PTR result = Run([&](HWND dialog) {
      if (c.How == Confirm::EnterOnProposal) {
        PressKey(dialog, VK_RETURN);
      } else {
        SetItemText(dialog, Edit, entry);
        if (c.How == Confirm::Click) ClickNow(dialog, IDOK);
        else SendMessageA(dialog, WM_SYSCOMMAND, IDOK, 0);
      }
      // The driver returns only after the dialog has closed, so Run's result belongs to this
      // confirmation.
      WaitGone(dialog, 3000);
    });
    EXPECT_EQ(result, 1);
    const std::string bare = Expand(c.Path, Root);
    EXPECT_EQ(DestinationDir, bare);
    if (c.Created) {
      EXPECT_TRUE(PathIsDir(bare));
      // The deepest new folder is the last one recorded: "%\MISSING\NEW" ends with
      // ...\MISSING\NEW, not ...\MISSING.
      EXPECT_EQ(CreatedFolders.empty() ? "" : CreatedFolders.back(), bare);
      EXPECT_TRUE(SameText(CurrentDirectory(), bare)) << CurrentDirectory();
    } else {
      // When nothing had to be made, the dialog leaves the current directory where it was.
      EXPECT_EQ(CurrentDirectory(), StartDir);
    }
  }
}

TEST_F(Destination, CancelAsksAndOnlyYesEnds) {
  std::string question;
  bool firstAsked = false, openAfterNo = false, secondAsked = false;
  const INT_PTR result = Run([&](HWND dialog) {
    firstAsked = CancelAndAnswer(dialog, IDNO, &question);
    // Still open after 300 ms means No kept the dialog running.
    openAfterNo = !WaitGone(dialog, 300);
    secondAsked = CancelAndAnswer(dialog, IDYES);
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(firstAsked);
  EXPECT_EQ(question, "Do you really want to terminate the Setup program?");
  EXPECT_TRUE(openAfterNo);
  EXPECT_TRUE(secondAsked);
}

TEST_F(Destination, DestroyEndsWithZero) {
  bool asked = true;
  const INT_PTR result = Run([&](HWND dialog) {
    // WM_DESTROY sent straight to the dialog; it must end with 0 without asking the exit question,
    // which is awaited for 300 ms.
    SendMessageA(dialog, WM_DESTROY, 0, 0);
    asked = WaitWindow("Exit " + ProductName, 300, GetCurrentProcessId()) != nullptr;
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(asked);
}

}  // namespace
