// The version resource that pack writes into the setup program and the uninstaller
// (tools/mksetup/version_resource.h): its block, and the resource section written anew around it.
#include "version_resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "little_endian.h"
#include "mksetup_run.h"
#include "setup_program.h"

namespace {

using namespace mksetup_test;

struct NumbersCase {
  const char* Text;
  uint16_t Numbers[4];
};

// Up to four dot-separated numbers are read from the start, and reading stops at the first
// character that isn't a digit. So "2.1 beta" gives 2.1, "1..2" stops after 1, and a fifth number
// is dropped. A part above 65535 turns all four into 0, and the unread parts are 0.
TEST(VersionNumbers, ReadsTheLeadingNumbers) {
  const NumbersCase cases[] = {
      {"1.0", {1, 0, 0, 0}},          {"2.1 beta", {2, 1, 0, 0}},   {"beta", {0, 0, 0, 0}},
      {"1.2.3.4.5", {1, 2, 3, 4}},    {"3.", {3, 0, 0, 0}},         {"1..2", {1, 0, 0, 0}},
      {"65535.7", {65535, 7, 0, 0}},  {"65536.7", {0, 0, 0, 0}},    {"", {0, 0, 0, 0}},
      {"10.20.30", {10, 20, 30, 0}},  {"99999999999", {0, 0, 0, 0}},
  };
  for (const NumbersCase& row : cases) {
    SCOPED_TRACE(row.Text);
    // Left uninitialised, so the comparison also shows that VersionNumbers writes all four.
    uint16_t numbers[4];
    VersionNumbers(row.Text, numbers);
    EXPECT_TRUE(std::equal(numbers, numbers + 4, row.Numbers));
  }
}

// A node of a version block: its length, its value's length, its key, where its value starts.
struct Node {
  // At is where the node starts. Length covers the node and all of its children in bytes.
  // ValueLength is the raw second header word. ValueAt is the first 4-aligned offset after the
  // key.
  size_t At = 0, Length = 0, ValueLength = 0, ValueAt = 0;
  bool Text = false;
  std::string Key;
};

// The header is three 16-bit little-endian words: total length, value length and type, where 1
// means text. The key follows as UTF-16 up to a zero unit, and only the low byte of each unit is
// kept.
Node ReadNode(const std::vector<uint8_t>& block, size_t at) {
  Node node;
  node.At = at;
  node.Length = LoadLittle(block, at, 2);
  node.ValueLength = LoadLittle(block, at + 2, 2);
  node.Text = LoadLittle(block, at + 4, 2) == 1;
  size_t c = at + 6;
  for (; LoadLittle(block, c, 2) != 0; c += 2) node.Key += static_cast<char>(block[c]);
  // For the root at 0, "VS_VERSION_INFO" takes 15 units from 6 to 36, and the zero unit ends at
  // 38. So the value starts at (36 + 2 + 3) / 4 * 4 = 40.
  node.ValueAt = (c + 2 + 3) / 4 * 4;
  return node;
}

std::string WideText(const std::vector<uint8_t>& block, size_t at, size_t chars) {
  std::string text;
  // chars counts the terminating zero unit, so one unit fewer is read; each unit's low byte
  // becomes one char.
  for (size_t i = 0; i + 1 < chars; ++i) text += static_cast<char>(LoadLittle(block, at + 2 * i, 2));
  return text;
}

// The strings of a block's string table, by key.
std::vector<std::pair<std::string, std::string>> Strings(const std::vector<uint8_t>& block) {
  std::vector<std::pair<std::string, std::string>> strings;
  const Node root = ReadNode(block, 0);
  // The root's children begin after its value, rounded up to 4, and are walked while they stay
  // inside the root's Length.
  for (size_t at = (root.ValueAt + root.ValueLength + 3) / 4 * 4; at < root.Length;) {
    const Node child = ReadNode(block, at);
    if (child.Key == "StringFileInfo") {
      const Node table = ReadNode(block, child.ValueAt);
      // Only the first string table under StringFileInfo is read; its strings run from its ValueAt
      // to its own end.
      for (size_t s = table.ValueAt; s < table.At + table.Length;) {
        const Node string = ReadNode(block, s);
        strings.push_back({string.Key, WideText(block, string.ValueAt, string.ValueLength)});
        // Each sibling starts at the next 4-byte boundary after the previous one ends.
        s = (s + string.Length + 3) / 4 * 4;
      }
    }
    at = (at + child.Length + 3) / 4 * 4;
  }
  return strings;
}

const VersionWords Words{"Hellbach Software GmbH", "Brightwater Setup", "2.1 beta", "setup.exe",
                         "Brightwater", "\xA9 1998 Hellbach"};

TEST(VersionInfoBlock, HoldsTheVersionAndEveryWord) {
  const std::vector<uint8_t> block = VersionInfoBlock(Words);
  const Node root = ReadNode(block, 0);
  EXPECT_EQ(root.Key, "VS_VERSION_INFO");
  // The root's Length equals the block's size, so nothing trails the root node.
  EXPECT_EQ(root.Length, block.size());
  ASSERT_EQ(root.ValueLength, 52u);
  // The 52-byte value is the fixed file info: the signature comes first, and the file version's
  // high and low 32-bit words sit at +8 and +12. Major and minor are packed as 0x00020001 for
  // "2.1", and " beta" leaves no trace.
  EXPECT_EQ(LoadLittle(block, root.ValueAt, 4), 0xFEEF04BDu);
  EXPECT_EQ(LoadLittle(block, root.ValueAt + 8, 4), 0x00020001u);  // file version 2.1
  EXPECT_EQ(LoadLittle(block, root.ValueAt + 12, 4), 0u);          // .0.0
  EXPECT_EQ(LoadLittle(block, root.ValueAt + 16, 4), 0x00020001u);  // product version
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"CompanyName", "Hellbach Software GmbH"}, {"FileDescription", "Brightwater Setup"},
      {"FileVersion", "2.1 beta"},               {"InternalName", "setup.exe"},
      {"LegalCopyright", "\xA9 1998 Hellbach"},  {"OriginalFilename", "setup.exe"},
      {"ProductName", "Brightwater"},            {"ProductVersion", "2.1 beta"}};
  EXPECT_EQ(Strings(block), expected);
}

