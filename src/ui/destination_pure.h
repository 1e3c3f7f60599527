// The test that an entry of the Destination dialog must pass before the directory is made:
// pure, no file system access.
#pragma once
#include <string>

// True when entry has at least 2 characters, starts with one of 'A' to 'Z' (upper case only:
// the edit converts typed letters) and has ':' second. Nothing else is looked at.
bool DestinationEntryPasses(const std::string& entry);
