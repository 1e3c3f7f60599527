#include "setup/switches_pure.h"

#include "system/files_pure.h"

namespace {

enum class SwitchId { Silent, VerySilent, SuppressMsgBoxes, NoIcons, Help, Dir, Group, Log };

struct SwitchRow {
  const char* Name;  // with its '/', in the case the list shows
  SwitchId Id;
  bool TakesValue;
  const char* Shown;  // the switch as the list shows it
  const char* Meaning;
};

// The one list of switches: the parser reads by it and the /? list is made from it.
const SwitchRow SwitchTable[] = {
    {"/SILENT", SwitchId::Silent, false, "/SILENT",
     "no questions; the backdrop and the progress dialogs show"},
    {"/VERYSILENT", SwitchId::VerySilent, false, "/VERYSILENT",
     "no window and no message box at all"},
    {"/SUPPRESSMSGBOXES", SwitchId::SuppressMsgBoxes, false, "/SUPPRESSMSGBOXES",
     "no message box: questions get their unattended answer, reports go to the log"},
    {"/DIR", SwitchId::Dir, true, "/DIR=\"path\"", "the destination folder"},
    {"/GROUP", SwitchId::Group, true, "/GROUP=\"name\"", "the name of the Start-menu shortcut"},
    {"/NOICONS", SwitchId::NoIcons, false, "/NOICONS", "no Start-menu shortcut"},
    {"/LOG", SwitchId::Log, true, "/LOG=\"file\"", "a log of the installation in file"},
    {"/?", SwitchId::Help, false, "/?", "this list"},
};

bool SameName(const std::string& given, const char* name) {
  size_t i = 0;
  for (; i < given.size() && name[i] != '\0'; ++i)
    if (AsciiUpper(given[i]) != name[i]) return false;
  return i == given.size() && name[i] == '\0';
}

const SwitchRow* FindSwitch(const std::string& name) {
  for (const SwitchRow& row : SwitchTable)
    if (SameName(name, row.Name)) return &row;
  return nullptr;
}

void Apply(Switches* s, SwitchId id, const std::string& value) {
  switch (id) {
    case SwitchId::Silent: s->Silent = true; break;
    case SwitchId::VerySilent: s->Silent = s->VerySilent = s->SuppressMsgBoxes = true; break;
    case SwitchId::SuppressMsgBoxes: s->SuppressMsgBoxes = true; break;
    case SwitchId::NoIcons: s->NoIcons = true; break;
    case SwitchId::Help: s->Help = true; break;
    case SwitchId::Dir: s->DirGiven = true; s->Dir = value; break;
    case SwitchId::Group: s->GroupGiven = true; s->Group = value; break;
    case SwitchId::Log: s->LogGiven = true; s->Log = value; break;
  }
}

void NoteFault(Switches* s, SwitchFault fault, const std::string& argument) {
  if (s->Fault != SwitchFault::None) return;
  s->Fault = fault;
  s->Faulty = argument;
}

}  // namespace

Switches ParseSwitches(int count, const char* (*argumentAt)(int)) {
  Switches s;
  for (int i = 1; i < count; ++i) {
    const std::string argument = argumentAt(i);
    const size_t equals = argument.find('=');
    const bool hasValue = equals != std::string::npos;
    const SwitchRow* row =
        argument.empty() || argument[0] != '/' ? nullptr : FindSwitch(argument.substr(0, equals));
    if (row == nullptr)
      NoteFault(&s, SwitchFault::Unknown, argument);
    else if (row->TakesValue && (!hasValue || equals + 1 == argument.size()))
      NoteFault(&s, SwitchFault::MissingValue, argument);
    else if (!row->TakesValue && hasValue)
      NoteFault(&s, SwitchFault::UnexpectedValue, argument);
    else
      Apply(&s, row->Id, hasValue ? argument.substr(equals + 1) : std::string());
  }
  return s;
}

std::string SwitchListText() {
  std::string text = "Setup understands these switches:\r\n";
  for (const SwitchRow& row : SwitchTable)
    text += std::string("\r\n") + row.Shown + "\t" + row.Meaning;
  return text;
}

std::string SwitchFaultText(const Switches& switches) {
  const std::string& a = switches.Faulty;
  std::string first;
  switch (switches.Fault) {
    case SwitchFault::None:
    case SwitchFault::Unknown:
      first = !a.empty() && a[0] == '/' ? "Unknown switch: " + a
                                        : "Unknown argument: \"" + a + "\"";
      break;
    case SwitchFault::MissingValue:
      first = a.substr(0, a.find('=')) + " needs a value: " + a.substr(0, a.find('=')) +
              "=\"...\"";
      break;
    case SwitchFault::UnexpectedValue:
      first = a.substr(0, a.find('=')) + " takes no value: " + a;
      break;
  }
  return first + "\r\n\r\n" + SwitchListText();
}
