// The registry layer on the real registry, below HKEY_CURRENT_USER "Software\HvTest".
#include "system/registry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "driver/driver.h"
#include "driver/system_helpers.h"

namespace {

// Every key of these tests lies below this one, so deleting it clears them all.
const std::string Base = "Software\\HvTest";
const std::string Key = Base + "\\Registry";

class Registry : public ::testing::Test {
 protected:
  // Asserted before each test; the helper must therefore succeed even when Base is absent, as on a
  // first run.
  void SetUp() override { ASSERT_TRUE(RegDeleteTree(HKEY_CURRENT_USER, Base)); }
  // Reg is closed before the tree is deleted, so no handle into it remains open.
  void TearDown() override {
    RegClose(Reg);
    RegDeleteTree(HKEY_CURRENT_USER, Base);
  }
  RegIniFile Reg;
};

TEST_F(Registry, ObjectOpensItsKeyUnderCurrentUserCreatingIt) {
  // Opens Key below HKEY_CURRENT_USER, creating it; the new key must have no values and no
  // subkeys.
  Reg = RegOpenObject(Key);
  EXPECT_EQ(Reg.Root, HKEY_CURRENT_USER);
  EXPECT_NE(Reg.Key, nullptr);
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, Key));
  // Set to 99 first, so that outputs left unwritten would fail the checks.
  DWORD values = 99, subkeys = 99;
  ASSERT_TRUE(RegKeyCounts(HKEY_CURRENT_USER, Key, &values, &subkeys));
  EXPECT_EQ(values, 0u);
  EXPECT_EQ(subkeys, 0u);
}

// One stored value of the section "Sec" and what reading it gives.
struct ReadCase {
  const char* Label;
  DWORD Type;      // 0: the value is not stored
  std::string Data;  // raw bytes, stored as they are
  const char* Expected;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Label; }

TEST_F(Registry, ReadStringTakesTextValuesAndDefaultsTheRest) {
  // Only REG_SZ and REG_EXPAND_SZ are read as text: reading stops at the first zero, a missing
  // final zero is tolerated and %WINDIR% stays unexpanded. Every other type, and a missing value,
  // gives the default.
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
  Reg = RegOpenObject(Key);
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    // Sec is removed on each pass, so no earlier case's value is left behind.
    RegDeleteTree(HKEY_CURRENT_USER, Key + "\\Sec");
    if (c.Type != 0) {
      ASSERT_TRUE(RegSetRaw(HKEY_CURRENT_USER, Key + "\\Sec", "Val", c.Type, c.Data.data(),
                            static_cast<DWORD>(c.Data.size())));
    } else {
      // For the missing case another value is stored, so Sec exists but lacks "Val": a missing
      // value, not a missing section.
      ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, Key + "\\Sec", "Other", "x"));
    }
    EXPECT_EQ(RegReadString(Reg, "Sec", "Val", "default"), c.Expected);
  }
}

TEST_F(Registry, ReadStringOfAMissingSectionGivesTheDefaultAndCreatesNothing) {
  Reg = RegOpenObject(Key);
  EXPECT_EQ(RegReadString(Reg, "Nothing", "Val", "C:\\Program Files"), "C:\\Program Files");
  // Reading a missing section returns the default and leaves no key behind.
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, Key + "\\Nothing"));
}

TEST_F(Registry, WithoutAnOpenKeyPathsStartAtTheRoot) {
  ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, Key + "\\Sec", "Val", "below root"));
  // A default RegIniFile has HKEY_CURRENT_USER as root and no open key, so section names are full
  // paths from the root.
  RegIniFile plain;  // HKEY_CURRENT_USER, nothing open
  EXPECT_EQ(RegReadString(plain, Key + "\\Sec", "Val", ""), "below root");
  EXPECT_EQ(RegWriteString(plain, Key + "\\Other", "Val", "written"), RegWriteResult::Written);
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, Key + "\\Other", "Val"), "written");
}

TEST_F(Registry, OpenKeyPathIsRelativeToTheOpenKey) {
  Reg = RegOpenObject(Key);
  // With true, the path is created relative to the open key; Reg then points at A\B, so the
  // section "C" lands at Key\A\B\C.
  ASSERT_TRUE(RegOpenKeyPath(Reg, "A\\B", true));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, Key + "\\A\\B"));
  EXPECT_EQ(RegWriteString(Reg, "C", "Val", "deep"), RegWriteResult::Written);
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, Key + "\\A\\B\\C", "Val"), "deep");
}

