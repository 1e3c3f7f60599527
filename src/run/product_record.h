// The product record: the values of one product that mksetup packs into the setup program on
// disk 1, so that one setup.exe serves every product. The logo, the icon and the disk count are
// not in it: mksetup replaces them in the program itself (the "logo" bitmap and the icon in
// their resources, the disk count in its record, run/disk_count_record.h). Written by `mksetup pack --product`, read
// once at start-up, before any window; every value the record leaves out keeps the profile's
// built-in one (run/profile.cpp). The uninstaller that mksetup adds to an archive carries one too.
//
// In setup.exe it lies right before the volume sums, at the end of the bytes that the sum block
// at the program's end counts in front of them (media/trailer_pure.h), with only the zeros that
// make the program's length a multiple of 8 before it; in the uninstaller, at its file's end.
// From its end S:
//
//   file offset      width   field
//   S - 16 - B       B       the body: items, one after the other
//   S - 16           4       B, unsigned little-endian, 1 to ProductRecordMaxBytes - 16
//   S - 12           4       CRC-32 of the body (zlib's, as the volume sums')
//   S - 8            8       tag: "HvProd" then 0x1A 0x00
//
//   one item:
//   +0    2    the value's ProductValue, unsigned little-endian
//   +2    2    its length L in bytes, unsigned little-endian
//   +4    L    the value: a text in code page 1252 with lines ending CR LF and no NUL byte;
//              a colour as 4 bytes, a COLORREF (0x00BBGGRR) little-endian
//
// A tag with a length out of range, too few bytes before it, a wrong CRC, an item that runs past
// the body, an unknown value, a value given twice, an empty text or one holding NUL means a
// damaged setup program, refused as a damaged list of files is. No tag: a program packed without
// a product file, which runs with its built-in values (in setup.exe only where the sum block
// counts no more than those zeros in front of the sums: a record whose tag is damaged is no
// missing record there).
#pragma once
#include <cstdint>

constexpr int ProductRecordTagBytes = 8;
constexpr int ProductRecordFixedBytes = 16;  // body length, CRC and tag
constexpr int ProductItemHeaderBytes = 4;
// The whole record at most: a licence of some 60 KB (the largest text an edit control of
// Windows 95 holds) and a logo fit.
constexpr uint32_t ProductRecordMaxBytes = 96 * 1024;

// The values a record may hold. The numbers are stored in records: never renumber, only add.
enum ProductValue : uint16_t {
  // [Product]
  PvName = 1,         // ProductName: captions, the uninstall entry, the Start menu
  PvGroup,            // GroupName: the program group (shortcut) proposed
  PvCompany,          // the key below HKLM\Software (and HKCU\Software) that the Destination
                      // dialog reads its proposal from
  PvPublisher,        // the uninstall entry's Publisher
  PvVersion,          // the uninstall entry's DisplayVersion
  PvCopyright,        // CopyrightLine, on the backdrop
  PvDestination,      // DefaultDestination
  PvMainProgram,      // MainProgramFile
  PvVolume,           // VolumeFile, the first volume's name
  PvStaging,          // StagingFileName
  PvLicence,          // the licence dialog's agreement
  // [Backdrop]
  PvTitle,            // BackdropTitle
  PvTopColour,        // colours: 4 bytes each
  PvBottomColour,
  PvTitleColour,
  // [Texts]: the profile's texts
  PvExitQuestion,
  PvTerminated,
  PvWrongDisk,
  PvSuccess,
  // the template texts that name the product
  PvDestinationPrompt,
  PvLicenceFooter,
  PvCopyingLabel,
  PvUnpackingLabel,
  PvGroupPrompt,
  // the dialogs' captions, headings and buttons
  PvDestinationCaption,
  PvLicenceCaption,
  PvLicenceHeading,
  PvAgreeButton,
  PvExitButton,
  PvOkButton,
  PvCancelButton,
  PvProgressCaption,
  PvGroupCaption,
  PvExitCaption,      // the exit question's caption, put before a blank and the product's name
  PvDisk2Prompt,      // the prompts for disks 2, 3 and 4
  PvDisk3Prompt,
  PvDisk4Prompt,
  PvBackdropCaption,  // the backdrop window's text (the taskbar shows it)
  PvFileList,         // the archive's file names in order (the main program first), one a line:
                      // the uninstaller removes no file of another name
  // every other text a user reads (run/texts.h): setup.exe's, then the uninstaller's
#define HV_TEXT(name, limit, place, words) Pv##name,
#include "run/setup_texts.def"
#include "run/uninstaller_texts.def"
#undef HV_TEXT
  ProductValueEnd     // one past the last
};
constexpr uint16_t FirstCatalogText = PvFileList + 1;

// Whether a value is a colour (4 bytes); every other value is a text.
inline bool IsColourValue(uint16_t value) {
  return value == PvTopColour || value == PvBottomColour || value == PvTitleColour;
}

// One value as found in a record: its bytes inside the record, nullptr when the record leaves
// it out.
struct ProductItem {
  const uint8_t* Bytes;
  uint16_t Length;
};
