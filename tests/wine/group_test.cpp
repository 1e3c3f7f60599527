// The Group dialog run in-process from the "Group" template, and the shortcut it names, read
// back through the shell's own link object.
#include "ui/group.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "driver/driver.h"
#include "driver/system_helpers.h"
#include "run/profile.h"
#include "run/state.h"
#include "system/shortcut.h"

namespace {

constexpr int kEdit = 102;
const char kCaption[] = "Program Group";
const std::string kShellFolders =
    "Software\\microsoft\\windows\\currentversion\\explorer\\Shell Folders";

class GroupDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    GroupName = "Marrowgate";
  }
  INT_PTR Run(const std::function<void(HWND)>& drive) {
    bool seen = false;
    const INT_PTR result = RunDrivenDialog("Group", GroupDialogProc, kCaption, drive, &seen);
    EXPECT_TRUE(seen) << "no window captioned " << kCaption;
    return result;
  }
};

TEST_F(GroupDialog, EnterAcceptsTheProposal) {
  std::string shown;
  bool focusOnOk = false;
  const INT_PTR result = Run([&](HWND dialog) {
    shown = ItemText(dialog, kEdit);
    focusOnOk = FocusOf(dialog) == GetDlgItem(dialog, IDOK);
    PressKey(dialog, VK_RETURN);
    WaitGone(dialog, 3000);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown, "Marrowgate");
  EXPECT_TRUE(focusOnOk);
  EXPECT_EQ(GroupName, "Marrowgate");
}

TEST_F(GroupDialog, OkStoresTheTextUnchecked) {
  const struct {
    std::string typed;
    std::string stored;
  } cases[] = {
      {"My Tools", "My Tools"},
      {"", ""},
      {"a<b>|c", "a<b>|c"},
      {std::string(300, 'g'), std::string(254, 'g')},  // the buffer holds 254 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    GroupName = "Marrowgate";
    const INT_PTR result = Run([&](HWND dialog) {
      SetItemText(dialog, kEdit, c.typed);
      ClickNow(dialog, IDOK);
      WaitGone(dialog, 3000);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(GroupName, c.stored);
  }
}

TEST_F(GroupDialog, CancelEndsAtOnceWithoutAQuestion) {
  bool asked = true;
  const INT_PTR result = Run([&](HWND dialog) {
    SetItemText(dialog, kEdit, "Typed");
    ClickItem(dialog, IDCANCEL);
    asked = WaitWindow("Exit " + ProductName, 500, GetCurrentProcessId()) != nullptr;
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(asked);
  EXPECT_EQ(GroupName, "Marrowgate");
}

TEST_F(GroupDialog, DestroyEndsWithZero) {
  const INT_PTR result = Run([&](HWND dialog) { SendMessageA(dialog, WM_DESTROY, 0, 0); });
  EXPECT_EQ(result, 0);
}

// The programs folder (set in the registry) and the product's directory below C:\hvtest.
class Shortcut : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = SaveValue(HKEY_CURRENT_USER, kShellFolders, "programs");
    programs_ = FreshDir("programs");
    product_ = FreshDir("product");
    ASSERT_TRUE(WriteBytes(product_ + "\\Pelworth.Exe", "MZ"));
    ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, kShellFolders, "programs", programs_));
    startDir_ = CurrentDirectory();
    DestinationDir = product_;
    MainProgramFile = "Pelworth.Exe";
  }
  void TearDown() override {
    RestoreValue(saved_);
    SetCurrentDirectoryA(startDir_.c_str());
    RemoveTree(programs_);
    RemoveTree(product_);
  }
  // The link file holds the main program, the destination as working directory and show 1.
  void ExpectLink(const std::string& path, const std::string& destination) {
    LinkInfo info;
    ASSERT_TRUE(ReadShortcut(path, &info)) << path;
    EXPECT_EQ(info.target, product_ + "\\Pelworth.Exe");
    EXPECT_EQ(info.workingDirectory, destination);
    EXPECT_EQ(info.showCommand, SW_SHOWNORMAL);
  }
  SavedValue saved_;
  std::string programs_;
  std::string product_;
  std::string startDir_;
};

struct LinkCase {
  const char* group;
  const char* file;  // in the programs folder
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << '"' << c.group << '"'; }

TEST_F(Shortcut, SavedInTheProgramsFolderUnderTheGroupName) {
  const LinkCase cases[] = {
      {"Marrowgate", "Marrowgate.LNK"},
      {"", ".LNK"},
      {"Tools.LNK", "Tools.LNK.LNK"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    GroupName = c.group;
    CreateProgramShortcut();
    EXPECT_EQ(GroupName, std::string(c.group) + ".LNK");
    ExpectLink(programs_ + "\\" + c.file, product_);
  }
}

TEST_F(Shortcut, DestinationWithBackslashGivesNoDoubledOne) {
  DestinationDir = product_ + "\\";
  GroupName = "Marrowgate";
  CreateProgramShortcut();
  ExpectLink(programs_ + "\\Marrowgate.LNK", product_ + "\\");
}

TEST_F(Shortcut, WithoutProgramsFolderTheNameIsRelative) {
  ASSERT_TRUE(RegDeleteValueOf(HKEY_CURRENT_USER, kShellFolders, "programs"));
  ASSERT_TRUE(SetCurrentDirectoryA(product_.c_str()));
  GroupName = "Marrowgate";
  CreateProgramShortcut();
  ExpectLink(product_ + "\\Marrowgate.LNK", product_);
}

TEST_F(Shortcut, ANameTooLongIsNotSaved) {
  GroupName = std::string(250, 'n');  // folder + name pass 254 characters
  CreateProgramShortcut();
  // Nothing at all, not even a shortened name, lands in the programs folder.
  int entries = 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((programs_ + "\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") ++entries;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  EXPECT_EQ(entries, 0);
}

}  // namespace