TEST_F(Registry, AFailedOpenChangesNothing) {
  Reg = RegOpenObject(Key);
  ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, Key + "\\Sec", "Val", "still here"));
  const HKEY before = Reg.Key;
  // With false, a missing path is not created, and Reg keeps its earlier key, so reads still
  // resolve below Key.
  EXPECT_FALSE(RegOpenKeyPath(Reg, "Missing", false));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, Key + "\\Missing"));
  EXPECT_EQ(Reg.Key, before);
  EXPECT_EQ(RegReadString(Reg, "Sec", "Val", ""), "still here");
}

TEST_F(Registry, SwitchRootClosesTheKeyAndRebasesPaths) {
  Reg = RegOpenObject(Key);
  // Switching the root closes the open key, leaving Key null, so later paths start at
  // HKEY_LOCAL_MACHINE.
  RegSwitchRoot(Reg, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(Reg.Key, nullptr);
  EXPECT_EQ(Reg.Root, HKEY_LOCAL_MACHINE);
  // The Windows version key exists in every registry.
  EXPECT_TRUE(RegOpenKeyPath(Reg, "Software\\Microsoft\\Windows", false));
  // The section is read relative to the key opened above, so the value comes from
  // Software\Microsoft\Windows\CurrentVersion.
  EXPECT_NE(RegReadString(Reg, "CurrentVersion", "ProgramFilesDir", ""), "");
}

TEST_F(Registry, WriteStringCreatesTheSectionAndKeepsOtherValues) {
  Reg = RegOpenObject(Key);
  ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, Key + "\\Sec", "Keep", "kept"));
  ASSERT_TRUE(RegSetDword(HKEY_CURRENT_USER, Key + "\\Sec", "Val", 7));
  // A DWORD value is replaced by REG_SZ text, "Keep" is left alone, and writing "" to "New"
  // creates both the section and the value.
  EXPECT_EQ(RegWriteString(Reg, "Sec", "Val", "text"), RegWriteResult::Written);
  EXPECT_EQ(RegWriteString(Reg, "New", "Val", ""), RegWriteResult::Written);
  DWORD type = 0;
  ASSERT_TRUE(RegValueType(HKEY_CURRENT_USER, Key + "\\Sec", "Val", &type));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, Key + "\\Sec", "Val"), "text");
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, Key + "\\Sec", "Keep"), "kept");
  bool found = false;
  // found tells a stored empty string apart from a missing value.
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, Key + "\\New", "Val", &found), "");
  EXPECT_TRUE(found);
}

TEST_F(Registry, WriteStringReportsFailuresInsteadOfRaising) {
  Reg = RegOpenObject(Key);
  // A key name longer than the registry allows cannot be created.
  EXPECT_EQ(RegWriteString(Reg, std::string(300, 'k'), "Val", "x"),
            RegWriteResult::SectionNotCreated);
  // A value name longer than the registry allows cannot be set.
  EXPECT_EQ(RegWriteString(Reg, "Sec", std::string(20000, 'v'), "x"),
            RegWriteResult::ValueNotSet);
}

TEST_F(Registry, WriteNumberSetsADwordCreatingTheSectionAndReportsFailures) {
  Reg = RegOpenObject(Key);
  ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, Key + "\\Sec", "Keep", "kept"));
  ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, Key + "\\Sec", "Val", "text"));
  // 0xFFFFFFFF must come back with every bit kept, replacing the text value with a REG_DWORD.
  EXPECT_EQ(RegWriteNumber(Reg, "Sec", "Val", 0xFFFFFFFF), RegWriteResult::Written);
  EXPECT_EQ(RegWriteNumber(Reg, "New", "Val", 1), RegWriteResult::Written);
  DWORD type = 0;
  ASSERT_TRUE(RegValueType(HKEY_CURRENT_USER, Key + "\\Sec", "Val", &type));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(RegDword(HKEY_CURRENT_USER, Key + "\\Sec", "Val"), 0xFFFFFFFFu);
  EXPECT_EQ(RegDword(HKEY_CURRENT_USER, Key + "\\New", "Val"), 1u);
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, Key + "\\Sec", "Keep"), "kept");
  // The same failures as for strings give the same result codes.
  EXPECT_EQ(RegWriteNumber(Reg, std::string(300, 'k'), "Val", 1),
            RegWriteResult::SectionNotCreated);
  EXPECT_EQ(RegWriteNumber(Reg, "Sec", std::string(20000, 'v'), 1), RegWriteResult::ValueNotSet);
}

}  // namespace
