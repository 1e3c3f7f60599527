#include "run/profile.h"

#include "media/trailer_pure.h"

// DiskCount's value, kept in the tagged record that mksetup reads from the setup program it is
// given (layout in media/trailer_pure.h): the builder learns the disk count this program was built
// with. External, so that it is kept in the program's data.
extern const DiskCountRecord InstallerDiskCount = MakeDiskCountRecord(3);

Colour TopColour = 0x00FF0000;
Colour BottomColour = 0x00000000;
Colour TitleColour = 0x0000FFFF;
// Read through volatile so that the record is referenced and the linker keeps it; a plain read
// is folded to the constant and the unreferenced record dropped with its section.
int32_t DiskCount = *static_cast<const volatile int32_t*>(&InstallerDiskCount.Count);
std::string GroupName = "Marrowgate";
std::string ProductName = "Marrowgate";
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
