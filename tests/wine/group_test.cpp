// The Group dialog run in-process from the "Group" template, and the shortcut it names, read
// back through the shell's own link object.
#include "ui/group.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/system_helpers.h"
#include "run/profile.h"
#include "run/state.h"
#include "system/shortcut.h"

namespace {

// The id of the edit control that holds the group name in the "Group" template.
constexpr int Edit = 102;
const char Caption[] = "Program Group";
// The "programs" value under this key names the folder where CreateProgramShortcut saves the link,
// as the Shortcut tests below set it.
const std::string ShellFolders =
    "Software\\microsoft\\windows\\currentversion\\explorer\\Shell Folders";

class GroupDialog : public ::testing::Test {
 protected:
  // GroupName is seeded with the proposal that the dialog is expected to show in its edit.
  void SetUp() override {
    ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    GroupName = "Marrowgate";
  }
  // Runs the dialog in-process and hands its window to drive; seen reports whether a window with
  // the caption appeared, and the result is the dialog's end value.
  INT_PTR Run(const std::function<void(HWND)>& drive) {
    bool seen = false;
    const INT_PTR result = RunDrivenDialog("Group", GroupDialogProc, Caption, drive, &seen);
    EXPECT_TRUE(seen) << "no window captioned " << Caption;
    return result;
  }
};

// With the focus on OK, Enter accepts: the dialog ends with 1 and GroupName keeps the proposal.
TEST_F(GroupDialog, EnterAcceptsTheProposal) {
  std::string shown;
  bool focusOnOk = false;
  const INT_PTR result = Run([&](HWND dialog) {
    shown = ItemText(dialog, Edit);
    focusOnOk = FocusOf(dialog) == GetDlgItem(dialog, IDOK);
    PressKey(dialog, VK_RETURN);
    WaitGone(dialog, 3000);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown, "Marrowgate");
  EXPECT_TRUE(focusOnOk);
  EXPECT_EQ(GroupName, "Marrowgate");
}

TEST_F(GroupDialog, OkStoresANameThatCanNameTheShortcut) {
  // 251 'g's is the longest name accepted, the limit that the refusal message states.
  for (const std::string& typed : {std::string("My Tools"), std::string("CONSOLE"),
                                   std::string(251, 'g')}) {
    SCOPED_TRACE(typed);
    GroupName = "Marrowgate";
    const INT_PTR result = Run([&](HWND dialog) {
      SetItemText(dialog, Edit, typed);
      ClickNow(dialog, IDOK);
      WaitGone(dialog, 3000);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(GroupName, typed);
  }
}

// A name that cannot name the shortcut file: a box says why, and the dialog stays open with the
// text as typed; the name is not taken.
struct RefusedGroup {
  std::string Typed;
  const char* Why;  // the reason after the name
};

TEST_F(GroupDialog, RefusesANameThatCannotNameAFileAndSaysWhy) {
  // The 300-character name is cut by the edit to 254 characters, which is still more than the 251
  // allowed.
  const RefusedGroup cases[] = {
      {"", "the name is empty"},
      {"CON", "the name is that of a Windows device, not of a file"},
      {"nul", "the name is that of a Windows device, not of a file"},
      {"COM1", "the name is that of a Windows device, not of a file"},
      {"My\tTools", "the name holds a control character, which a file name cannot contain"},
      {"a<b>|c", "the name holds '<', which a file name cannot contain"},
      {"Tools\\Atlas", "the name holds '\\', which a file name cannot contain"},
      {"Games.", "the name ends with a dot or a space, which Windows drops from file names"},
      {std::string(300, 'g'), "the name has 254 characters; at most 251 fit"},  // the edit's 254
  };
  std::vector<std::string> said, shown;
  std::vector<bool> stayedOpen;
  const INT_PTR result = Run([&](HWND dialog) {
    for (const RefusedGroup& c : cases) {
      SetItemText(dialog, Edit, c.Typed);
      ClickItem(dialog, IDOK);  // posted: the refusal's box is modal
      // The text stays "<no box>" when no box appears within 5000 ms, so the comparison below
      // shows the miss.
      std::string text = "<no box>";
      // Waits for a box captioned ProductName in this process, copies its text and answers it with
      // OK.
      Answer(ProductName, IDOK, &text, 5000, GetCurrentProcessId());
      said.push_back(text);
      stayedOpen.push_back(DialogOpen(dialog));
      shown.push_back(ItemText(dialog, Edit));
    }
    // Cancel ends the dialog once every case has been tried, so Run can return.
    ClickItem(dialog, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(GroupName, "Marrowgate");
  ASSERT_EQ(said.size(), std::size(cases));
  for (size_t i = 0; i < said.size(); ++i) {
    SCOPED_TRACE("\"" + cases[i].Typed + "\"");
    // For a name shorter than 254 characters this is the whole name.
    const std::string read = cases[i].Typed.substr(0, 254);  // what the dialog reads
    EXPECT_EQ(said[i],
              "The group name \"" + read + "\" cannot name a shortcut: " + cases[i].Why + ".");
    EXPECT_TRUE(stayedOpen[i]);
    EXPECT_EQ(shown[i], cases[i].Typed);
  }
}

TEST_F(GroupDialog, CancelEndsAtOnceWithoutAQuestion) {
  bool asked = true;
  const INT_PTR result = Run([&](HWND dialog) {
    SetItemText(dialog, Edit, "Typed");
    ClickItem(dialog, IDCANCEL);
    // The exit question is waited for only 500 ms, and none is expected.
    asked = WaitWindow("Exit " + ProductName, 500, GetCurrentProcessId()) != nullptr;
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(asked);
  EXPECT_EQ(GroupName, "Marrowgate");
}

TEST_F(GroupDialog, DestroyEndsWithZero) {
  // A WM_DESTROY sent straight to the dialog ends it with 0.
  const INT_PTR result = Run([&](HWND dialog) { SendMessageA(dialog, WM_DESTROY, 0, 0); });
  EXPECT_EQ(result, 0);
}

// The programs folder (set in the registry) and the product's directory below C:\hvtest.
class Shortcut : public ::testing::Test {
 protected:
  // The earlier "programs" value is saved for TearDown. A two-byte "Pelworth.Exe" in Product,
  // together with DestinationDir and MainProgramFile, makes Product\Pelworth.Exe the expected link
  // target.
  void SetUp() override {
    Saved = SaveValue(HKEY_CURRENT_USER, ShellFolders, "programs");
    Programs = FreshDir("programs");
    Product = FreshDir("product");
    ASSERT_TRUE(WriteBytes(Product + "\\Pelworth.Exe", "MZ"));
    ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, ShellFolders, "programs", Programs));
    StartDir = CurrentDirectory();
    DestinationDir = Product;
    MainProgramFile = "Pelworth.Exe";
  }
  void TearDown() override {
    // The registry value is put back before the directories are removed.
    RestoreValue(Saved);
    SetCurrentDirectoryA(StartDir.c_str());
    RemoveTree(Programs);
    RemoveTree(Product);
  }
  // The link file holds the main program, the destination as working directory and show 1.
  void ExpectLink(const std::string& path, const std::string& destination) {
    // Reads the link back through the shell's link object and checks its target, working directory
    // and show command.
    LinkInfo info;
    ASSERT_TRUE(ReadShortcut(path, &info)) << path;
    EXPECT_EQ(info.Target, Product + "\\Pelworth.Exe");
    EXPECT_EQ(info.WorkingDirectory, destination);
    EXPECT_EQ(info.ShowCommand, SW_SHOWNORMAL);
  }
  SavedValue Saved;
  std::string Programs;
  std::string Product;
  std::string StartDir;
};

struct LinkCase {
  const char* Group;
  const char* File;  // in the programs folder
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << '"' << c.Group << '"'; }

TEST_F(Shortcut, SavedInTheProgramsFolderUnderTheGroupName) {
  // ".LNK" is always appended, even to a name that already ends with it, and an empty name gives
  // ".LNK"; GroupName itself is left carrying the suffix.
  const LinkCase cases[] = {
      {"Marrowgate", "Marrowgate.LNK"},
      {"", ".LNK"},
      {"Tools.LNK", "Tools.LNK.LNK"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    GroupName = c.Group;
    CreateProgramShortcut();
    EXPECT_EQ(GroupName, std::string(c.Group) + ".LNK");
    ExpectLink(Programs + "\\" + c.File, Product);
  }
}

TEST_F(Shortcut, DestinationWithBackslashGivesNoDoubledOne) {
  // The working directory keeps the trailing backslash, while the target is still Product +
  // "\\Pelworth.Exe" with a single backslash.
  DestinationDir = Product + "\\";
  GroupName = "Marrowgate";
  CreateProgramShortcut();
  ExpectLink(Programs + "\\Marrowgate.LNK", Product + "\\");
}

TEST_F(Shortcut, WithoutProgramsFolderTheNameIsRelative) {
  // Without the value, the link lands in the current directory, which is set to Product.
  ASSERT_TRUE(RegDeleteValueOf(HKEY_CURRENT_USER, ShellFolders, "programs"));
  ASSERT_TRUE(SetCurrentDirectoryA(Product.c_str()));
  GroupName = "Marrowgate";
  CreateProgramShortcut();
  ExpectLink(Product + "\\Marrowgate.LNK", Product);
}

TEST_F(Shortcut, ANameTooLongIsNotSaved) {
  // The name with ".LNK" is already 254 characters, so the programs folder in front of it passes
  // the limit.
  GroupName = std::string(250, 'n');  // folder + name pass 254 characters
  CreateProgramShortcut();
  // Nothing at all, not even a shortened name, lands in the programs folder.
  int entries = 0;
  WIN32_FIND_DATAA found;
  // Even an empty directory lists "." and "..", so the search handle is expected to be valid.
  HANDLE search = FindFirstFileA((Programs + "\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    const std::string name = found.cFileName;
    // Counts every entry but "." and "..", so a shortened name would still be counted.
    if (name != "." && name != "..") ++entries;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  EXPECT_EQ(entries, 0);
}

}  // namespace