// The programs of the i686 build, as pack reads them.
std::vector<uint8_t> BuiltProgram(const char* name) {
  // Bytes gives an empty vector when the build is missing, which the tests below turn into a skip.
  return Bytes(fs::path(HV_BINARY_DIR) / "../win32" / name);
}

size_t CountOf(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& what) {
  size_t count = 0;
  // The search restarts one past each match, so matches that overlap are counted too.
  for (auto at = std::search(bytes.begin(), bytes.end(), what.begin(), what.end()); at != bytes.end();
       at = std::search(at + 1, bytes.end(), what.begin(), what.end()))
    ++count;
  return count;
}

TEST(SetVersionResource, RewritesTheResourcesOfTheShippedPrograms) {
  for (const char* name : {"setup.exe", "UnInstal.Exe"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> built = BuiltProgram(name);
    if (built.empty()) GTEST_SKIP() << "no build/win32 yet (make build)";
    std::vector<uint8_t> program = built;
    const std::vector<uint8_t> tail = {'T', 'A', 'I', 'L'};
    // Four bytes are appended after the image, so the test can see that data past the image
    // survives the rewrite and stays last.
    program.insert(program.end(), tail.begin(), tail.end());
    const std::vector<uint8_t> block = VersionInfoBlock(Words);
    std::string reason;
    ASSERT_EQ(SetVersionResource(&program, block, &reason), VersionResult::Set) << reason;

    // One version resource, the new one; the icon as it was; what lay behind, still behind.
    EXPECT_EQ(CountOf(program, block), 1u);
    // The root key's opening "VS_VER" in UTF-16LE: finding it once shows the old version resource
    // is gone, not just joined by a new one.
    const std::vector<uint8_t> key = {'V', 0, 'S', 0, '_', 0, 'V', 0, 'E', 0, 'R', 0};
    EXPECT_EQ(CountOf(program, key), 1u);
    size_t iconAt = 0, iconSize = 0, builtIconAt = 0, builtIconSize = 0;
    ASSERT_TRUE(FindIconResource(program, &iconAt, &iconSize, &reason)) << reason;
    ASSERT_TRUE(FindIconResource(built, &builtIconAt, &builtIconSize, &reason)) << reason;
    ASSERT_EQ(iconSize, builtIconSize);
    // The icon may move within the rewritten section, so it is compared by its bytes, not by its
    // offset.
    EXPECT_TRUE(std::equal(built.begin() + static_cast<long>(builtIconAt),
                           built.begin() + static_cast<long>(builtIconAt + builtIconSize),
                           program.begin() + static_cast<long>(iconAt)));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), program.end() - 4));

    // Its headers name an image that the file holds, in front of what lay behind it.
    const fs::path work = FreshFolder("version_resource");
    // The appended tail is taken off before the file is written, so the disk count is read from
    // the program alone.
    program.resize(program.size() - tail.size());
    Put(work / name, program);
    int32_t disks = 0;
    int volumes = 0;
    if (std::string(name) == "setup.exe") {
      EXPECT_TRUE(ReadDiskCountOf((work / name).string(), &disks, &volumes, &reason)) << reason;
    }
    // The word at 0x3C gives the PE signature's offset. Adding 4 for the signature and 20 for the
    // file header reaches the optional header, whose CheckSum lies at +64.
    const size_t optional = LoadLittle(program, 0x3C, 4) + 24;
    EXPECT_EQ(LoadLittle(program, optional + 64, 4), 0u) << "no stale checksum";
    fs::remove_all(work);

    // Written again with the same words, the same bytes.
    std::vector<uint8_t> again = program;
    // A second pass over the result must change nothing, so the section written is fully
    // determined by the program and the block.
    ASSERT_EQ(SetVersionResource(&again, block, &reason), VersionResult::Set) << reason;
    EXPECT_EQ(again, program);
  }
}

