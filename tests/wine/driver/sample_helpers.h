// The sample product Marrowgate as the Wine tests and the demo see it from outside.
#pragma once
#include <string>
#include <vector>

// The product's uninstall entry below HKEY_LOCAL_MACHINE.
constexpr char UninstallEntry[] =
    "Software\\microsoft\\windows\\currentversion\\uninstall\\Marrowgate";

// The product's file names, main program first, from sample/product.lst (the list the sample's
// build makes and the packing script packs).
std::vector<std::string> SampleProductFiles();
// True for the names the installer puts below the Windows help directory (".hlp", any case).
bool IsHelpBook(const std::string& name);
// Saves a shortcut to target with the given working directory and SW_SHOWNORMAL.
bool MakeShortcut(const std::string& path, const std::string& target, const std::string& dir);
// The user's Start-menu programs folder, as the installer reads it (HKCU Shell Folders).
std::string ProgramsFolder();
