/*
 * Checks the setup program's command-line switch parser, the switch list it prints and the text it
 * shows for a bad argument. Parse feeds each row's arguments through GivenAt, which ParseSwitches
 * calls by index. Every result is then compared field by field against an Expected whose unnamed
 * fields keep their defaults. The fault-text test runs the same parser, so SwitchFaultText is
 * checked on real parse results.
 */
#include "setup/switches_pure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The arguments ParseSwitches reads, as the run time would give them after the program's name.
const std::vector<std::string>* Given = nullptr;
// Index 0 is the program's name, as in argv, so a row's arguments start at index 1; Parse must set
// Given before any call.
const char* GivenAt(int index) { return index == 0 ? "setup.exe" : (*Given)[index - 1].c_str(); }

// The count passed includes the program's name, one more than the row's arguments. Given is left
// pointing at arguments, so GivenAt is only usable while that vector lives.
Switches Parse(const std::vector<std::string>& arguments) {
  Given = &arguments;
  return ParseSwitches(static_cast<int>(arguments.size()) + 1, GivenAt);
}

// What a command line should give; fields not named by a row are checked to be at their start.
struct Expected {
  bool Silent = false;
  bool VerySilent = false;
  bool Suppress = false;
  bool NoIcons = false;
  bool Help = false;
  // The test turns a null here into DirGiven false and an empty Dir.
  const char* Dir = nullptr;  // nullptr: not given
  const char* Group = nullptr;
  const char* Log = nullptr;
  SwitchFault Fault = SwitchFault::None;
  // The argument reported with the fault; it is empty when there is none.
  const char* Faulty = "";
};

struct ParseCase {
  const char* Label;
  std::vector<std::string> Arguments;  // as ArgumentAt gives them, quotes already taken off
  Expected Want;
};

void PrintTo(const ParseCase& row, std::ostream* out) { *out << row.Label; }

Expected Silent() { Expected e; e.Silent = true; return e; }
// /VERYSILENT sets all three flags, as the row with that switch expects.
Expected VerySilent() { Expected e; e.Silent = e.VerySilent = e.Suppress = true; return e; }
Expected WithDir(const char* dir) { Expected e; e.Dir = dir; return e; }
Expected Fault(SwitchFault fault, const char* faulty) {
  Expected e;
  e.Fault = fault;
  e.Faulty = faulty;
  return e;
}

// Switch names match in any case but only in full, and values keep their case. A repeated switch
// keeps its last value, and an empty value counts as missing. Only a leading slash starts a
// switch. After a fault the remaining arguments are still read, but Fault and Faulty keep the
// first one: the last row reports /X and passes over /Y.
const ParseCase Cases[] = {
    {"nothing", {}, Expected()},
    {"silent", {"/SILENT"}, Silent()},
    {"names in any case", {"/silent"}, Silent()},
    {"very silent implies silent and no boxes", {"/VerySilent"}, VerySilent()},
    {"suppress alone", {"/SUPPRESSMSGBOXES"}, [] { Expected e; e.Suppress = true; return e; }()},
    {"no icons", {"/noicons"}, [] { Expected e; e.NoIcons = true; return e; }()},
    {"help", {"/?"}, [] { Expected e; e.Help = true; return e; }()},
    {"dir with blanks (the quotes grouped them)", {"/DIR=C:\\Program Files\\X"},
     WithDir("C:\\Program Files\\X")},
    {"dir name in lower case, value kept as given", {"/dir=c:\\Apps\\mg"},
     WithDir("c:\\Apps\\mg")},
    {"the last of a repeated switch counts", {"/DIR=C:\\A", "/DIR=D:\\B"}, WithDir("D:\\B")},
    {"an empty dir is no value", {"/DIR="}, Fault(SwitchFault::MissingValue, "/DIR=")},
    {"an empty group is no value", {"/GROUP="}, Fault(SwitchFault::MissingValue, "/GROUP=")},
    {"an empty log is no value", {"/silent", "/log="},
     [] {
       Expected e = Silent();
       e.Fault = SwitchFault::MissingValue;
       e.Faulty = "/log=";
       return e;
     }()},
    {"a value holding '='", {"/GROUP=a=b"}, [] { Expected e; e.Group = "a=b"; return e; }()},
    {"group and log", {"/GROUP=Games", "/LOG=C:\\mg.log"},
     [] { Expected e; e.Group = "Games"; e.Log = "C:\\mg.log"; return e; }()},
    {"unknown switch", {"/FOO"}, Fault(SwitchFault::Unknown, "/FOO")},
    {"a bare slash", {"/"}, Fault(SwitchFault::Unknown, "/")},
    {"stray argument", {"C:\\Apps"}, Fault(SwitchFault::Unknown, "C:\\Apps")},
    {"empty argument", {""}, Fault(SwitchFault::Unknown, "")},
    {"a dash is no prefix", {"-SILENT"}, Fault(SwitchFault::Unknown, "-SILENT")},
    {"a known name as a prefix is not the switch", {"/SILENTLY"},
     Fault(SwitchFault::Unknown, "/SILENTLY")},
    {"dir without a value", {"/DIR"}, Fault(SwitchFault::MissingValue, "/DIR")},
    {"a value for a switch without one", {"/SILENT=1"},
     Fault(SwitchFault::UnexpectedValue, "/SILENT=1")},
    {"the first fault counts, the rest still read", {"/X", "/VERYSILENT", "/Y", "/LOG=l.txt"},
     [] {
       Expected e = VerySilent();
       e.Log = "l.txt";
       e.Fault = SwitchFault::Unknown;
       e.Faulty = "/X";
       return e;
     }()},
};

