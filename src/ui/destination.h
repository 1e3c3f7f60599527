// The Destination dialog (template "Main"): proposes a directory from the registry, accepts an
// entry that is a whole path from a drive's root, creates and enters the directory and sets
// DestinationDir to its one absolute path. Ends with 1 when a directory was accepted, 0 on a confirmed exit or when the
// dialog is destroyed.
#pragma once
#include <windows.h>
#include <string>

#include "ui/destination_pure.h"

INT_PTR CALLBACK DestinationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// What the dialog's OK does with an entry, also for a destination given on the command line:
// sets DestinationDir to entry, checks it, creates and enters the directory, and on acceptance
// sets DestinationDir to the entry's one absolute path (DestinationTextRefusal: "C:\\MG\\." gives
// "C:\\MG"). False when the entry is refused; *refusal then says in one line why (empty when
// there is nothing to say). A folder that holds another product's installation
// (OtherInstallationIn) is refused before anything is created. *kind (when given) is set to the
// refusal told before the free space is looked at (DestinationTextRefusal's, NoSuchDrive,
// IsAFile, FileInTheWay, OtherProduct), else to None.
[[nodiscard]] bool AcceptDestination(const std::string& entry, std::string* refusal,
                                     DestinationRefusal* kind = nullptr);
