// One setup.exe for any product: the values of a product record packed into disk 1's setup
// program replace the built-in product's in every window, box, registry value and shortcut of
// a run, and a damaged record stops the run before anything is written. The record is put in
// here, in front of the volume sums, as mksetup puts it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/stage_helpers.h"
#include "driver/system_helpers.h"
#include "driver/user_helpers.h"
#include "media/product_record_pure.h"
#include "media/trailer_pure.h"
#include "system/files.h"

namespace {

// Labels that have no control id of their own share this one, the 16-bit form of the Win32 static
// id -1.
constexpr int LabelId = 0xFFFF;

// The product's values, every one other than the built-in product's.
const std::map<ProductValue, std::string> Values = {
    {PvName, "Brightwater Atlas"},
    {PvGroup, "Atlas of the Fens"},
    {PvCompany, "Kestrel Works"},
    {PvPublisher, "Kestrel Works plc"},
    {PvVersion, "2.5"},
    {PvCopyright, "(c) 1998 Kestrel Works plc"},
    {PvDestination, "C:\\Program Files\\Kestrel\\Atlas"},
    {PvTitle, "Brightwater Atlas Setup"},
    {PvLicence, "Kestrel licence, line one.\r\nLine two."},
    {PvExitQuestion, "Really stop?"},
    {PvTerminated, "Stopped."},
    {PvSuccess, "All done.\r\n\r\nStart "},
    {PvDestinationPrompt, "Where shall the atlas go?"},
    {PvLicenceFooter, "Agree to use the atlas."},
    {PvCopyingLabel, "Copying the atlas."},
    {PvUnpackingLabel, "Unpacking the atlas."},
    {PvGroupPrompt, "Which group for the atlas?"},
    {PvDestinationCaption, "Atlas folder"},
    {PvLicenceCaption, "Atlas licence"},
    {PvLicenceHeading, "Read this first"},
    {PvAgreeButton, "Yes, agreed"},
    {PvExitButton, "No, leave"},
    {PvOkButton, "Onward"},
    {PvCancelButton, "Halt"},
    {PvProgressCaption, "Atlas at work"},
    {PvGroupCaption, "Atlas group"},
    {PvExitCaption, "Leave"},
    {PvDisk2Prompt, "Now the second atlas disk"},
    {PvDisk3Prompt, "Now the third atlas disk"},
    {PvBackdropCaption, "Atlas installation"},
};
// Values.at throws std::out_of_range for a key that is not in the map, so only the ProductValues
// listed above can be passed here.
const char* Value(ProductValue value) { return Values.at(value).c_str(); }

// disk 1's setup.exe with record in front of its volume sums, counted by its sum block.
bool InsertRecord(const std::string& setup, const std::vector<uint8_t>& record) {
  // The lambda adds the record's bytes to the end of Front and returns true, so the record lands
  // in front of the volume sums that come after it.
  return ChangePackedParts(setup, [&record](PackedParts* parts) {
    parts->Front.append(record.begin(), record.end());
    return true;
  });
}

std::vector<uint8_t> RecordOfValues() {
  // Zero-initialised and indexed by ProductValue, so every value not set below stays empty (null
  // bytes, length 0) in the written record.
  ProductItem items[ProductValueEnd] = {};
  for (const auto& v : Values)
    items[v.first] = ProductItem{reinterpret_cast<const uint8_t*>(v.second.data()),
                                 static_cast<uint16_t>(v.second.size())};
  // The top colour is the one item that is not text; its four bytes are given as they stand, and
  // static keeps the pointer valid like the pointers into Values' strings.
  static const uint8_t green[4] = {0, 0x80, 0, 0};
  items[PvTopColour] = ProductItem{green, 4};
  std::vector<uint8_t> record;
  // EXPECT rather than ASSERT because the function returns a value; on failure the test goes on
  // with whatever record holds.
  EXPECT_TRUE(WriteProductRecord(items, &record));
  return record;
}

// Runs the dialogs, boxes and keys of a product whose disk 1 carries RecordOfValues() or a damaged
// copy of it.
class ProductRecordRun : public Acceptance {
 protected:
  void TearDown() override {
    // The keys are named by the record's values, so they are deleted here after the base TearDown,
    // leaving a later run without them.
    Acceptance::TearDown();
    RegDeleteTree(HKEY_LOCAL_MACHINE, EntryKey());
    RegDeleteTree(HKEY_CURRENT_USER, std::string("Software\\") + Value(PvCompany));
    RegDeleteTree(HKEY_LOCAL_MACHINE, std::string("Software\\") + Value(PvCompany));  // its sums
  }
  static std::string EntryKey() {
    return std::string("Software\\microsoft\\windows\\currentversion\\uninstall\\") +
           Value(PvName);
  }
  // The disks of a small product, disk 1's setup program carrying record.
  const PackedProduct& PackWithRecord(const std::vector<uint8_t>& record) {
    const PackedProduct& packed = Pack(SmallProduct());
    // A failed insert is reported but the packed disks are still returned, so the run that follows
    // shows how setup behaves without the record.
    EXPECT_TRUE(InsertRecord(packed.DisksDir + "\\disk1\\setup.exe", record));
    return packed;
  }
};

void ExpectTexts(HWND dialog, const char* caption,
                 const std::vector<std::pair<int, ProductValue>>& items) {
  // An ASSERT in a void helper returns only from the helper, which is why each caller asserts the
  // dialog again afterwards.
  ASSERT_NE(dialog, nullptr) << "no \"" << caption << "\" dialog";
  EXPECT_EQ(WindowText(dialog), caption);
  for (const auto& item : items) EXPECT_EQ(ItemText(dialog, item.first), Value(item.second));
}

TEST_F(ProductRecordRun, EveryWindowAndEntryShowsTheRecordsProduct) {
  const PackedProduct& packed = PackWithRecord(RecordOfValues());
  StartSetup(packed);
  const std::string name = Value(PvName);

  HWND destination = Await(Value(PvDestinationCaption));
  ExpectTexts(destination, Value(PvDestinationCaption),
              {{IDOK, PvOkButton}, {IDCANCEL, PvCancelButton}, {LabelId, PvDestinationPrompt}});
  ASSERT_NE(destination, nullptr);
  // The backdrop window, found by its class, takes its caption from the record too.
  EXPECT_EQ(WindowText(FindWindowA("HVSetUp", nullptr)), Value(PvBackdropCaption));
  // The record's destination with its Program Files part replaced by the folder this installer is
  // shown, in capitals: "C:\Program Files\Kestrel\Atlas" becomes ProposedProgramFiles() +
  // "\KESTREL\ATLAS" uppercased whole.
  EXPECT_EQ(ItemText(destination, 104), Upper(ProposedProgramFiles() + "\\Kestrel\\Atlas"));
  PressKey(destination, VK_ESCAPE);
  // The exit box's caption is the exit caption, a space and the name ("Leave Brightwater Atlas");
  // No keeps the run going.
  EXPECT_EQ(ReadAndAnswer(Await(Value(PvExitCaption) + (" " + name), 10000), IDNO),
            Value(PvExitQuestion));
  SetItemText(destination, 104, Dest);
  ASSERT_TRUE(PressUntilGone(destination, VK_RETURN));

  HWND licence = Await(Value(PvLicenceCaption));
  ExpectTexts(licence, Value(PvLicenceCaption),
              {{IDOK, PvAgreeButton}, {IDCANCEL, PvExitButton}, {101, PvLicenceFooter},
               {102, PvLicenceHeading}});
  ASSERT_NE(licence, nullptr);
  EXPECT_EQ(ItemText(licence, 0), Value(PvLicence));  // the text box has no id of its own
  ASSERT_TRUE(PressUntilGone(licence, VK_RETURN));

  for (int disk = 2; disk <= 3; ++disk) {
    // Each disk prompt is captioned by the product's name.
    HWND prompt = Await(name, 120000);
    ASSERT_NE(prompt, nullptr) << "no prompt for disk " << disk;
    EXPECT_EQ(MessageBoxText(prompt), Value(disk == 2 ? PvDisk2Prompt : PvDisk3Prompt));
    // The prompt for disk 2 is owned by the progress dialog, whose texts are checked while it
    // waits.
    if (disk == 2)
      ExpectTexts(GetWindow(prompt, GW_OWNER), Value(PvProgressCaption),
                  {{IDCANCEL, PvCancelButton}, {LabelId, PvCopyingLabel}});
    ASSERT_TRUE(InsertDisk(packed.DisksDir + "\\disk" + std::to_string(disk), Drive));
    ASSERT_TRUE(PressUntilGone(prompt, VK_RETURN));
  }

  HWND group = Await(Value(PvGroupCaption), 300000);
  ExpectTexts(group, Value(PvGroupCaption),
              {{IDOK, PvOkButton}, {IDCANCEL, PvCancelButton}, {101, PvGroupPrompt}});
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(ItemText(group, 102), Value(PvGroup));
  ASSERT_TRUE(PressUntilGone(group, VK_RETURN));

  // The success box is PvSuccess, then the name and "?", e.g. "All done.\r\n\r\nStart Brightwater
  // Atlas?"; No leaves the product unstarted.
  EXPECT_EQ(ReadAndAnswer(Await(name, 60000), IDNO), std::string(Value(PvSuccess)) + name + "?");
  DWORD code = 1;
  EXPECT_TRUE(WaitExit(Setup, 30000, &code));
  EXPECT_EQ(code, 0u) << DescribeExitCode(code);

  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey(), "DisplayName"), name);
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey(), "Publisher"), Value(PvPublisher));
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey(), "DisplayVersion"), Value(PvVersion));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry)) << "the built-in product's entry";
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, std::string("Software\\") + Value(PvCompany)));
  // The Start menu shortcut is named after the record's group.
  EXPECT_TRUE(FileExists(Programs + "\\" + Value(PvGroup) + ".LNK"));
}

