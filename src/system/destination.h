// The proposal for the destination directory, from the registry, and whose installation a folder
// holds (Win32).
#pragma once
#include <string>

// The product's "RegDir" below HKEY_CURRENT_USER\Software\<CompanyName>\<ProductName> when it
// is set; else the product's destination (the record's, or BuiltInDestination), moved below the ProgramFilesDir that
// HKEY_LOCAL_MACHINE\software\microsoft\windows\CurrentVersion names ("C:\Program Files" when
// it names none) when it lies below "C:\Program Files" (ProposedFolder).
std::string ProposeDestination();

// The name of the other product whose installation folder holds, for the words of a refusal:
// the display name of the uninstall entry that the folder's install record names
// (RecordedEntry, read from at most MaxRecordBytes), or the entry's key when the entry has none.
// Empty when the folder's record names no entry (or there is none), or this product's
// (ProductName): the reinstall into its own folder that updates a product.
std::string OtherInstallationIn(const std::string& folder);
