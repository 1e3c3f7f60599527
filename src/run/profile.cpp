#include "run/profile.h"

#include "run/disk_count_record.h"

// DiskCount's value, kept in the tagged record that mksetup reads from the setup program it is
// given (layout in run/disk_count_record.h): the builder learns the disk count this program was built
// with. External, so that it is kept in the program's data.
extern const DiskCountRecord InstallerDiskCount = MakeDiskCountRecord(3);

Colour TopColour = 0x00FF0000;
Colour BottomColour = 0x00000000;
Colour TitleColour = 0x0000FFFF;
// Read from the record at start-up, not folded at build time: a record that nothing reads would
// be dropped by the linker.
int32_t DiskCount = *static_cast<const volatile int32_t*>(&InstallerDiskCount.Count);
std::string GroupName = "Marrowgate";
std::string ProductName = "Marrowgate";
std::string ProductVersion = "1.0";
std::string Publisher = "Halverdane Software Ltd.";
std::string CompanyName = "Halverdane";
std::string MainProgramFile = "Pelworth.Exe";
std::string VolumeFile = "Pelworth.001";
std::string StagingFileName = "Pelworth._HV";
const char BuiltInDestination[] = "C:\\Program Files\\Marrowgate";
std::string DefaultDestination = BuiltInDestination;
std::string CopyrightLine = "(c) 1997 Halverdane Software Ltd.";
std::string BackdropTitle = "Marrowgate Installation";
std::string ExitQuestion = "Do you really want to terminate the Setup program?";
std::string TerminatedMessage = "The Installation process has been terminated.";
std::string WrongDiskMessage =
    "This is not the appropriate disk.\r\nPlease insert the correct disk and Press Enter";
std::string SuccessMessagePrefix =
    "Marrowgate has been successfully installed.\r\n\r\nDo you wish to run ";

std::string ProductTexts[ProductValueEnd];

void ApplyProductRecord(const ProductItem* items) {
  // The variable of each value up to the profile's last text, by its number.
  static std::string* const Variables[] = {
      nullptr, &ProductName, &GroupName, &CompanyName, &Publisher, &ProductVersion,
      &CopyrightLine, nullptr, &MainProgramFile, &VolumeFile, &StagingFileName,
      nullptr, &BackdropTitle, nullptr, nullptr, nullptr, &ExitQuestion,
      &TerminatedMessage, &WrongDiskMessage, &SuccessMessagePrefix};
  static_assert(sizeof Variables / sizeof *Variables == PvSuccess + 1, "one per value");
  for (unsigned value = 1; value < ProductValueEnd; ++value) {
    const ProductItem& item = items[value];
    if (item.Bytes == nullptr) continue;
    if (IsColourValue(static_cast<uint16_t>(value))) {
      Colour* const colour = value == PvTopColour      ? &TopColour
                             : value == PvBottomColour ? &BottomColour
                                                       : &TitleColour;
      *colour = static_cast<Colour>(item.Bytes[0] | item.Bytes[1] << 8 | item.Bytes[2] << 16);
      continue;
    }
    std::string* const variable =
        value <= PvSuccess && Variables[value] != nullptr ? Variables[value] : &ProductTexts[value];
    variable->assign(reinterpret_cast<const char*>(item.Bytes), item.Length);
  }
}

const char* ProductText(ProductValue value, const char* builtIn) {
  return ProductTexts[value].empty() ? builtIn : ProductTexts[value].c_str();
}
