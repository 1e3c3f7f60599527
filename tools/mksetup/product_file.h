// The product file: one product described in INI form, read by `mksetup pack --product FILE`.
// Every value it gives travels to the installer in the product record (run/product_record.h),
// in the setup program's disk-count record (Disks=), its icon (Icon=) or logo (Logo=), or in the file
// list ([Files]), or in the version resources pack writes (the descriptions); a key left out or
// left empty keeps the installer's built-in value.
//
//   [Product]   Name Group Company Publisher Version Copyright Destination MainProgram Volume
//               Staging Disks Licence Logo Icon SetupDescription UninstallerDescription
//   [Backdrop]  Title TopColour BottomColour TitleColour
//   [Texts]     one key per text a user reads (ProductKeys)
//   [Files]     File, once per file after the main program, in archive order
//
// The rules of the file: UTF-8 (a byte order mark is skipped; UTF-16 and NUL bytes are refused);
// lines end in LF, CR LF or CR alone; a line is blank, a comment (its
// first character other than a blank is ';' or '#'), "[Section]", or "Key=value"; sections and
// keys are matched without regard to ASCII case; a ';' after a blank (or at the value's start)
// starts a comment; a value in double quotes keeps its blanks and its ';'; in [Texts], "\n"
// stands for a line break (CR LF) and "\\" for one backslash. Paths are relative to the product
// file's folder and stay inside it: nothing outside what the file names is read, and each is a
// regular file (a pipe or a device is refused before it is read).
//
// Also here, by the same keys: a product record's values shown one line each (list, verify);
// and the checks of a product's names that pack and verify share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "run/product_record.h"

enum class KeyKind {
  Text,         // a line of text
  Message,      // [Texts]: "\n" is a line break
  FileName,     // names a folder or a shortcut: a file's name by FileNameProblem
  BareName,     // a file written beside the others (Staging), by the trailer's name rule
  Volume,       // the first volume's name: a bare name ending in ".001"
  Destination,  // a full path, as the Destination dialog takes it
  Program,      // the main program: a path to it, whose name is the installed name
  Count,        // the disk count, 1 to 4
  Colour,       // #RRGGBB
  Licence,      // a path to a UTF-8 text file
  Logo,         // a path to a BMP
  Icon,         // a path to an ICO
  File,         // a path to one of the product's files; given once per file
};

// One key of the product file.
struct ProductKey {
  const char* Section;    // without brackets
  const char* Name;
  uint16_t Value;         // its ProductValue in the record; 0 for what travels elsewhere
  KeyKind Kind;
  size_t Limit;           // characters (code page 1252 bytes) at most; 0 where it does not apply
  const char* Place;      // where the value shows or what it is, in a few words
  const std::string* Profile;  // the built-in value when the profile holds it, else nullptr
  const char* Words;      // the built-in value where the profile does not hold it
};

// The keys in the order the file lists them.
extern const ProductKey ProductKeys[];
extern const size_t ProductKeyCount;
// The key of a record value; nullptr for a value no key sets.
const ProductKey* KeyOfValue(uint16_t value);
// The built-in value of a key, as the installer shows it (code page 1252, CR LF), or a few
// words in parentheses where it is no text (the licence, the logo, the icon, the files).
std::string BuiltInValue(const ProductKey& key);
// A value as a product file writes it after "Key=": UTF-8, a line break as \n (and in [Texts] a
// backslash as \\), in double quotes where blanks at its ends or a ';' would be lost. For a
// text, reading it back gives stored.
std::string WrittenValue(const ProductKey& key, const std::string& stored);

// What a product file gives, read and checked.
struct ProductPlan {
  std::string Main;                // the main program's path, to read
  std::string MainName;            // the name the installer decodes the archive into (1252)
  std::vector<std::string> Files;  // the other files' paths, in archive order
  std::vector<std::string> Names;  // their names as the file list stores them (1252)
  std::string Volume;              // the first volume's name, as a name on this system
  std::string VolumeStored;        // the same in code page 1252, as the installer looks for it
  int Disks = 0;                   // Disks=; 0 when left out (the setup program's own count)
  std::vector<uint8_t> Icon;       // the icon's image as the icon resource holds it; or empty
  std::vector<uint8_t> Logo;       // the logo as a packed DIB; or empty
  std::string IconAt, LogoAt;      // where the file names them ("FILE:LINE: Icon=NAME: "), for
                                   // what the setup program cannot take of them
  std::vector<uint8_t> Record;     // the product record; empty when the file gives no value
  // The words of the programs' version resources (1252), given or built in; the descriptions
  // with the product's name put in for %1.
  std::string Name, Publisher, Version, Copyright, SetupDescription, UninstallerDescription;
  // The built-in values (1252) that the record gives other values for, the agreement among them.
  std::vector<std::string> Replaced;
};

// The built-in words of the setup program's and the uninstaller's descriptions in their version
// resources; %1 stands for the product's name.
constexpr char SetupDescriptionWords[] = "%1 Setup";
constexpr char UninstallerDescriptionWords[] = "%1 uninstaller";
// Words with the product's name in place of each %1.
std::string WithName(const std::string& words, const std::string& name);

// Reads the product file at path and everything it names, and checks it all. false with
// *reason: "PATH:LINE: what is wrong" (PATH: alone where no line is to blame).
[[nodiscard]] bool ReadProductFile(const std::string& path, ProductPlan* plan, std::string* reason);

// One line per value of a record's items ("Name: Brightwater", "TopColour: #008000", the logo
// and the licence by their size), in the order of the keys.
std::vector<std::string> ProductRecordLines(const ProductItem* items);

// Faults of a product's names that the trailer format allows but an installation would not
// survive: two names equal but for case (one file would overwrite the other), a name equal to
// mainName, the file the installer decodes the archive into (extraction could not write it
// while the container is open).
[[nodiscard]] bool CheckProductNames(const std::vector<std::string>& names,
                                     const std::string& mainName, std::string* reason);
// Windows gives a name that is no 8.3 name a short one of the form BASE~N.EXT, which opens the
// same file: a listed 8.3 name with "~" and a digit in its first part may be the short name of
// a long name beside it, and extracting it would overwrite that file. Whether names hold such a
// name (*shortAt) beside a name that is not 8.3 (*longAt); every such pair is refused, whatever
// the long name, since Windows may also make a short name from a hash of it.
bool FindShortNameClash(const std::vector<std::string>& names, size_t* shortAt, size_t* longAt);
// The refusal of a short-name form beside a long name.
std::string ShortNameClashText(const std::string& shortName, const std::string& longName);
// A warning about a disk set that installs but not as intended: no uninstaller among the files.
void WarnAboutProduct(const std::vector<std::string>& names);
