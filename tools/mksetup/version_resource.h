// The version resource that pack writes into the setup program and the uninstaller it packs,
// from the product's values, so that Windows names the product and its maker in the file's
// Properties and in the elevation prompt.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The words of one program's version resource, in code page 1252.
struct VersionWords {
  std::string Company;      // CompanyName: the publisher
  std::string Description;  // FileDescription: "Brightwater Setup", "Brightwater uninstaller"
  std::string Version;      // FileVersion and ProductVersion as text; its leading numbers also
                            // give the binary version ("1.1" is 1.1.0.0)
  std::string FileName;     // InternalName and OriginalFilename
  std::string Product;      // ProductName
  std::string Copyright;    // LegalCopyright
};

// The binary version of a version text: up to four numbers separated by '.', each 0 to 65535,
// read from its start up to the first character that does not continue them ("2.1 beta" gives
// 2.1.0.0, "beta" 0.0.0.0). Most significant first.
void VersionNumbers(const std::string& text, uint16_t numbers[4]);

// The VS_VERSIONINFO block of words: the fixed part (the binary version, an application for
// 32-bit Windows), the strings in US English and code page 1252 as UTF-16, and the translation.
std::vector<uint8_t> VersionInfoBlock(const VersionWords& words);

enum class VersionResult {
  Set,          // the program carries block as its version resource
  NoResources,  // with *reason: it is no Windows program, has no resource directory, or its
                // resource section is not its last; it is as it was
  Failed,       // with *reason: its resource directory is unsound
};
// Puts block into program (a Windows program's bytes, perhaps with data behind its image) as its
// one version resource (type 16, name 1, US English), in place of any it had: the resource
// section is written anew at its place, grown or shrunk, and the headers follow its size;
// everything behind it moves with it.
[[nodiscard]] VersionResult SetVersionResource(std::vector<uint8_t>* program,
                                               const std::vector<uint8_t>& block,
                                               std::string* reason);
