// The proposal for the destination directory, from the registry (Win32).
#pragma once
#include <string>

// The product's "RegDir" below HKEY_CURRENT_USER\Software\Halverdane\Marrowgate when it is set;
// else the ProgramFilesDir that HKEY_LOCAL_MACHINE\software\microsoft\windows\CurrentVersion
// names ("C:\Program Files" when it names none) joined with "Marrowgate".
std::string ProposeDestination();
