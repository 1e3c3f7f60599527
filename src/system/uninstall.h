// The two closing steps of a completed installation: the uninstall entry and the launch.
#pragma once
#include <cstdint>
#include <string>

// Writes the entry's values (UninstallEntryValues: "DisplayName", the quoted "UnInstallString",
// "QuietUninstallString", "DisplayIcon", "DisplayVersion", "Publisher", "InstallLocation",
// "EstimatedSize" from unpackedBytes, "NoModify", "NoRepair", "RecordSha256" from recordSha256,
// the written install record's sum) into HKEY_LOCAL_MACHINE
// "Software\microsoft\windows\currentversion\uninstall\<ProductName>", leaving the subkey's
// other values alone; the same key path under HKEY_CURRENT_USER is created empty on the way.
// False when a value could not be written (for instance without the right to write below
// HKEY_LOCAL_MACHINE); nothing is shown to the user here.
[[nodiscard]] bool RegisterUninstall(int64_t unpackedBytes, const std::string& recordSha256);

// Sets the extension of MainProgramFile to ".Exe" and starts DestinationDir\MainProgramFile
// with the default verb in DestinationDir, owned by BackdropWindow. A failed start shows nothing.
void LaunchProduct();
