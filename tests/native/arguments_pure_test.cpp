/*
 * Checks NextArgument, which reads one argument at a time from a command line, against lines
 * paired with the argument lists the C run-time gives them. Split runs it over a whole line and
 * collects each argument it writes.
 */
#include "runtime/arguments_pure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& line) {
  std::vector<char> room(line.size() + 1);
  std::vector<std::string> arguments;
  const char* in = line.c_str();
  for (;;) {
    // Each argument is written again from the start of room, which has one byte per character of
    // the line plus one. start is read up to its terminating zero, so every argument NextArgument
    // writes must end with one.
    char* out = room.data();
    char* const start = out;
    if (!NextArgument(&in, &out)) break;
    arguments.push_back(start);
  }
  return arguments;
}

TEST(NextArgument, SplitsAsTheCRunTimeDoes) {
  const struct {
    const char* Line;
    std::vector<std::string> Expected;
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"/SILENT /DIR=C:\\MG", {"/SILENT", "/DIR=C:\\MG"}},
      {"a\tb", {"a", "b"}},
      {"/DIR=\"C:\\Program Files\\MG\"", {"/DIR=C:\\Program Files\\MG"}},
      {"\"a b\"c d", {"a bc", "d"}},
      {"/GROUP=\"A\"\"B\"", {"/GROUP=A\"B"}},
      {"\"A\"\"B C\"", {"A\"B C"}},
      {"\"\"\"\"", {"\""}},
      {"\"\"", {""}},
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\b", {"a\\b"}},
      {"\"C:\\\\\" /SILENT", {"C:\\", "/SILENT"}},
      {"\"unclosed quote", {"unclosed quote"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(Split(c.Line), c.Expected);
  }
}

}  // namespace
