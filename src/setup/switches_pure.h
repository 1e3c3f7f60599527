// setup.exe's command line: the switches a deployment tool gives it, read into plain values.
// Pure: the caller splits the command line (ArgumentAt) and acts on the values.
#pragma once
#include <string>

// What was wrong with the command line; the first fault counts.
enum class SwitchFault {
  None,
  Unknown,          // a switch that is not in the list, or an argument that is no switch
  MissingValue,     // /DIR, /GROUP or /LOG without ="...", or with an empty value ("/DIR=")
  UnexpectedValue,  // a value given to a switch that takes none (/SILENT=1)
};

struct Switches {
  bool Silent = false;            // /SILENT, also set by /VERYSILENT
  bool VerySilent = false;        // /VERYSILENT
  bool SuppressMsgBoxes = false;  // /SUPPRESSMSGBOXES, also set by /VERYSILENT
  bool NoIcons = false;           // /NOICONS
  bool Help = false;              // /?
  bool DirGiven = false;
  std::string Dir;                // /DIR="path", as given
  bool GroupGiven = false;
  std::string Group;              // /GROUP="name", as given
  bool LogGiven = false;
  std::string Log;                // /LOG="file", as given
  SwitchFault Fault = SwitchFault::None;
  std::string Faulty;             // the argument of the first fault, as given
};

// Reads the arguments after the program's name: argumentAt(1) to argumentAt(count - 1), as the
// run time's ArgumentAt gives them. Names are matched without regard to case; a value follows
// the name after '=' (the command line's quotes are gone by now); the last of a repeated switch
// counts. Reading goes on after a fault, so that /VERYSILENT and /LOG still count when another
// argument is wrong.
[[nodiscard]] Switches ParseSwitches(int count, const char* (*argumentAt)(int));

// The message for the fault of switches (Fault not None): names the argument, then the list.
std::string SwitchFaultText(const Switches& switches);

// The list of switches, one line each, for /? and after a fault.
std::string SwitchListText();
