// The proposal for the destination directory, from the registry (Win32).
#pragma once
#include <string>

// The product's "RegDir" below HKEY_CURRENT_USER\Software\<CompanyName>\<ProductName> when it
// is set; else the product's destination (the record's, or BuiltInDestination), moved below the ProgramFilesDir that
// HKEY_LOCAL_MACHINE\software\microsoft\windows\CurrentVersion names ("C:\Program Files" when
// it names none) when it lies below "C:\Program Files" (ProposedFolder).
std::string ProposeDestination();
