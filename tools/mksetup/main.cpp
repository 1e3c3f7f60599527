// mksetup: makes and checks the installer's disk sets.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "terminal.h"

namespace {

// Usage text: printed to stdout for --help or help, to stderr when no command is given, and after
// the message for an unknown command.
const char Help[] =
    "usage: mksetup COMMAND [ARGS...]   (mksetup COMMAND --help for more)\n"
    "  compress IN OUT          compress IN into a bare archive stream\n"
    "  expand IN OUT SIZE       decode a bare archive stream to exactly SIZE bytes\n"
    "  init DIR                 write a product file, licence, logo, icon and starter program\n"
    "                           to start a product from\n"
    "  texts [--markdown]       list every text a product file can set ([Texts]): where it\n"
    "                           shows, its limit and the installer's own words\n"
    "  pack --product FILE.INI --out DIR\n"
    "  pack [--setup SETUP.EXE] --main MAINFILE --out DIR [--volume NAME] [--disks N] FILE...\n"
    "       (either form: [--sign PFX [--sign-password-file F | --sign-password P]];\n"
    "       --sign-password shows in the process list: prefer the file, or the environment's\n"
    "       MKSETUP_SIGN_PASSWORD)\n"
    "                           make a disk set: setup program with its file list, volumes\n"
    "  list SETUP.EXE           show the file list appended to a setup program\n"
    "  verify DIR [--volume NAME]\n"
    "                           check that the disk set in DIR decodes as the installer needs\n";

// Pairs a subcommand's name, matched exactly and case-sensitively against the first argument, with
// the function that runs it.
struct Command {
  const char* Name;
  int (*Run)(int argc, char** argv);
};

const Command Commands[] = {
    {"compress", CompressCommand}, {"expand", ExpandCommand}, {"pack", PackCommand},
    {"list", ListCommand},         {"verify", VerifyCommand}, {"init", InitCommand},
    {"texts", TextsCommand},
};

}  // namespace

// Exit code is ExitUsage without a command or with an unknown one, else whatever the chosen
// command returns.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(Help, stderr);
    return ExitUsage;
  }
  // Help is recognised only as the first argument; a later --help goes to the command itself.
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
    std::fputs(Help, stdout);
    return ExitOk;
  }
  for (const Command& command : Commands) {
    if (std::strcmp(argv[1], command.Name) != 0) continue;
    try {
      // Skips the program and command names: "mksetup pack --out d" calls Run(2, {"--out", "d"});
      // argc is at least 2 here, so the count is never negative.
      return command.Run(argc - 2, argv + 2);
    } catch (const std::exception& e) {
      PrintError(std::string("stopped: ") + e.what());
      return ExitFailed;
    }
  }
  PrintError(std::string("unknown command \"") + argv[1] + "\"\n" + Help);
  return ExitUsage;
}
