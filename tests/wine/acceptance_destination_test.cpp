// A destination whose parent folder is missing, as most people type it: the installer creates
// every missing folder, installs into it, and a run that is given up removes the folders it
// created, deepest first, unless they now hold something or were there before.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/stage_helpers.h"
#include "driver/user_helpers.h"

namespace {

TEST_F(Acceptance, ANewFolderBelowAMissingOneInstalls) {
  const PackedProduct& product = Pack(SmallProduct());
  for (const char* disk : {"\\disk1", "\\disk2", "\\disk3"})
    ASSERT_TRUE(InsertDisk(product.DisksDir + disk, Drive));
  Dest = Dir + "\\GAMES\\MARROWGATE";
  LaunchSetup();
  PassDestinationAndLicence();
  HWND group = Await("Program Group", 300000);
  ASSERT_NE(group, nullptr) << "the installation did not reach the program group";
  ExpectProductInDestination(product);
}

struct ParentCase {
  const char* Label;
  bool ParentThere;       // the parent folder is there before the run
  bool FileIntoParent;    // while the licence shows, another file is put into the parent
  const char* Typed;      // typed after the destination: a way of writing the same folder
};
void PrintTo(const ParentCase& c, std::ostream* os) { *os << c.Label; }

const ParentCase ParentCases[] = {
    {"BothCreatedBothRemoved", false, false, ""},
    {"AParentThatWasThereStays", true, false, ""},
    {"AParentThatNowHoldsAFileStays", false, true, ""},
    {"ADotAfterTheDestinationNamesItToo", false, false, "\\."},
};

class MissingParent : public Acceptance, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(MissingParent, GivingUpInTheLicenceRemovesTheFoldersTheRunCreated) {
  const ParentCase& c = GetParam();
  const std::string parent = Dir + "\\GAMES";
  Dest = parent + "\\MARROWGATE";
  if (c.ParentThere) {
    ASSERT_TRUE(CreateDirectoryA(parent.c_str(), nullptr));
  }
  const std::string destination = Dest;
  Dest += c.Typed;
  StartSetup(Pack(SmallProduct()));
  HWND licence = PassDestination();
  Dest = destination;
  ASSERT_NE(licence, nullptr);
  EXPECT_TRUE(PathIsDir(Dest)) << "the destination was not created";
  if (c.FileIntoParent) {
    ASSERT_TRUE(WriteBytes(parent + "\\OTHER.TXT", "not the installer's"));
  }
  PressKey(licence, VK_ESCAPE);
  HWND question = Await("Exit Marrowgate", 10000);
  ASSERT_NE(question, nullptr) << "Escape did not ask to exit";
  ASSERT_TRUE(PressUntilGone(question, VK_RETURN));
  ExpectTerminated(5);  // the run had created the destination
  EXPECT_FALSE(PathIsDir(Dest)) << "the created destination is left";
  EXPECT_EQ(PathIsDir(parent), c.ParentThere || c.FileIntoParent);
  if (c.FileIntoParent) {
    EXPECT_TRUE(PathIsFile(parent + "\\OTHER.TXT"));
  }
}

INSTANTIATE_TEST_SUITE_P(Parents, MissingParent, ::testing::ValuesIn(ParentCases),
                         [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
