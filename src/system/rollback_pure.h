// The list of what a run keeps aside, as data. Before setup.exe writes a file where an earlier
// installation may have one, it adds a line to the list in the destination and then moves the
// earlier file into the kept folder beside the list, so that a cancelled, failed or killed run
// can put it back:
//
//   HVKEPT 1                    the first line: the format and its version
//   K 3 C:\MG\Pelworth.Exe      a file that was there, kept aside as KeptFolderName\3
//   W C:\MG\FILE_ID.DIZ         a file that was not there, which the run writes
//
// Each line ends with CR LF and is on the disk before the step it announces: a K line whose
// kept file is missing was never moved, and a last line without its end announces nothing.
// Put back, the lines are taken from the last to the first; a run that succeeds deletes the
// kept files and the list. The folder may be open to every user, so whoever puts files back
// (setup.exe, the uninstaller) acts only on paths where setup.exe writes (KeptPathPlaced).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/install_record_pure.h"

// The kept folder in the destination, and the list in it.
constexpr const char KeptFolderName[] = "UnInstal.Kpt";
constexpr const char KeptListName[] = "Kept.Lst";
constexpr const char KeptListHeader[] = "HVKEPT 1";
// The longest list that is read; a longer file is no list.
constexpr size_t MaxKeptListBytes = 262144;

struct KeptItem {
  uint32_t Number;   // the kept file's name in the kept folder; 0: a file the run writes anew
  std::string Path;  // where the file belongs
};

// The item's line, CR LF included.
std::string KeptLine(const KeptItem& item);

// Reads the list: its header, then every line that ends. False when the header or an ended
// line breaks the form (a number that is not one, a path RecordPathUsable refuses): the list
// is then not acted on at all.
[[nodiscard]] bool ReadKeptList(const std::string& text, std::vector<KeptItem>* items);

// Whether path lies where setup.exe writes a file of places' installation: below its folder
// but not in the kept folder, or a help book in the help folder (RecordItemPlaced's rules).
// What lies between the folder and the file is the caller's to check.
[[nodiscard]] bool KeptPathPlaced(const RecordPlaces& places, const std::string& path);
