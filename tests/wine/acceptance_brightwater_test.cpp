// The second sample product, Brightwater, installed as its user meets it: packed through its
// product file from the same setup.exe as Marrowgate (CTest's sample_brightwater_disks), it
// shows its own German words in every window and box, its colours on the backdrop, and its own
// names in the registry and the Start menu; the uninstaller that pack added removes it. The
// words are spelt out here, in code page 1252.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/acceptance_helpers.h"
#include "driver/road.h"
#include "driver/screens_helpers.h"
#include "driver/system_helpers.h"
#include "driver/user_helpers.h"
#include "system/files.h"

namespace {

constexpr int LabelId = 0xFFFF;
constexpr char Name[] = "Brightwater";
constexpr char EntryKey[] = "Software\\microsoft\\windows\\currentversion\\uninstall\\Brightwater";
constexpr char Company[] = "Software\\Hellbach";
// Below HKEY_LOCAL_MACHINE: the product's own key of its records' sums (its maker's and its
// name's), and the sample's maker's key, which nothing of Brightwater's may use.
constexpr char SumsKey[] = "Software\\Hellbach\\Brightwater\\Install records";
constexpr char SampleCompany[] = "Software\\Halverdane";
constexpr char Group[] = "Brightwater Pegelmesser";
// The files as installed: the main program first, then [Files] in order, then the uninstaller
// that pack adds for a product that brings none.
const std::vector<std::string> Files = {"Brightwater.exe", "Liesmich.txt", "\xC4nderungen.txt",
                                        "Pegel.csv", "UnInstal.Exe"};

// The disks as a user of the floppy images gets them: read back out of the images.
std::string BrightwaterDisks() { return WinePath(HV_BRIGHTWATER_DISKS_DIR); }

struct ItemWords {
  int Id;
  const char* Text;
};

void ExpectDialog(HWND dialog, const char* caption, const std::vector<ItemWords>& items) {
  SCOPED_TRACE(caption);
  ASSERT_NE(dialog, nullptr) << "no dialog \"" << caption << "\"";
  EXPECT_EQ(WindowText(dialog), caption);
  for (const ItemWords& item : items) EXPECT_EQ(ItemText(dialog, item.Id), item.Text) << item.Id;
}

class Brightwater : public Acceptance {
 protected:
  // The prefix is shared: the sample's own installations in earlier tests keep their record
  // sums below its maker's key, which Brightwater's must not touch or make.
  void SetUp() override {
    Acceptance::SetUp();
    RegDeleteTree(HKEY_LOCAL_MACHINE, SampleCompany);
  }
  void TearDown() override {
    Acceptance::TearDown();
    RegDeleteTree(HKEY_LOCAL_MACHINE, EntryKey);
    RegDeleteTree(HKEY_CURRENT_USER, Company);
    RegDeleteTree(HKEY_LOCAL_MACHINE, Company);
  }
};

TEST_F(Brightwater, InstallsWithItsOwnWordsColoursAndNames) {
  ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  const std::string disks = BrightwaterDisks();
  ASSERT_TRUE(PathIsDir(disks + "\\disk2")) << disks << ": run through CTest, whose "
                                            << "sample_brightwater_disks packs them";
  ASSERT_TRUE(InsertDisk(disks + "\\disk1", Drive));
  const std::string log = Dir + "\\Brightwater.log";
  Setup = Launch(Drive + "\\setup.exe", "/LOG=\"" + log + "\"", Drive);
  ASSERT_NE(Setup.Handle, nullptr);

  HWND destination = Await("Zielverzeichnis");
  ExpectDialog(destination, "Zielverzeichnis",
               {{IDOK, "OK"},
                {IDCANCEL, "Abbrechen"},
                {LabelId,
                 "Bitte geben Sie das Laufwerk und das Verzeichnis ein, in das Brightwater "
                 "installiert werden soll. Um die Vorgabe zu \xFC"
                 "bernehmen, dr\xFC"
                 "cken Sie einfach die Eingabetaste."},
                {104, "C:\\PROGRAMME\\BRIGHTWATER"}});
  ASSERT_NE(destination, nullptr);
  HWND backdrop = FindWindowA("HVSetUp", nullptr);
  EXPECT_EQ(WindowText(backdrop), "Installation von Brightwater");

  // The backdrop's gradient runs from teal (#008080) down to #002010, the title is white.
  Sleep(500);
  const Screenshot shot = CaptureScreen();
  KeepScreenshot(shot, "acceptance_brightwater_backdrop");
  EXPECT_EQ(shot.At(5, 0), 0x008080u);
  EXPECT_EQ(shot.At(5, ScreenHeight - 1) & 0xF0F0F0, 0x002010u & 0xF0F0F0);
  int white = 0;
  for (int y = TitleY; y < TitleY + 60; ++y)
    for (int x = TitleX; x < TitleX + 500; ++x) white += shot.At(x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 200) << "the title in white";

  PressKey(destination, VK_ESCAPE);
  EXPECT_EQ(ReadAndAnswer(Await("Beenden: Brightwater", 10000), IDNO),
            "M\xF6"
            "chten Sie das Installationsprogramm wirklich beenden?");
  // A refusal of the entry is the product's too.
  SetItemText(destination, 104, "\\\\SERVER\\X");
  PressKey(destination, VK_RETURN);
  EXPECT_EQ(ReadAndAnswer(Await(Name, 10000), IDOK),
            "Brightwater kann nicht in einen Netzwerkpfad wie \\\\SERVER\\X installiert werden: "
            "bitte geben Sie einen Laufwerksbuchstaben, einen Doppelpunkt und einen Ordner ein, "
            "etwa C:\\Brightwater.");
  SetItemText(destination, 104, Dest);
  ASSERT_TRUE(PressUntilGone(destination, VK_RETURN));

  HWND licence = Await("Lizenzvertrag");
  ExpectDialog(licence, "Lizenzvertrag",
               {{IDOK, "Annehmen"},
                {IDCANCEL, "Beenden"},
                {102, "WICHTIG: Bitte lesen Sie den folgenden Lizenzvertrag"}});
  ASSERT_NE(licence, nullptr);
  EXPECT_EQ(ItemText(licence, 0).rfind("BITTE LESEN SIE DIESEN LIZENZVERTRAG", 0), 0u)
      << ItemText(licence, 0);
  ASSERT_TRUE(PressUntilGone(licence, VK_RETURN));

  HWND prompt = Await(Name, 120000);
  ASSERT_NE(prompt, nullptr) << "no prompt for disk 2";
  ExpectDialog(GetWindow(prompt, GW_OWNER), "Bitte warten...",
               {{IDCANCEL, "Abbrechen"}, {LabelId, "Die Brightwater-Dateien werden kopiert."}});
  EXPECT_EQ(MessageBoxText(prompt), "Bitte legen Sie Diskette 2 ein");
  ASSERT_TRUE(InsertDisk(disks + "\\disk2", Drive));
  ASSERT_TRUE(PressUntilGone(prompt, VK_RETURN));

  HWND group = Await("Programmgruppe", 300000);
  ExpectDialog(group, "Programmgruppe", {{IDOK, "OK"}, {IDCANCEL, "Abbrechen"}, {102, Group}});
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(PressUntilGone(group, VK_RETURN));

  ExpectInstalledAs(Name, "Brightwater wurde erfolgreich installiert.\r\n\r\nJetzt starten: Brightwater?",
                    "Hellbach Software GmbH", Files, Group);
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, EntryKey, "DisplayVersion"), "2.1");
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, Company));
  // The record's sum below the product's own key, nothing below the sample's maker's.
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, SumsKey, Dest),
            RegString(HKEY_LOCAL_MACHINE, EntryKey, "RecordSha256"));
  EXPECT_NE(RegString(HKEY_LOCAL_MACHINE, SumsKey, Dest), "");
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, SampleCompany));
  DWORD code = 1;

  // The log speaks the product's language too.
  std::string logText;
  ASSERT_TRUE(ReadBytes(log, &logText));
  for (const std::string& line :
       {std::string("  Setup gestartet: "), std::string("  Schritt begonnen: Zielverzeichnis\r\n"),
        std::string("  Archiv entpackt in: "), std::string("  Datei geschrieben: "),
        std::string("\\DEST\\Liesmich.txt ("),
        std::string("  Registrierungswert geschrieben: HKEY_LOCAL_MACHINE\\"),
        std::string("  Setup beendet mit Exit-Code 0\r\n")})
    EXPECT_NE(logText.find(line), std::string::npos) << line << "\n" << logText;
  EXPECT_EQ(logText.find("File written"), std::string::npos) << logText;

  // The uninstaller carries the product's record after its image: with a byte of it damaged it
  // removes nothing; as installed it removes Brightwater, by its own names.
  const std::string uninstaller = Dest + "\\UnInstal.Exe";
  std::string bytes;
  ASSERT_TRUE(ReadBytes(uninstaller, &bytes));
  // Both programs name the product and its maker in their Properties and the elevation prompt.
  const struct {
    std::string Program;
    const char* Description;
  } programs[] = {{disks + "\\disk1\\setup.exe", "Installationsprogramm von Brightwater"},
                  {uninstaller, "Deinstallationsprogramm von Brightwater"}};
  for (const auto& program : programs) {
    SCOPED_TRACE(program.Program);
    // Nor does either carry the sample's names, in any case, as text or as UTF-16.
    std::string content;
    ASSERT_TRUE(ReadBytes(program.Program, &content));
    for (char& c : content)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const std::string word : {"marrowgate", "pelworth", "halverdane"}) {
      std::string wide;
      for (char c : word) (wide += c) += '\0';
      EXPECT_EQ(content.find(word), std::string::npos) << word;
      EXPECT_EQ(content.find(wide), std::string::npos) << word;
    }
    EXPECT_EQ(VersionString(program.Program, "CompanyName"), "Hellbach Software GmbH");
    EXPECT_EQ(VersionString(program.Program, "FileDescription"), program.Description);
    EXPECT_EQ(VersionString(program.Program, "ProductName"), Name);
    EXPECT_EQ(VersionString(program.Program, "FileVersion"), "2.1");
    EXPECT_EQ(VersionString(program.Program, "ProductVersion"), "2.1");
    EXPECT_EQ(VersionString(program.Program, "LegalCopyright"), "\xA9 1998 Hellbach Software GmbH");
  }
  std::string damaged = bytes;
  damaged[damaged.size() - 20] ^= 0x40;
  ASSERT_TRUE(WriteBytes(uninstaller, damaged));
  Process run = Launch(uninstaller, "/SILENT", "C:\\");
  ASSERT_TRUE(WaitExit(run, 60000, &code));
  EXPECT_EQ(code, 1u) << "a damaged uninstaller";
  EXPECT_TRUE(FileExists(Dest + "\\Brightwater.exe"));
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, EntryKey));

  ASSERT_TRUE(WriteBytes(uninstaller, bytes));
  // Its question is the product's, and No removes nothing.
  run = Launch(uninstaller, "", "C:\\");
  const std::string question = ReadAndAnswer(WaitWindow(Name, 60000, run.Pid), IDNO);
  EXPECT_EQ(question.rfind("M\xF6" "chten Sie Brightwater mit allen seinen Dateien aus\r\n", 0), 0u)
      << question;
  ASSERT_TRUE(WaitExit(run, 60000, &code));
  EXPECT_EQ(code, 2u) << "cancelled";
  EXPECT_TRUE(FileExists(Dest + "\\Brightwater.exe"));
  ExpectUninstalledSilently(Name, Files, Group);
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, Company)) << "the sums' keys, left empty";
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, SampleCompany));
}

// A switch it does not know is refused in its words, above the list of the switches it knows.
TEST_F(Brightwater, RefusesAnUnknownSwitchInItsOwnWords) {
  ASSERT_TRUE(InsertDisk(BrightwaterDisks() + "\\disk1", Drive));
  Setup = Launch(Drive + "\\setup.exe", "/BOGUS", Drive);
  ASSERT_NE(Setup.Handle, nullptr);
  const std::string text = ReadAndAnswer(Await(Name, 60000), IDOK);
  EXPECT_EQ(text.rfind("Unbekannter Schalter: /BOGUS\r\n\r\nSetup versteht diese Schalter:\r\n\r\n"
                       "/SILENT\tkeine Fragen, Hintergrund und Fortschrittsfenster erscheinen\r\n",
                       0),
            0u)
      << text;
  DWORD code = 0;
  EXPECT_TRUE(WaitExit(Setup, 30000, &code));
  EXPECT_EQ(code, 1u) << DescribeExitCode(code);
}

}  // namespace
