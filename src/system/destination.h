// The proposal for the destination directory, from the registry, and whose installation a folder
// holds (Win32).
#pragma once
#include <string>

// The product's "RegDir" below HKEY_CURRENT_USER\Software\<CompanyName>\<ProductName> when it
// is set; else the product's destination (the record's, or BuiltInDestination), moved below the ProgramFilesDir that
// HKEY_LOCAL_MACHINE\software\microsoft\windows\CurrentVersion names ("C:\Program Files" when
// it names none) when it lies below "C:\Program Files" (ProposedFolder).
std::string ProposeDestination();

// True when folder holds another product's installation, with *name, for the words of the
// refusal, the display name of the uninstall entry that the folder's install record names
// (RecordedEntry, from at most MaxRecordBytes of it), or the entry's key where the entry has
// none. False when the record names no entry (or there is none), or this product's
// (ProductName): the reinstall into its own folder that updates a product.
[[nodiscard]] bool OtherInstallationIn(const std::string& folder, std::string* name);