// The Destination dialog proposes the folder that the company's key names for the product.
TEST_F(ProductRecordRun, ProposalComesFromTheRecordsCompanyKey) {
  // Software\Kestrel Works\Brightwater Atlas in HKCU; TearDown removes it with the company's key.
  const std::string key = std::string("Software\\") + Value(PvCompany) + "\\" + Value(PvName);
  ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, key, "RegDir", "C:\\ATLAS\\HERE"));
  StartSetup(PackWithRecord(RecordOfValues()));
  HWND destination = Await(Value(PvDestinationCaption));
  ASSERT_NE(destination, nullptr);
  EXPECT_EQ(ItemText(destination, 104), "C:\\ATLAS\\HERE");
}

TEST_F(ProductRecordRun, DamagedRecordStopsTheRunBeforeAnythingIsWritten) {
  std::vector<uint8_t> record = RecordOfValues();
  // Flipping one bit keeps the record's length and place, so only its check fails.
  record[5] ^= 0x20;  // a letter of the name: the CRC no longer matches
  const PackedProduct& packed = PackWithRecord(record);
  ASSERT_TRUE(InsertDisk(packed.DisksDir + "\\disk1", Drive));
  const std::string log = Dir + "\\setup.log";
  Setup = Launch(Drive + "\\setup.exe", "/VERYSILENT /DIR=" + Dest + " /LOG=" + log, Drive);
  DWORD code = 0;
  ASSERT_TRUE(WaitExit(Setup, 60000, &code));
  // The run ends with exit code 1 rather than 0.
  EXPECT_EQ(code, 1u) << DescribeExitCode(code);
  std::string text;
  ASSERT_TRUE(ReadBytes(log, &text));
  // The message names the built-in product, since the record's values were refused.
  EXPECT_NE(text.find("The setup program is damaged and cannot install Marrowgate"),
            std::string::npos) << text;
  EXPECT_NE(text.find("product's values"), std::string::npos) << text;
  // The destination folder was never created.
  EXPECT_FALSE(PathIsDir(Dest));
}

}  // namespace
