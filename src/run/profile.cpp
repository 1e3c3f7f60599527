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
std::string MainProgramFile = "Pelworth.Exe";
std::string VolumeFile = "Pelworth.001";
std::string StagingFileName = "Pelworth._HV";
std::string DefaultDestination = "C:\\Program Files\\Marrowgate";
std::string CopyrightLine = "(c) 1997 Halverdane Software Ltd.";
std::string BackdropTitle = "Marrowgate Installation";
std::string ExitQuestion = "Do you really want to terminate the Setup program?";
std::string TerminatedMessage = "The Installation process has been terminated.";
std::string WrongDiskMessage =
    "This is not the appropriate disk.\r\nPlease insert the correct disk and Press Enter";
std::string SuccessMessagePrefix =
    "Marrowgate has been successfully installed.\r\n\r\nDo you wish to run ";
