// The profile's build-time values against the words they must carry. The other tests take the
// texts from the profile itself, so a typo there would pass them all: here the literal is the
// contract.
#include "run/profile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct TextCase {
  const char* Field;
  const std::string* Value;
  const char* Expected;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.Field; }

TEST(ProfileTexts, AreTheProductsWords) {
  const TextCase cases[] = {
      {"GroupName", &GroupName, "Marrowgate"},
      {"ProductName", &ProductName, "Marrowgate"},
      {"ProductVersion", &ProductVersion, "1.0"},
      {"Publisher", &Publisher, "Halverdane Software Ltd."},
      {"MainProgramFile", &MainProgramFile, "Pelworth.Exe"},
      {"VolumeFile", &VolumeFile, "Pelworth.001"},
      {"StagingFileName", &StagingFileName, "Pelworth._HV"},
      {"DefaultDestination", &DefaultDestination, "C:\\Program Files\\Marrowgate"},
      // The product's own wording, chosen with its artwork.
      {"CopyrightLine", &CopyrightLine, "(c) 1997 Halverdane Software Ltd."},
      {"BackdropTitle", &BackdropTitle, "Marrowgate Installation"},
      {"ExitQuestion", &ExitQuestion, "Do you really want to terminate the Setup program?"},
      {"TerminatedMessage", &TerminatedMessage, "The Installation process has been terminated."},
      {"WrongDiskMessage", &WrongDiskMessage,
       "This is not the appropriate disk.\r\nPlease insert the correct disk and Press Enter"},
      {"SuccessMessagePrefix", &SuccessMessagePrefix,
       "Marrowgate has been successfully installed.\r\n\r\nDo you wish to run "},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(*c.Value, c.Expected);
  }
}

TEST(ProfileValues, ColoursDisksAndUninstaller) {
  EXPECT_EQ(TopColour, 0x00FF0000u);     // blue
  EXPECT_EQ(BottomColour, 0x00000000u);  // black
  EXPECT_EQ(TitleColour, 0x0000FFFFu);   // yellow
  EXPECT_EQ(DiskCount, 3);
  EXPECT_STREQ(UninstallerFile, "UnInstal.Exe");
}

}  // namespace
