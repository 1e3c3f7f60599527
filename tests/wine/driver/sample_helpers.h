// The sample product Marrowgate as the Wine tests and the demo see it from outside.
#pragma once
#include <string>
#include <vector>

// The product's uninstall entry below HKEY_LOCAL_MACHINE.
constexpr char UninstallEntry[] =
    "Software\\microsoft\\windows\\currentversion\\uninstall\\Marrowgate";

// The installer under test is as wide as the test program. The shipped 32-bit one on 64-bit
// Windows is shown the registry's 32-bit view: it proposes "C:\Program Files (x86)", and 64-bit
// programs find its uninstall entry below Wow6432Node. On 32-bit Windows (the emulated road's
// i386 Wine) there is one view and one "C:\Program Files".
constexpr bool InstallerIs32Bit = sizeof(void*) == 4;
bool WindowsIs64Bit();
// The folder the installer proposes the product below.
std::string ProposedProgramFiles();
// The uninstall entry's key as 64-bit programs (or, on 32-bit Windows, all programs) see it.
std::string UninstallEntryFrom64();
// Where the entry would be, wrongly, in the view of the other width; empty on 32-bit Windows.
std::string UninstallEntryOtherView();

// The product's file names, main program first, from sample/marrowgate/marrowgate.ini (the
// product file that the sample's packing script packs).
std::vector<std::string> SampleProductFiles();
// True for the names the installer puts below the Windows help directory (".hlp", any case).
bool IsHelpBook(const std::string& name);
// Saves a shortcut to target with the given working directory and SW_SHOWNORMAL.
bool MakeShortcut(const std::string& path, const std::string& target, const std::string& dir);
// The user's Start-menu programs folder, as the installer reads it (HKCU Shell Folders).
std::string ProgramsFolder();

// Whether got is what installing the product's file want, named name, gives: the same bytes,
// but for the uninstaller, whose resources pack writes anew and after whose image it puts the
// product record.
bool InstalledAsPacked(const std::string& name, const std::string& got, const std::string& want);
