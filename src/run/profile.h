// The installer profile: everything that ties the installer to one product. The values here are
// the built-in product's; a product record that mksetup packed into the setup program replaces
// them at start-up (ApplyProductRecord), so that one program serves every product.
//
// Plain process-wide variables on purpose: GroupName, MainProgramFile, VolumeFile and
// DefaultDestination are overwritten during the run.
#pragma once
#include <cstdint>
#include <string>

#include "run/product_record.h"

typedef uint32_t Colour;  // a COLORREF: 0x00BBGGRR

extern Colour TopColour;     // top row of the backdrop gradient
extern Colour BottomColour;  // colour the gradient runs to
extern Colour TitleColour;   // backdrop title; also picks its shadow
extern int32_t DiskCount;    // archive volumes, one per disk (1 to 4 meaningful)
extern std::string GroupName;         // shortcut name; written by the Group dialog
extern std::string ProductName;       // message box captions, uninstall entry name
extern std::string ProductVersion;    // the uninstall entry's DisplayVersion
extern std::string Publisher;         // the uninstall entry's Publisher
extern std::string CompanyName;       // the Destination dialog's key below Software
extern std::string MainProgramFile;   // the container is decoded into this file
extern std::string VolumeFile;        // volume being read; the copy stage moves its extension on
extern std::string StagingFileName;   // the joined archive in the destination
extern std::string DefaultDestination;  // replaced by the Destination dialog's proposal
// The folder the proposal starts from (ProposeDestination): the product record's Destination,
// which goes to ProductTexts, or this.
extern const char BuiltInDestination[];
extern std::string CopyrightLine;
extern std::string BackdropTitle;
extern std::string ExitQuestion;
extern std::string TerminatedMessage;
extern std::string WrongDiskMessage;
extern std::string SuccessMessagePrefix;

// The record's texts that have no variable above (the licence, the dialogs' texts), by value;
// empty where the record gives none and the built-in one holds.
extern std::string ProductTexts[ProductValueEnd];

// Takes every value that items (ProductValueEnd entries, from ParseProductRecord) holds.
void ApplyProductRecord(const ProductItem* items);

// The record's text for value, or builtIn where it gives none.
const char* ProductText(ProductValue value, const char* builtIn);

// Copied bytes that the copy stage's meter shows as 100 percent: the combined size of the
// volumes the installer is built for. A build-time setting (CMake HV_EXPECTED_ARCHIVE_SIZE).
#ifndef HV_EXPECTED_ARCHIVE_SIZE
#define HV_EXPECTED_ARCHIVE_SIZE 3402000
#endif
constexpr int32_t ExpectedArchiveSize = HV_EXPECTED_ARCHIVE_SIZE;

// The uninstaller that the uninstall entry points to; one of the product's files.
constexpr const char UninstallerFile[] = "UnInstal.Exe";
