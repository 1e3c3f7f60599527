/*
 * Checks the disk-space arithmetic and wording done before installing: rounding byte counts up to
 * whole clusters, the peak space an install needs, whether help files share the destination drive,
 * and how sizes and the refusal message are written. Each test runs a table of rows through one
 * function, with SCOPED_TRACE naming the row, so a failing row is identified while the others
 * still run.
 */
#include "ui/space_pure.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A cluster of 0 or 1 leaves the count as it is; otherwise a partial cluster costs a whole one.
// For example, 5000000000 bytes in 32768-byte clusters is 152587.89 clusters, which rounds up to
// 152588 clusters, or 5000003584 bytes.
TEST(ClusterRounded, RoundsUpToWholeClusters) {
  const struct {
    uint64_t Bytes, Cluster, Expected;
  } cases[] = {
      {0, 4096, 0},    {1, 4096, 4096},  {4096, 4096, 4096}, {4097, 4096, 8192},
      {1000, 0, 1000}, {1000, 1, 1000},  {513, 512, 1024},   {5000000000ull, 32768, 5000003584ull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Bytes) + " in clusters of " + std::to_string(c.Cluster));
    EXPECT_EQ(ClusterRounded(c.Bytes, c.Cluster), c.Expected);
  }
}

// Builds a known InstallNeeds from its four figures, so each table row reads as one call.
InstallNeeds Needs(uint64_t archive, uint64_t unpacked, std::vector<uint64_t> files,
                   std::vector<uint64_t> help) {
  InstallNeeds needs;
  needs.Known = true;
  needs.ArchiveBytes = archive;
  needs.UnpackedBytes = unpacked;
  needs.FileBytes = files;
  needs.HelpBytes = help;
  return needs;
}

struct PeakCase {
  const char* Label;
  InstallNeeds Needs;
  uint64_t Cluster;
  bool HelpOnSameDrive;
  uint64_t Expected;
};
void PrintTo(const PeakCase& c, std::ostream* os) { *os << c.Label; }

// Traced with the figures: in the first row, decoding needs 3000 + 10000 = 13000 and extraction
// needs 10000 + 6000 = 16000, so 16000 wins. In the last row, at 512-byte clusters, extraction
// gives 512 plus two help clusters, 1536, while decoding is 1024. If help were counted with
// decoding as well, that row would need 2048.
const PeakCase PeakCases[] = {
    // A well-compressed archive: the extraction (container + files) is the peak.
    {"extraction peak", Needs(3000, 10000, {4000, 2000}, {}), 1, false, 10000 + 6000},
    // An archive that does not compress: staging file and container together are the peak.
    {"decoding peak", Needs(9000, 10000, {4000}, {}), 1, false, 9000 + 10000},
    {"each file rounded to clusters", Needs(1, 4097, {1, 1, 4096}, {}), 4096, false,
     8192 + 3 * 4096},
    {"staging file rounded too", Needs(4097, 1, {}, {}), 4096, false, 8192 + 4096},
    {"help files on the same drive", Needs(10, 100, {10}, {5000}), 1, true, 100 + 10 + 5000},
    {"help files on another drive", Needs(10, 100, {10}, {5000}), 1, false, 110},
    {"help files need a cluster each", Needs(1, 1, {}, {1, 1}), 512, true, 512 * 3},
};

TEST(PeakBytes, TakesTheLargerOfDecodingAndExtraction) {
  for (const PeakCase& c : PeakCases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(PeakBytes(c.Needs, c.Cluster, c.HelpOnSameDrive), c.Expected);
  }
}

// Only the drive letters are compared, ignoring case; an empty Windows directory or a network path
// never counts as the same drive.
TEST(HelpOnSameDrive, ComparesTheDriveLettersInAnyCase) {
  const struct {
    const char* WindowsDir;
    const char* Destination;
    bool Expected;
  } cases[] = {
      {"C:\\WINDOWS", "C:\\MG", true},
      {"c:\\windows", "C:\\MG", true},
      {"C:\\WINDOWS", "D:\\MG", false},
      {"D:\\WIN", "C:\\MG", false},
      {"", "C:\\MG", false},
      {"\\\\SERVER\\WIN", "C:\\MG", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.WindowsDir) + " " + c.Destination);
    EXPECT_EQ(HelpOnSameDrive(c.WindowsDir, c.Destination), c.Expected);
  }
}

// With Known false, the figures and the cluster size are ignored and the need is 0.
TEST(PeakBytes, UnknownNeedsNeedNothing) {
  InstallNeeds needs = Needs(1000, 1000, {1000}, {});
  needs.Known = false;
  EXPECT_EQ(PeakBytes(needs, 4096, true), 0u);
}

// Below 1048576 bytes the text is whole KB; from there it is MB with one decimal, and from
// 1073741824 it is GB. Needs round up and free space rounds down: 3565158 bytes is 3.39999 MB, so
// it reads 3.4 MB as a need and 3.3 MB as free space.
TEST(SizeWords, RoundsNeedsUpAndFreeSpaceDown) {
  const struct {
    uint64_t Bytes;
    bool RoundUp;
    const char* Expected;
  } cases[] = {
      {0, true, "0 KB"},
      {1, true, "1 KB"},
      {1, false, "0 KB"},
      {1536, true, "2 KB"},
      {1536, false, "1 KB"},
      {1048575, true, "1024 KB"},
      {1048576, true, "1.0 MB"},
      {1048577, true, "1.1 MB"},
      {1048577, false, "1.0 MB"},
      {3565158, true, "3.4 MB"},   // 3.39999... MB
      {3565158, false, "3.3 MB"},
      {1258291, false, "1.1 MB"},  // a fraction of a byte short of 1.2 MB
      {1258292, false, "1.2 MB"},
      {1073741823, false, "1023.9 MB"},  // a byte short of 1 GB stays in MB
      {1073741824, true, "1.0 GB"},
      {1073741824, false, "1.0 GB"},
      {5368709120ull, true, "5.0 GB"},
      {5368709121ull, true, "5.1 GB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Bytes) + (c.RoundUp ? " up" : " down"));
    EXPECT_EQ(SizeWords(c.Bytes, c.RoundUp), c.Expected);
  }
}

TEST(SpaceRefusalText, NamesTheDriveAndBothFigures) {
  EXPECT_EQ(SpaceRefusalText("D:", 3565158, 1258291),
            "Marrowgate needs 3.4 MB on drive D:, but only 1.1 MB is free.");
  EXPECT_EQ(SpaceRefusalText("C:", 120 * 1024 + 1, 8 * 1024),
            "Marrowgate needs 121 KB on drive C:, but only 8 KB is free.");
}

// The figures never look equal when the need is larger than the free space.
TEST(SpaceRefusalText, ANeedLargerThanTheFreeSpaceNeverLooksTheSame) {
  // Each row sets free + 1 rounded up against free rounded down. At 1048575 that gives 1.0 MB
  // against 1023 KB; at 1048576 it gives 1.1 MB against 1.0 MB.
  for (uint64_t free : {1000ull, 1048575ull, 1048576ull, 3565158ull}) {
    SCOPED_TRACE(free);
    EXPECT_NE(SizeWords(free + 1, true), SizeWords(free, false));
  }
}

}  // namespace
