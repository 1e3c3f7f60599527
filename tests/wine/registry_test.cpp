// The registry layer on the real registry, below HKEY_CURRENT_USER "Software\HvTest".
#include "system/registry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "driver/driver.h"
#include "driver/system_helpers.h"

namespace {

const std::string kBase = "Software\\HvTest";
const std::string kKey = kBase + "\\Registry";

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(RegDeleteTree(HKEY_CURRENT_USER, kBase)); }
  void TearDown() override {
    RegClose(reg_);
    RegDeleteTree(HKEY_CURRENT_USER, kBase);
  }
  RegIniFile reg_;
};

TEST_F(Registry, ObjectOpensItsKeyUnderCurrentUserCreatingIt) {
  reg_ = RegOpenObject(kKey);
  EXPECT_EQ(reg_.root, HKEY_CURRENT_USER);
  EXPECT_NE(reg_.key, nullptr);
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kKey));
  DWORD values = 99, subkeys = 99;
  ASSERT_TRUE(RegKeyCounts(HKEY_CURRENT_USER, kKey, &values, &subkeys));
  EXPECT_EQ(values, 0u);
  EXPECT_EQ(subkeys, 0u);
}

// One stored value of the section "Sec" and what reading it gives.
struct ReadCase {
  const char* label;
  DWORD type;      // 0: the value is not stored
  std::string data;  // raw bytes, stored as they are
  const char* expected;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

TEST_F(Registry, ReadStringTakesTextValuesAndDefaultsTheRest) {
  const ReadCase cases[] = {
      {"REG_SZ", REG_SZ, std::string("C:\\Apps\0", 8), "C:\\Apps"},
      {"REG_SZ empty", REG_SZ, std::string("\0", 1), ""},
      {"REG_SZ without its zero", REG_SZ, "abc", "abc"},
      {"REG_SZ with an inner zero", REG_SZ, std::string("ab\0cd\0", 6), "ab"},
      {"REG_EXPAND_SZ unexpanded", REG_EXPAND_SZ, std::string("%WINDIR%\\x\0", 11), "%WINDIR%\\x"},
      {"REG_DWORD", REG_DWORD, std::string("\x01\x00\x00\x00", 4), "default"},
      {"REG_BINARY", REG_BINARY, "C:\\x", "default"},
      {"REG_MULTI_SZ", REG_MULTI_SZ, std::string("a\0b\0\0", 5), "default"},
      {"missing value", 0, "", "default"},
  };
  reg_ = RegOpenObject(kKey);
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    RegDeleteTree(HKEY_CURRENT_USER, kKey + "\\Sec");
    if (c.type != 0) {
      ASSERT_TRUE(RegSetRaw(HKEY_CURRENT_USER, kKey + "\\Sec", "Val", c.type, c.data.data(),
                            static_cast<DWORD>(c.data.size())));
    } else {
      ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, kKey + "\\Sec", "Other", "x"));
    }
    EXPECT_EQ(RegReadString(reg_, "Sec", "Val", "default"), c.expected);
  }
}

TEST_F(Registry, ReadStringOfAMissingSectionGivesTheDefaultAndCreatesNothing) {
  reg_ = RegOpenObject(kKey);
  EXPECT_EQ(RegReadString(reg_, "Nothing", "Val", "C:\\Program Files"), "C:\\Program Files");
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kKey + "\\Nothing"));
}

TEST_F(Registry, WithoutAnOpenKeyPathsStartAtTheRoot) {
  ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, kKey + "\\Sec", "Val", "below root"));
  RegIniFile plain;  // HKEY_CURRENT_USER, nothing open
  EXPECT_EQ(RegReadString(plain, kKey + "\\Sec", "Val", ""), "below root");
  EXPECT_EQ(RegWriteString(plain, kKey + "\\Other", "Val", "written"), RegWriteResult::Written);
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, kKey + "\\Other", "Val"), "written");
}

TEST_F(Registry, OpenKeyPathIsRelativeToTheOpenKey) {
  reg_ = RegOpenObject(kKey);
  ASSERT_TRUE(RegOpenKeyPath(reg_, "A\\B", true));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kKey + "\\A\\B"));
  EXPECT_EQ(RegWriteString(reg_, "C", "Val", "deep"), RegWriteResult::Written);
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, kKey + "\\A\\B\\C", "Val"), "deep");
}

TEST_F(Registry, AFailedOpenChangesNothing) {
  reg_ = RegOpenObject(kKey);
  ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, kKey + "\\Sec", "Val", "still here"));
  const HKEY before = reg_.key;
  EXPECT_FALSE(RegOpenKeyPath(reg_, "Missing", false));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kKey + "\\Missing"));
  EXPECT_EQ(reg_.key, before);
  EXPECT_EQ(RegReadString(reg_, "Sec", "Val", ""), "still here");
}

TEST_F(Registry, SwitchRootClosesTheKeyAndRebasesPaths) {
  reg_ = RegOpenObject(kKey);
  RegSwitchRoot(reg_, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(reg_.key, nullptr);
  EXPECT_EQ(reg_.root, HKEY_LOCAL_MACHINE);
  // The Windows version key exists in every registry.
  EXPECT_TRUE(RegOpenKeyPath(reg_, "Software\\Microsoft\\Windows", false));
  EXPECT_NE(RegReadString(reg_, "CurrentVersion", "ProgramFilesDir", ""), "");
}

TEST_F(Registry, WriteStringCreatesTheSectionAndKeepsOtherValues) {
  reg_ = RegOpenObject(kKey);
  ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, kKey + "\\Sec", "Keep", "kept"));
  ASSERT_TRUE(RegSetDword(HKEY_CURRENT_USER, kKey + "\\Sec", "Val", 7));
  EXPECT_EQ(RegWriteString(reg_, "Sec", "Val", "text"), RegWriteResult::Written);
  EXPECT_EQ(RegWriteString(reg_, "New", "Val", ""), RegWriteResult::Written);
  DWORD type = 0;
  ASSERT_TRUE(RegValueType(HKEY_CURRENT_USER, kKey + "\\Sec", "Val", &type));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, kKey + "\\Sec", "Val"), "text");
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, kKey + "\\Sec", "Keep"), "kept");
  bool found = false;
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, kKey + "\\New", "Val", &found), "");
  EXPECT_TRUE(found);
}

TEST_F(Registry, WriteStringReportsFailuresInsteadOfRaising) {
  reg_ = RegOpenObject(kKey);
  // A key name longer than the registry allows cannot be created.
  EXPECT_EQ(RegWriteString(reg_, std::string(300, 'k'), "Val", "x"),
            RegWriteResult::SectionNotCreated);
  // A value name longer than the registry allows cannot be set.
  EXPECT_EQ(RegWriteString(reg_, "Sec", std::string(20000, 'v'), "x"),
            RegWriteResult::ValueNotSet);
}

}  // namespace
