// Putting back what a run kept aside (system/rollback_pure.h), for setup.exe and the
// uninstaller alike: only kernel32 calls and no run state, so that the uninstaller, which
// carries none of the installer's, links it too. Also the test for links inside an
// installation, which both use to keep their hands inside it.
#pragma once
#include <windows.h>

#include <string>

#include "system/install_record_pure.h"

// True when path is a link to another place: a junction or a symbolic link (a reparse point),
// which an ordinary user may make.
bool IsLink(const std::string& path);
// The first folder from root (itself included) down to the folder that holds path that is a
// link: what lies "inside" it lies elsewhere. Empty when there is none.
std::string LinkOnTheWay(const std::string& root, const std::string& path);

enum class PutBackResult {
  NothingKept,  // no list in places' folder
  PutBack,      // every kept file is back, every file written anew gone; list and folder too
  Refused,      // the list breaks its form, names a place where setup.exe writes nothing, or
                // lies behind a link: nothing was touched
  Failed,       // a file could not be put back or deleted (*path, *error); the rest stays
};

// Puts back what the list in places.Folder's kept folder names, from its last line to its
// first: each file written anew is deleted, each kept file moved back to its place (over
// what the run wrote there), with its time stamps. Then the list and the kept folder go. The
// kept file of running (a program that runs, and is removed anyway) is deleted instead.
[[nodiscard]] PutBackResult PutBackKeptFiles(const RecordPlaces& places, std::string* path,
                                             DWORD* error,
                                             const std::string& running = std::string());
