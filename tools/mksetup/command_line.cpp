// Parsing a subcommand's options and operands.
#include "command_line.h"

#include <cstdio>

#include "terminal.h"

// Anything not starting with two dashes is an operand, as is everything after a bare double dash,
// so a lone dash or a single-dash word is one too. Flags must match the whole argument, so a flag
// given with =value is looked up as a valued option. A valued option takes the text after the
// first '=', or else the next argument, even one starting with dashes. Help is recorded without
// stopping, so a later unknown option still fails.
static bool ParseCommandLine(int argc, char** argv, const std::vector<std::string>& valued,
                             const std::vector<std::string>& flags, CommandLine* line,
                             std::string* reason) {
  bool operandsOnly = false;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (operandsOnly || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      line->Operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      operandsOnly = true;
      continue;
    }
    if (arg == "--help") {
      line->Help = true;
      continue;
    }
    std::string name = arg.substr(0, arg.find('='));
    bool flag = false;
    for (const std::string& f : flags) flag = flag || f == arg;
    if (flag) {
      line->Options.emplace_back(arg, "");
      continue;
    }
    bool known = false;
    for (const std::string& v : valued) known = known || v == name;
    if (!known) {
      *reason = "unknown option " + name;
      return false;
    }
    if (name.size() < arg.size()) {
      line->Options.emplace_back(name, arg.substr(name.size() + 1));
    } else if (i + 1 < argc) {
      line->Options.emplace_back(name, argv[++i]);
    } else {
      *reason = "option " + name + " needs a value";
      return false;
    }
  }
  return true;
}

// Starts at ExitUsage, so every false return is a usage error except for help, which prints to
// stdout and sets ExitOk. Returns true only when the caller should go on.
bool StartCommand(int argc, char** argv, const std::vector<std::string>& valued,
                  const std::vector<std::string>& flags, const char* help, size_t minOperands,
                  size_t maxOperands, const char* operands, CommandLine* line, int* exitCode) {
  std::string reason;
  *exitCode = ExitUsage;
  if (!ParseCommandLine(argc, argv, valued, flags, line, &reason)) {
    PrintError(reason + "\n" + help);
    return false;
  }
  if (line->Help) {
    std::fputs(help, stdout);
    *exitCode = ExitOk;
    return false;
  }
  if (line->Operands.size() < minOperands || line->Operands.size() > maxOperands) {
    PrintError(std::string("expected ") + operands + "\n" + help);
    return false;
  }
  return true;
}

bool HasOption(const CommandLine& line, const std::string& name) {
  for (const auto& option : line.Options) {
    if (option.first == name) return true;
  }
  return false;
}

// The last occurrence wins: an option given as a and then b yields b. A flag yields an empty
// value.
std::string OptionValue(const CommandLine& line, const std::string& name,
                        const std::string& fallback) {
  std::string value = fallback;
  for (const auto& option : line.Options) {
    if (option.first == name) value = option.second;
  }
  return value;
}

// At most 18 digits keeps v times 10 within int64, since eighteen nines is below 9.22e18. Signs
// and spaces are refused, and leading zeros are accepted. *value is left as it was on failure. For
// example, 2147483648 fails against a high of INT32_MAX.
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t* value) {
  if (text.empty() || text.size() > 18) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  *value = v;
  return true;
}
