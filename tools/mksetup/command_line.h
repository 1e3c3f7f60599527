// A subcommand's command line: its options and operands, its help, and the exit codes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Exit codes.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;  // bad input, a refusal, a failed check, a read or write error
constexpr int ExitUsage = 2;   // the command line itself is wrong

// The options and operands of one subcommand: "--out DIR" or "--out=DIR"; "--" ends the options.
struct CommandLine {
  std::vector<std::pair<std::string, std::string>> Options;  // name (with "--"), value
  std::vector<std::string> Operands;
  bool Help = false;
};
// The start every command shares: parses its arguments (valued lists the options that take a
// value, flags those that take none; "--help" is always known), prints help for --help, and
// checks that there are minOperands to maxOperands operands (operands says what they are, for
// the message). false when the command is over, with *exitCode (ExitOk after help, else
// ExitUsage).
[[nodiscard]] bool StartCommand(int argc, char** argv, const std::vector<std::string>& valued,
                                const std::vector<std::string>& flags, const char* help,
                                size_t minOperands, size_t maxOperands, const char* operands,
                                CommandLine* line, int* exitCode);
// Whether the option or flag name was given.
bool HasOption(const CommandLine& line, const std::string& name);
// The value of option name, or fallback when it was not given.
std::string OptionValue(const CommandLine& line, const std::string& name,
                        const std::string& fallback);
// A whole decimal number in [low, high].
[[nodiscard]] bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t* value);