TEST(SetVersionResource, LeavesAProgramWithoutResourcesAsItWas) {
  // NoResources is the expected result for this program, and its bytes must come back unchanged.
  const std::vector<uint8_t> standIn = SetupProgram(3);
  std::vector<uint8_t> program = standIn;
  std::string reason;
  EXPECT_EQ(SetVersionResource(&program, VersionInfoBlock(Words), &reason), VersionResult::NoResources);
  EXPECT_EQ(program, standIn);
}

TEST(SetVersionResource, RefusesADamagedDirectoryAndChangesNothing) {
  const std::vector<uint8_t> built = BuiltProgram("setup.exe");
  if (built.empty()) GTEST_SKIP() << "no build/win32 yet (make build)";
  ResourceSection resources;
  std::string reason;
  ASSERT_TRUE(FindResources(built, &resources, &reason)) << reason;
  // The offsets follow the resource directory's layout: the count of ID entries is the 16-bit word
  // at 14. The first entry starts at 16, and its data offset is at +4, so 0xFFF0 there points past
  // the section.
  struct Damage {
    const char* Label;
    size_t At;        // from the resource directory's start
    uint32_t Value;   // stored as 16 bits at At
  } damages[] = {
      {"more entries than the section holds", 14, 0xFFFF},
      {"a type that points past the section", 16 + 4, 0xFFF0},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.Label);
    std::vector<uint8_t> program = built;
    // The damage is written as 16 bits little-endian, low byte first.
    program[resources.FileAt + damage.At] = static_cast<uint8_t>(damage.Value);
    program[resources.FileAt + damage.At + 1] = static_cast<uint8_t>(damage.Value >> 8);
    const std::vector<uint8_t> before = program;
    EXPECT_EQ(SetVersionResource(&program, VersionInfoBlock(Words), &reason), VersionResult::Failed);
    // A refusal must name the damage in its reason and leave every byte as it was before.
    EXPECT_NE(reason.find("damaged"), std::string::npos) << reason;
    EXPECT_EQ(program, before);
  }
}

}  // namespace
