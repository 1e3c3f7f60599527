/*
 * Answers questions about the sample product and the prefix from outside the installer. These
 * cover the product's file names read from its ini file, which program-files folder and uninstall
 * key to expect for the build's width, shortcuts and the Start-menu folder, and whether an
 * installed file matches the packed one. The width answers combine the compile-time
 * InstallerIs32Bit with WindowsIs64Bit. InstalledAsPacked uses ResourceSectionAt to find the part
 * of the uninstaller that installing leaves unchanged, and ParseProductRecordAtEnd for the record
 * after it.
 */
#include "driver/sample_helpers.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <fstream>

#include "driver/driver.h"
#include "media/product_record_pure.h"

std::vector<std::string> SampleProductFiles() {
  // Its MainProgram= and its File= lines, in order; these values carry no comment.
  std::vector<std::string> names(1);
  std::ifstream ini(HV_SOURCE_DIR "/sample/marrowgate/marrowgate.ini");
  for (std::string line; std::getline(ini, line);) {
    // Strips the CR of CRLF lines, so that values carry no trailing '\r'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    // An empty line has no '=' and is skipped before line[0] is read. Keys match exactly, and a
    // repeated MainProgram keeps the last value.
    if (equals == std::string::npos || line[0] == ';') continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "MainProgram") names[0] = value;
    if (key == "File") names.push_back(value);
  }
  return names;
}

bool WindowsIs64Bit() {
  // A 64-bit build runs only on 64-bit Windows. A 32-bit build asks WOW64, and a failing call
  // counts as 32-bit Windows.
  if (!InstallerIs32Bit) return true;
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::string ProposedProgramFiles() {
  // A 32-bit build on 64-bit Windows gives the (x86) folder. A 64-bit build, or any build on
  // 32-bit Windows, gives the plain one.
  return InstallerIs32Bit && WindowsIs64Bit() ? "C:\\Program Files (x86)" : "C:\\Program Files";
}

static const char UninstallEntryBelowWow64[] =
    "Software\\Wow6432Node\\microsoft\\windows\\currentversion\\uninstall\\Marrowgate";

std::string UninstallEntryFrom64() {
  return InstallerIs32Bit && WindowsIs64Bit() ? UninstallEntryBelowWow64 : UninstallEntry;
}

std::string UninstallEntryOtherView() {
  // A 32-bit build's entry would wrongly land in the native view, and a 64-bit build's entry below
  // Wow6432Node.
  if (!WindowsIs64Bit()) return std::string();
  return InstallerIs32Bit ? UninstallEntry : UninstallEntryBelowWow64;
}

bool IsHelpBook(const std::string& name) {
  // The length check leaves a bare ".hlp" out and keeps the compared pointer inside the string.
  return name.size() > 4 && lstrcmpiA(name.c_str() + name.size() - 4, ".hlp") == 0;
}

bool MakeShortcut(const std::string& path, const std::string& target, const std::string& dir) {
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  bool saved = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(dir.c_str());
    link->SetShowCmd(SW_SHOWNORMAL);
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t wide[MAX_PATH];
      // The path is converted in the ANSI code page and cut to MAX_PATH wide characters before
      // saving.
      MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
      saved = SUCCEEDED(file->Save(wide, TRUE));
      file->Release();
    }
    link->Release();
  }
  // false when creating the shell link object, getting its IPersistFile, or saving fails.
  return saved;
}

std::string ProgramsFolder() {
  return RegString(HKEY_CURRENT_USER,
                   "Software\\microsoft\\windows\\currentversion\\explorer\\Shell Folders",
                   "programs");
}

namespace {

// Where a program's resource section starts in its file and where its headers end; both 0 when
// it has none or is no Windows program.
void ResourceSectionAt(const std::string& program, size_t* start, size_t* headers) {
  *start = *headers = 0;
  // Reads width bytes little-endian at offset at. Bytes past the end read as 0, so a short or
  // non-Windows file yields zeros instead of an index outside the string.
  auto load = [&](size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
      value = value << 8 | static_cast<uint8_t>(at + i < program.size() ? program[at + i] : 0);
    return value;
  };
  // Per the PE format, the value at 0x3C leads to the PE header. The optional header starts 24
  // bytes after it, and the section table follows the optional header.
  const size_t pe = load(0x3C, 4), optional = pe + 24;
  const size_t sections = optional + load(pe + 20, 2);
  // Section headers are 40 bytes each, with their name first. The loop stops at the header count
  // or at the file's end. For .rsrc, start is the section's raw data offset and headers is the
  // optional header's size of headers.
  for (size_t k = 0; k < load(pe + 6, 2) && sections + 40 * (k + 1) <= program.size(); ++k)
    if (program.compare(sections + 40 * k, 5, ".rsrc") == 0) {
      *start = load(sections + 40 * k + 20, 4);
      *headers = load(optional + 60, 4);
    }
}

}  // namespace

bool InstalledAsPacked(const std::string& name, const std::string& got, const std::string& want) {
  // Every other file must match byte for byte. The name is compared in any case.
  if (lstrcmpiA(name.c_str(), "UnInstal.Exe") != 0) return got == want;
  // The uninstaller as built up to its resources, which pack writes anew with the product's
  // version resource, and the product record after it where the disks carry one.
  size_t start = 0, headers = 0;
  ResourceSectionAt(want, &start, &headers);
  ProductItem items[ProductValueEnd];
  const ProductRecordResult record =
      ParseProductRecordAtEnd(reinterpret_cast<const uint8_t*>(got.data()), got.size(), items);
  // A record that parses, or no record at all, is accepted; a damaged record fails in either
  // branch.
  const bool recordSound = record == ProductRecordResult::Ok || record == ProductRecordResult::Missing;
  if (start <= headers)  // a stand-in without resources gets no version resource
    return got.size() >= want.size() && got.compare(0, want.size(), want) == 0 && recordSound;
  // Only the bytes from the end of the headers up to the resources are compared. With headers
  // 0x400 and start 0x6000, that is 0x400 to 0x5FFF, and got must be longer than 0x6000 bytes.
  return got.size() > start &&
         got.compare(headers, start - headers, want, headers, start - headers) == 0 && recordSound;
}
