// A vendor signs what it ships. The sample's disks with disk 1's setup program signed by
// osslsigncode (CTest's signed_sample_disks packs them with mksetup pack --sign) install as
// unsigned ones do: the installer finds its file list in front of the signature. Bytes added
// behind the signature make a damaged setup program, refused with its exit code (1) and words.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/sample_helpers.h"
#include "driver/user_helpers.h"
#include "media/signature_pure.h"

namespace {

constexpr int RunMs = 300000;  // an installation under Wine takes seconds; a hang shows

struct SignedCase {
  const char* Label;
  size_t Added;      // bytes added behind the signature of the drive's setup.exe
  DWORD ExitCode;
  const char* Says;  // in the log; nullptr: the product is installed
};
void PrintTo(const SignedCase& c, std::ostream* os) { *os << c.Label; }

const SignedCase SignedCases[] = {
    {"Signed", 0, 0, nullptr},
    {"BytesAddedAfterSigning", 8, 1, "is not where a signer puts it"},
};

class SignedDiskOne : public Acceptance, public ::testing::WithParamInterface<SignedCase> {};

INSTANTIATE_TEST_SUITE_P(Acceptance, SignedDiskOne, ::testing::ValuesIn(SignedCases),
                         [](const ::testing::TestParamInfo<SignedCase>& info) {
                           return std::string(info.param.Label);
                         });

TEST_P(SignedDiskOne, InstallsSilentlyAsUnsigned) {
  const SignedCase& c = GetParam();
  const PackedProduct signedSample = {SampleDir(), SampleProductFiles(),
                                      WinePath(HV_SIGNED_DISKS_DIR)};
  std::string setup;
  ASSERT_TRUE(ReadBytes(signedSample.DisksDir + "\\disk1\\setup.exe", &setup))
      << "run this test through CTest, whose signed_sample_disks makes the disks";
  uint64_t end = 0;
  ASSERT_EQ(FindDataEnd(reinterpret_cast<const uint8_t*>(setup.data()),
                        std::min(setup.size(), ProgramHeaderBytes), setup.size(), &end),
            DataEndResult::Signed)
      << "disk 1's setup program is not signed";
  for (int disk = 1; disk <= 3; ++disk)
    ASSERT_TRUE(InsertDisk(signedSample.DisksDir + "\\disk" + std::to_string(disk), Drive));
  if (c.Added != 0) {
    ASSERT_TRUE(WriteBytes(Drive + "\\setup.exe", setup + std::string(c.Added, '\0')));
  }

  const std::string log = Dir + "\\setup.log";
  Setup = Launch(Drive + "\\setup.exe", "/VERYSILENT /DIR=\"" + Dest + "\" /LOG=\"" + log + "\"",
                 Drive, false);
  ASSERT_NE(Setup.Handle, nullptr);
  DWORD code = 99;
  ASSERT_TRUE(WaitExit(Setup, RunMs, &code)) << "setup.exe did not end";
  EXPECT_EQ(code, c.ExitCode) << DescribeExitCode(code);
  if (c.Says == nullptr) {
    ExpectProductInDestination(signedSample);
  } else {
    std::string said;
    EXPECT_TRUE(ReadBytes(log, &said)) << log;
    EXPECT_NE(said.find(c.Says), std::string::npos) << said;
    ExpectNothingLeft();
  }
}

}  // namespace
