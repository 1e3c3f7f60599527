/*
 * Reads command-line arguments by one table of switches, which also builds the /? list. Each
 * argument is split at its first '='. The part before it must begin with '/' and match a row's
 * name, ignoring case. The row's TakesValue then decides whether the argument is applied to
 * Switches or noted as the first fault. SwitchFaultText picks the message for that fault from
 * Fault and from the argument's shape.
 */
#include "setup/switches_pure.h"

#include "run/texts.h"
#include "system/files_pure.h"

namespace {

enum class SwitchId { Silent, VerySilent, SuppressMsgBoxes, NoIcons, Help, Dir, Group, Log };

struct SwitchRow {
  const char* Name;  // with its '/', in the case the list shows
  SwitchId Id;
  bool TakesValue;
  const char* Shown;  // the switch as the list shows it
  ProductValue Meaning;
};

// The one list of switches: the parser reads by it and the /? list is made from it.
const SwitchRow SwitchTable[] = {
    {"/SILENT", SwitchId::Silent, false, "/SILENT", PvSwitchSilent},
    {"/VERYSILENT", SwitchId::VerySilent, false, "/VERYSILENT", PvSwitchVerySilent},
    {"/SUPPRESSMSGBOXES", SwitchId::SuppressMsgBoxes, false, "/SUPPRESSMSGBOXES",
     PvSwitchSuppressMsgBoxes},
    {"/DIR", SwitchId::Dir, true, "/DIR=\"path\"", PvSwitchDir},
    {"/GROUP", SwitchId::Group, true, "/GROUP=\"name\"", PvSwitchGroup},
    {"/NOICONS", SwitchId::NoIcons, false, "/NOICONS", PvSwitchNoIcons},
    {"/LOG", SwitchId::Log, true, "/LOG=\"file\"", PvSwitchLog},
    {"/?", SwitchId::Help, false, "/?", PvSwitchHelp},
};

// Each given character is upper-cased and compared with the upper-case table name, and both must
// end together. For example, "/dir" matches "/DIR", while "/DI" and "/DIRX" do not.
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
    // The three flags are only ever set, never cleared, so "/VERYSILENT /SILENT" keeps all three.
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
  // Only the first fault is kept; later ones are still read past.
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
    // Without '=', substr takes the whole argument; an argument not starting with '/' is never
    // looked up.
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
  std::string text = TextOf(PvSwitchList);
  text += "\r\n";
  for (const SwitchRow& row : SwitchTable) {
    ((text += "\r\n") += row.Shown) += '\t';
    text += TextOf(row.Meaning);
  }
  return text;
}

std::string SwitchFaultText(const Switches& switches) {
  const std::string& a = switches.Faulty;
  const std::string name = a.substr(0, a.find('='));
  // "/SILENT=1" gives TakesNoValue. An unknown "/X" gives UnknownSwitch, and "foo" gives
  // UnknownArgument.
  ProductValue fault = PvSwitchTakesNoValue;
  if (switches.Fault == SwitchFault::MissingValue) fault = PvSwitchNeedsValue;
  else if (switches.Fault != SwitchFault::UnexpectedValue)
    fault = !a.empty() && a[0] == '/' ? PvUnknownSwitch : PvUnknownArgument;
  const bool named = fault == PvSwitchNeedsValue || fault == PvSwitchTakesNoValue;
  // The value faults name the switch alone ("/DIR"), while the unknown faults show the whole
  // argument.
  return Words(fault, (named ? name : a).c_str(), a.c_str()) + "\r\n\r\n" + SwitchListText();
}