class ParseSwitchesTable : public ::testing::TestWithParam<ParseCase> {};

// Each optional value is checked twice: its Given flag against whether the row names it, and its
// text against the row's text or an empty string.
TEST_P(ParseSwitchesTable, GivesTheValuesAndTheFirstFault) {
  const Expected& want = GetParam().Want;
  const Switches got = Parse(GetParam().Arguments);
  EXPECT_EQ(got.Silent, want.Silent);
  EXPECT_EQ(got.VerySilent, want.VerySilent);
  EXPECT_EQ(got.SuppressMsgBoxes, want.Suppress);
  EXPECT_EQ(got.NoIcons, want.NoIcons);
  EXPECT_EQ(got.Help, want.Help);
  EXPECT_EQ(got.DirGiven, want.Dir != nullptr);
  EXPECT_EQ(got.Dir, want.Dir ? want.Dir : "");
  EXPECT_EQ(got.GroupGiven, want.Group != nullptr);
  EXPECT_EQ(got.Group, want.Group ? want.Group : "");
  EXPECT_EQ(got.LogGiven, want.Log != nullptr);
  EXPECT_EQ(got.Log, want.Log ? want.Log : "");
  EXPECT_EQ(static_cast<int>(got.Fault), static_cast<int>(want.Fault));
  EXPECT_EQ(got.Faulty, want.Faulty);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseSwitchesTable, ::testing::ValuesIn(Cases));

// Each switch must start its own line after a CRLF and be followed by a tab before its
// description.
TEST(SwitchListText, HasOneLinePerSwitch) {
  const std::string list = SwitchListText();
  for (const char* line : {"\r\n/SILENT\t", "\r\n/VERYSILENT\t", "\r\n/SUPPRESSMSGBOXES\t",
                           "\r\n/DIR=\"path\"\t", "\r\n/GROUP=\"name\"\t", "\r\n/NOICONS\t",
                           "\r\n/LOG=\"file\"\t", "\r\n/?\t"})
    EXPECT_NE(list.find(line), std::string::npos) << line;
}

// The first line depends on the fault. A slash-led argument is an unknown switch; anything else is
// an unknown argument, shown in quotes. A missing value shows the switch name without '=' and the
// form to use, and an unexpected value shows the argument as given. The full switch list follows
// after a blank line.
TEST(SwitchFaultText, NamesTheArgumentThenListsTheSwitches) {
  const struct {
    std::vector<std::string> Arguments;
    const char* FirstLine;
  } rows[] = {
      {{"/FOO"}, "Unknown switch: /FOO"},
      {{"stray"}, "Unknown argument: \"stray\""},
      {{"/LOG"}, "/LOG needs a value: /LOG=\"...\""},
      {{"/DIR="}, "/DIR needs a value: /DIR=\"...\""},
      {{"/NOICONS=yes"}, "/NOICONS takes no value: /NOICONS=yes"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.FirstLine);
    const std::string text = SwitchFaultText(Parse(row.Arguments));
    EXPECT_EQ(text, std::string(row.FirstLine) + "\r\n\r\n" + SwitchListText());
  }
}

}  // namespace
