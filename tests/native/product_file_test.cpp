// The product file of mksetup (tools/mksetup/product_file.h): what `pack --product` refuses,
// what it packs, and `init`'s starting point, by running the built mksetup in a temporary
// folder; the built-in words against the installer's own sources.
#include "product_file.h"

#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "images.h"
#include "media/trailer_pure.h"
#include "mksetup_run.h"
#include "run/profile.h"
#include "run/texts.h"
#include "setup_program.h"
#include "setup_trailer.h"
#include "version_resource.h"

namespace {

using namespace mksetup_test;

void PutText(const fs::path& path, const std::string& text) {
  Put(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string Text(const fs::path& path) {
  const std::vector<uint8_t> bytes = Bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void Add(std::vector<uint8_t>* bytes, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A BITMAPINFOHEADER and 16 palette entries.
std::vector<uint8_t> InfoHeader(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                                uint32_t imageBytes) {
  std::vector<uint8_t> bytes;
  Add(&bytes, 40, 4);
  Add(&bytes, static_cast<uint32_t>(width), 4);
  Add(&bytes, static_cast<uint32_t>(height), 4);
  Add(&bytes, 1, 2);
  Add(&bytes, bits, 2);
  Add(&bytes, compression, 4);
  Add(&bytes, imageBytes, 4);
  for (int i = 0; i < 4; ++i) Add(&bytes, 0, 4);
  for (uint32_t c = 0; c < 16; ++c) Add(&bytes, c * 0x0F0F0F, 4);
  return bytes;
}

// A BMP file whose pixels are the bytes given (uncompressed: whole rows of 4 bits a pixel).
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                         const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> bytes = {'B', 'M'};
  const std::vector<uint8_t> header = InfoHeader(width, height, bits, compression,
                                                 static_cast<uint32_t>(pixels.size()));
  Add(&bytes, static_cast<uint32_t>(14 + header.size() + pixels.size()), 4);
  Add(&bytes, 0, 4);
  Add(&bytes, static_cast<uint32_t>(14 + header.size()), 4);
  bytes.insert(bytes.end(), header.begin(), header.end());
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

std::vector<uint8_t> Logo() { return Bmp(204, 66, 4, 0, Content(104 * 66, 21)); }

// An ICO file of images images, each side x side pixels of bits bits, with its mask.
std::vector<uint8_t> Ico(int images, int32_t side, uint16_t bits) {
  const uint32_t pixels = static_cast<uint32_t>(side * side * bits / 8 + side * 4);
  std::vector<uint8_t> image = InfoHeader(side, 2 * side, bits, 0, pixels);
  const std::vector<uint8_t> rest = Content(pixels, 22);
  image.insert(image.end(), rest.begin(), rest.end());
  std::vector<uint8_t> bytes;
  Add(&bytes, 0, 2);
  Add(&bytes, 1, 2);
  Add(&bytes, static_cast<uint32_t>(images), 2);
  for (int i = 0; i < images; ++i) {
    for (uint32_t b : {static_cast<uint32_t>(side), static_cast<uint32_t>(side), 16u, 0u}) Add(&bytes, b, 1);
    Add(&bytes, 1, 2);
    Add(&bytes, bits, 2);
    Add(&bytes, static_cast<uint32_t>(image.size()), 4);
    Add(&bytes, static_cast<uint32_t>(6 + 16 * images + image.size() * i), 4);
  }
  for (int i = 0; i < images; ++i) bytes.insert(bytes.end(), image.begin(), image.end());
  return bytes;
}

// The text of the record's value, or "(none)".
std::string ValueOf(const ProductItem* items, uint16_t value) {
  const ProductItem& item = items[value];
  return item.Bytes == nullptr ? "(none)" : std::string(item.Bytes, item.Bytes + item.Length);
}

// A folder with a stand-in setup program (Work/setup.exe) and a product's files in Work/in.
class ProductFile : public testing::Test {
 protected:
  void SetUp() override {
    Work = FreshFolder("product_file_test");
    Put(Work / "setup.exe", SetupProgram(3));
    Put(Work / "in/Main.exe", Content(30000, 2));
    Put(Work / "in/A.TXT", Content(9000, 3));
    Put(Work / "in/UnInstal.Exe", Content(5000, 4));
    PutText(Work / "in/licence.txt", "Terms\nOne paragraph.\n");
    Put(Work / "in/logo.bmp", Logo());
    Put(Work / "in/icon.ico", Ico(1, 32, 4));
  }
  void TearDown() override { fs::remove_all(Work); }

  // Packs in/product.ini with the stand-in setup program; more: further arguments.
  RunResult Pack(const std::string& more = "") {
    return RunMksetup(Work, "pack --setup setup.exe --product in/product.ini --out out " + more);
  }

  // Reads what disk1/setup.exe of the set in dir carries, its record among it.
  void ReadRecord(const std::string& dir, PackedProgram* packed) {
    const std::string setup = (Work / dir / "disk1/setup.exe").string();
    std::string reason;
    ASSERT_EQ(ReadPackedProgram(setup, packed, &reason), PackedResult::Ok) << reason;
    ASSERT_NE(packed->End.RecordBytes, 0u);
  }

  // Packs in/product.ini as Pack does, which must succeed, and reads the record it made.
  void PackAndReadRecord(PackedProgram* packed) {
    const RunResult pack = Pack();
    ASSERT_EQ(pack.Code, 0) << pack.Output;
    ReadRecord("out", packed);
  }

  void ExpectRefused(const struct Fault& fault);

  fs::path Work;
};

const std::string Files = "[Files]\nFile=A.TXT\nFile=UnInstal.Exe\n";
const std::string Main = "[Product]\nMainProgram=Main.exe\n";

// A product file that pack must refuse, writing nothing.
struct Fault {
  const char* Label;
  std::string Ini;                                     // in/product.ini
  std::string Says;  // with the file and line
  std::function<void(const fs::path& work)> Prepare = nullptr;  // may be empty
  std::string More = "";  // further arguments
};
void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.Label; }

// Packs the fault's product file, which pack must refuse with its words and write nothing.
void ProductFile::ExpectRefused(const Fault& fault) {
  fs::remove_all(Work / "out");
  PutText(Work / "in/product.ini", fault.Ini);
  if (fault.Prepare) fault.Prepare(Work);
  const RunResult pack = Pack(fault.More);
  EXPECT_NE(pack.Code, 0) << pack.Output;
  EXPECT_NE(pack.Output.find(fault.Says), std::string::npos) << pack.Output;
  EXPECT_FALSE(fs::exists(Work / "out")) << pack.Output;
}

// text (ASCII) as UTF-16 little-endian, with its byte order mark when bom.
std::string Utf16(const std::string& text, bool bom) {
  std::string wide = bom ? std::string("\xFF\xFE") : std::string();
  for (char c : text) (wide += c) += '\0';
  return wide;
}

// Makes a special file at path with mknod(1): a pipe ("p") or a device ("c 1 5": /dev/zero's).
void MakeNode(const fs::path& path, const std::string& kind) {
  ASSERT_EQ(std::system(("mknod '" + path.string() + "' " + kind).c_str()), 0) << kind;
}

TEST_F(ProductFile, EachFaultIsRefusedWithItsLineAndNothingIsWritten) {
  const std::string omega = "\xCE\xA9";
  std::string many = Main + "[Files]\n";
  for (int i = 0; i < 256; ++i) many += "File=F" + std::to_string(i) + "\n";
  // 255 files and no uninstaller: pack's own would be the 256th.
  std::string full = Main + "[Files]\n";
  for (int i = 0; i < 255; ++i) full += "File=F" + std::to_string(i) + "\n";
  // A logo that is run-length encoded but longer than the picture uncompressed (104 x 66):
  // runs of one pixel each, 2 bytes per pixel.
  std::vector<uint8_t> longRuns;
  for (int y = 0; y < 66; ++y) {
    for (int x = 0; x < 204; ++x) longRuns.insert(longRuns.end(), {1, 0x10});
    longRuns.insert(longRuns.end(), {0, 0});
  }
  longRuns.back() = 1;
  std::vector<uint8_t> twoPlanes = Logo();
  twoPlanes[14 + 12] = 2;  // biPlanes
  const Fault faults[] = {
      // The file's form.
      {"unknown section", Main + "[Extras]\n" + Files, "in/product.ini:3: unknown section [Extras]"},
      {"unknown key", Main + "Colour=#FFFFFF\n" + Files, "in/product.ini:3: unknown key Colour in [Product]"},
      {"key of another section", Main + "Title=Hello\n" + Files,
       "in/product.ini:3: unknown key Title in [Product] (it belongs in [Backdrop])"},
      {"key before any section", "Name=Hello\n" + Main + Files,
       "in/product.ini:1: Name= comes before any [Section]"},
      {"neither section nor key", Main + "Name Hello\n" + Files,
       "in/product.ini:3: \"Name Hello\" is neither [Section] nor Key=value"},
      {"key given twice", Main + "Name=One\nName=Two\n" + Files,
       "in/product.ini:4: Name is given twice (first on line 3)"},
      {"quote not closed", Main + Files + "[Texts]\nSuccess=\"Done\n",
       "in/product.ini:7: the value's closing quote is missing"},
      // Values that do not parse.
      {"colour by name", Main + "[Backdrop]\nTopColour=blue\n" + Files,
       "in/product.ini:4: TopColour=blue: a colour is written #RRGGBB"},
      {"colour of five digits", Main + "[Backdrop]\nTitleColour=#12345\n" + Files,
       "in/product.ini:4: TitleColour=#12345: a colour is written #RRGGBB"},
      {"five disks", Main + "Disks=5\n" + Files, "in/product.ini:3: Disks=5: the disk count is a number from 1 to 4"},
      {"no disk", Main + "Disks=0\n" + Files, "in/product.ini:3: Disks=0: the disk count is a number from 1 to 4"},
      // Names the installer cannot use.
      {"name with a colon", Main + "Name=Mar:gate\n" + Files, "in/product.ini:3: Name: the name holds ':'"},
      {"group with a star", Main + "Group=A*B\n" + Files, "in/product.ini:3: Group: the name holds '*'"},
      {"company with a backslash", Main + "Company=Hell\\bach\n" + Files,
       "in/product.ini:3: Company: the name holds '\\'"},
      {"main program that is no program", "[Product]\nMainProgram=A.TXT\n" + Files,
       "in/product.ini:2: MainProgram: \"A.TXT\" is no .exe"},
      {"main program of 20 characters", "[Product]\nMainProgram=ABCDEFGHIJKLMNOP.exe\n" + Files,
       "in/product.ini:2: MainProgram: the name has 20 characters"},
      {"volume not ending in .001", Main + "Volume=Data.002\n" + Files,
       "in/product.ini:3: Volume must end in \".001\""},
      {"volume in a folder", Main + "Volume=sub/Data.001\n" + Files, "in/product.ini:3: Volume: the name holds '/'"},
      {"staging named like a file", Main + "Staging=A.TXT\n" + Files,
       "in/product.ini:5: File \"A.TXT\" has the staging file's name (Staging)"},
      {"a file named like volume 2", Main + Files + "File=Pelworth.002\n",
       "in/product.ini:6: File \"Pelworth.002\" has the name of volume 2 (Volume)"},
      {"staging named like the installation's record", Main + "Staging=UnInstal.Rec\n" + Files,
       "in/product.ini:3: Staging is the name of the record the installation writes"},
      {"staging named like volume 1", Main + "Staging=Data.001\nVolume=Data.001\n" + Files,
       "in/product.ini:3: Staging and volume 1 have the same name"},
      {"a file named like the main program", Main + Files + "File=main.EXE\n",
       "in/product.ini:6: File \"main.EXE\" names the same file on Windows as the main program"},
      {"two files of one name", Main + Files + "File=a.txt\n",
       "in/product.ini:6: File \"a.txt\" names the same file on Windows as line 4's"},
      {"destination without a drive", Main + "Destination=Programs\\Hello\n" + Files,
       "in/product.ini:3: Destination \"Programs\\Hello\": "},
      // Texts too long for their places.
      {"title too long", Main + Files + "[Backdrop]\nTitle=" + std::string(33, 'T') + "\n",
       "in/product.ini:7: Title is 33 characters long; 32 at most fit in the backdrop's title"},
      {"button too long", Main + Files + "[Texts]\nAgreeButton=" + std::string(21, 'B') + "\n",
       "in/product.ini:7: AgreeButton is 21 characters long; 20 at most fit in the licence dialog's button"},
      {"name too long", Main + "Name=" + std::string(41, 'N') + "\n" + Files,
       "in/product.ini:3: Name is 41 characters long; 40 at most fit"},
      {"name that makes a built-in text too long", Main + "Name=" + std::string(40, 'N') + "\n" + Files,
       "in/product.ini:3: with this Name, the built-in Title would be 53 characters long; 32 at most "
       "fit in the backdrop's title: give Title= yourself"},
      {"licence too long", Main + "Licence=long.txt\n" + Files,
       "in/product.ini:3: Licence: in/long.txt is 60001 characters long; 60000 at most fit",
       [](const fs::path& work) {
         PutText(work / "in/long.txt", std::string(60001, 'x'));
       }},
      // Characters outside code page 1252, and others that no text shows.
      {"a text with a character outside 1252", Main + Files + "[Texts]\nExitQuestion=" + omega + "?\n",
       "in/product.ini:7: ExitQuestion holds a character (U+03A9) that Windows code page 1252 cannot hold"},
      {"a licence with a character outside 1252", Main + "Licence=licence.txt\n" + Files,
       "in/product.ini:3: Licence: in/licence.txt:3: the line holds a character (U+03A9)",
       [omega](const fs::path& work) { PutText(work / "in/licence.txt", "One\nTwo\n" + omega + "\n"); }},
      {"a name that is not UTF-8", Main + "Name=\xFF\n" + Files, "in/product.ini:3: Name is not valid UTF-8 text"},
      {"a file name outside 1252", Main + Files + "File=" + omega + ".txt\n",
       "in/product.ini:6: File=" + omega + ".txt: File holds a character (U+03A9)",
       [omega](const fs::path& work) { PutText(work / ("in/" + omega + ".txt"), "x"); }},
      {"a tab in a text", Main + Files + "[Texts]\nExitQuestion=Quit\tnow?\n",
       "in/product.ini:7: ExitQuestion holds a control character (U+0009)"},
      {"a catalog text with a character outside 1252", Main + Files + "[Texts]\nFileListDamaged=" + omega + "\n",
       "in/product.ini:7: FileListDamaged holds a character (U+03A9) that Windows code page 1252 cannot hold"},
      // The catalog's texts: only the placeholders their values fill, within their limits.
      {"%3 in a text of two values", Main + Files + "[Texts]\nEntryLabel=Eintrag %1 (%3)\n",
       "in/product.ini:7: EntryLabel holds %3, but only %1 and %2 stand for values there "
       "(names an entry of the list; %1 its number, %2 its name)"},
      {"%0", Main + Files + "[Texts]\nSignatureMisplaced=%0 ist besch\xC3\xA4" "digt\n",
       "in/product.ini:7: SignatureMisplaced holds %0, but only %1 stands for a value there"},
      {"%5 in a text of three values", Main + Files + "[Texts]\nEntryNegative=%1: %2, %3, %5\n",
       "in/product.ini:7: EntryNegative holds %5, but only %1 to %3 stand for values there"},
      {"a placeholder in a text given no value", Main + Files + "[Texts]\nListEmpty=Keine Dateien (%1)\n",
       "in/product.ini:7: ListEmpty holds %1, but no value goes into this text (a list fault: no files)"},
      {"a catalog text too long", Main + Files + "[Texts]\nEntryLabel=" + std::string(251, 'E') + "\n",
       "in/product.ini:7: EntryLabel is 251 characters long; 250 at most fit (names an entry of the list"},
      {"a message too long", Main + Files + "[Texts]\nSetupDamaged=" + std::string(1001, 'S') + "\n",
       "in/product.ini:7: SetupDamaged is 1001 characters long; 1000 at most fit (the message when "
       "the setup program is damaged"},
      // Pictures of the wrong size or depth.
      {"logo of 100 x 66", Main + "Logo=small.bmp\n" + Files,
       "in/product.ini:3: Logo=small.bmp: 100 x 66 pixels, not 204 x 66",
       [](const fs::path& work) { Put(work / "in/small.bmp", Bmp(100, 66, 4, 0, Content(52 * 66, 5))); }},
      {"logo of 8 bits", Main + "Logo=deep.bmp\n" + Files,
       "in/product.ini:3: Logo=deep.bmp: 8 bits per pixel with 0 colours, not 4 bits per pixel",
       [](const fs::path& work) { Put(work / "in/deep.bmp", Bmp(204, 66, 8, 0, Content(204 * 66, 5))); }},
      {"logo that is no BMP", Main + "Logo=licence.txt\n" + Files,
       "in/product.ini:3: Logo=licence.txt: not a BMP file"},
      {"logo whose runs pass the picture's edge", Main + "Logo=runs.bmp\n" + Files,
       "in/product.ini:3: Logo=runs.bmp: its run-length encoded pixels are damaged",
       [](const fs::path& work) { Put(work / "in/runs.bmp", Bmp(204, 66, 4, 2, {255, 0x11, 0, 1})); }},
      {"icon of 16 x 16", Main + "Icon=small.ico\n" + Files,
       "in/product.ini:3: Icon=small.ico: 16 x 16 pixels, not 32 x 32",
       [](const fs::path& work) { Put(work / "in/small.ico", Ico(1, 16, 4)); }},
      {"icon of two images", Main + "Icon=two.ico\n" + Files, "in/product.ini:3: Icon=two.ico: holds 2 images",
       [](const fs::path& work) { Put(work / "in/two.ico", Ico(2, 32, 4)); }},
      {"icon of 256 colours", Main + "Icon=deep.ico\n" + Files,
       "in/product.ini:3: Icon=deep.ico: 8 bits per pixel",
       [](const fs::path& work) { Put(work / "in/deep.ico", Ico(1, 32, 8)); }},
      // Files missing, or outside the product file's folder.
      {"missing file", Main + Files + "File=NOSUCH.TXT\n", "in/product.ini:6: File=NOSUCH.TXT: no such file"},
      {"missing licence", Main + "Licence=nosuch.txt\n" + Files,
       "in/product.ini:3: Licence=nosuch.txt: no such file"},
      {"main program left out and missing", "[Product]\n" + Files,
       "in/product.ini: MainProgram (left out)=Pelworth.Exe: no such file"},
      {"a folder named as a file", Main + Files + "File=sub\n", "in/product.ini:6: File=sub: a folder, not a file",
       [](const fs::path& work) { fs::create_directories(work / "in/sub"); }},
      {"absolute path", Main + Files + "File=/etc/hostname\n", "in/product.ini:6: File=/etc/hostname: an absolute path"},
      {"path above the folder", Main + Files + "File=../setup.exe\n",
       "in/product.ini:6: File=../setup.exe: the path leaves the product file's folder"},
      {"link out of the folder", Main + Files + "File=LINK.EXE\n",
       "in/product.ini:6: File=LINK.EXE: it leads outside the product file's folder",
       [](const fs::path& work) { fs::create_symlink("../setup.exe", work / "in/LINK.EXE"); }},
      {"no file", Main + "[Files]\n", "in/product.ini:3: no File in [Files]"},
      {"256 files", many, "in/product.ini:259: more than 255 files"},
      // What the command line may not say beside a product file, and what it may not lack.
      {"--main with --product", Main + Files, "--main cannot be given with --product", nullptr, "--main in/Main.exe"},
      {"--disks with --product", Main + Files, "--disks cannot be given with --product", nullptr, "--disks 2"},
      {"FILEs with --product", Main + Files, "FILEs cannot be given with --product", nullptr, "in/A.TXT"},
      {"icon for a setup program without one", Main + "Icon=icon.ico\n" + Files,
       "in/product.ini:3: Icon=icon.ico: the setup program carries no resources, so it has no "
       "icon, logo or version to set"},
      {"logo for a setup program without one", Main + "Logo=logo.bmp\n" + Files,
       "in/product.ini:3: Logo=logo.bmp: the setup program carries no resources"},
      // What is no regular file is refused at once: a pipe would wait for a writer forever, a
      // device give bytes without end.
      {"a pipe as a file", Main + Files + "File=PIPE.DAT\n",
       "in/product.ini:6: File=PIPE.DAT: no regular file (a pipe, a device or a socket)",
       [](const fs::path& work) { MakeNode(work / "in/PIPE.DAT", "p"); }},
      {"a pipe as the licence", Main + "Licence=pipe.txt\n" + Files,
       "in/product.ini:3: Licence=pipe.txt: no regular file",
       [](const fs::path& work) { MakeNode(work / "in/pipe.txt", "p"); }},
      {"a pipe as the logo", Main + "Logo=pipe.bmp\n" + Files, "in/product.ini:3: Logo=pipe.bmp: no regular file",
       [](const fs::path& work) { MakeNode(work / "in/pipe.bmp", "p"); }},
      {"a device as a file", Main + Files + "File=ZERO.DAT\n",
       "in/product.ini:6: File=ZERO.DAT: no regular file (a pipe, a device or a socket)",
       [](const fs::path& work) { MakeNode(work / "in/ZERO.DAT", "c 1 5"); }},
      {"a pipe as the main program", "[Product]\nMainProgram=Pipe.exe\n" + Files,
       "in/product.ini:2: MainProgram=Pipe.exe: no regular file",
       [](const fs::path& work) { MakeNode(work / "in/Pipe.exe", "p"); }},
      // The file's encoding and line ends.
      {"a product file in UTF-16", Utf16(Main + Files, true),
       "in/product.ini:1: the file is UTF-16 (it starts with UTF-16's byte order mark); save it as UTF-8"},
      {"a product file in UTF-16 without its mark", Utf16(Main + Files, false),
       "in/product.ini:1: the line holds a NUL byte: the file is UTF-16 (or no text at all); save it as UTF-8"},
      {"a NUL on the third line", Main + "Name=A" + std::string(1, '\0') + "B\n" + Files,
       "in/product.ini:3: the line holds a NUL byte"},
      {"a licence in UTF-16", Main + "Licence=wide.txt\n" + Files,
       "in/product.ini:3: Licence: in/wide.txt:1: the file is UTF-16",
       [](const fs::path& work) { PutText(work / "in/wide.txt", Utf16("Terms\n", true)); }},
      // Names the installer writes into the destination itself.
      {"staging named like the uninstaller", Main + "Staging=UnInstal.Exe\n" + Files,
       "in/product.ini:3: Staging is the uninstaller's name"},
      {"staging named like the uninstaller the product lists none of",
       Main + "Staging=uninstal.exe\n[Files]\nFile=A.TXT\n", "in/product.ini:3: Staging is the uninstaller's name"},
      {"staging named like the kept files' folder", Main + "Staging=UNINSTAL.KPT\n" + Files,
       "in/product.ini:3: Staging is the name of the folder where the installer keeps"},
      {"a file named like the kept files' folder", Main + Files + "File=UnInstal.Kpt\n",
       "in/product.ini:6: File \"UnInstal.Kpt\" has the name of the folder where the installer keeps"},
      // Short names: LONGFI~1.TXT may be LongFileName.txt's other name.
      {"a short name beside a long file name", Main + Files + "File=LongFileName.txt\nFile=LONGFI~1.TXT\n",
       "in/product.ini:7: \"LONGFI~1.TXT\" has the form of a short name, which Windows gives a long "
       "name such as \"LongFileName.txt\""},
      {"a short name before a long main program",
       "[Product]\nMainProgram=LongMainName.exe\n[Files]\nFile=longma~1.exe\nFile=UnInstal.Exe\n",
       "in/product.ini:4: \"longma~1.exe\" has the form of a short name, which Windows gives a long "
       "name such as \"LongMainName.exe\""},
      {"a short name as the staging file beside a long file", Main + "Staging=DATA~12._HV\n" + Files +
       "File=Long Name.txt\n", "in/product.ini:3: \"DATA~12._HV\" has the form of a short name"},
      // Device names: CLOCK$, and COM0 and LPT0, which Microsoft's list reserves.
      {"CLOCK$ as a file", Main + Files + "File=CLOCK$.TXT\n",
       "in/product.ini:6: File=CLOCK$.TXT: the name is that of a Windows device"},
      {"CLOCK$ as the group", Main + "Group=clock$\n" + Files, "in/product.ini:3: Group: the name is that of a Windows device"},
      {"CLOCK$ as the company", Main + "Company=CLOCK$\n" + Files,
       "in/product.ini:3: Company: the name is that of a Windows device"},
      {"COM0 as a file", Main + Files + "File=COM0.txt\n", "in/product.ini:6: File=COM0.txt: the name is that of a Windows device"},
      {"LPT0 as a file", Main + Files + "File=lpt0\n", "in/product.ini:6: File=lpt0: the name is that of a Windows device"},
      // Destinations whose folders can never be made.
      {"a device as the destination", Main + "Destination=C:\\CON\n" + Files,
       "in/product.ini:3: Destination \"C:\\CON\": the folder \"CON\" can never be made: the name is that of a Windows device"},
      {"a device on the destination's way", Main + "Destination=C:\\Games\\NUL\\x\n" + Files,
       "in/product.ini:3: Destination \"C:\\Games\\NUL\\x\": the folder \"NUL\" can never be made"},
      {"a '<' in the destination", Main + "Destination=C:\\a<b\n" + Files,
       "in/product.ini:3: Destination \"C:\\a<b\": the folder \"a<b\" can never be made: the name holds '<'"},
      // The list's room, with the uninstaller pack adds.
      {"255 files and no uninstaller", full,
       "in/product.ini:258: 255 files, and pack adds the uninstaller UnInstal.Exe as one more: the "
       "file list holds at most 255"},
      // Logos that would not fit or contradict themselves.
      {"logo run-length encoded past the picture's size", Main + "Logo=runs.bmp\n" + Files,
       "in/product.ini:3: Logo=runs.bmp: its run-length encoded pixels take 27060 bytes, more than "
       "the 6864 of the picture uncompressed",
       [longRuns](const fs::path& work) { Put(work / "in/runs.bmp", Bmp(204, 66, 4, 2, longRuns)); }},
      // Advice that works with a product file: its Disks=, not --disks.
      {"disks that overflow their images", Main + "Disks=1\n" + Files + "File=BIG.DAT\n",
       "use more disks (Disks= in in/product.ini), or no --images",
       [](const fs::path& work) {
         std::mt19937 random(7);
         std::vector<uint8_t> noise(2000000);
         for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
         Put(work / "in/BIG.DAT", noise);
       },
       "--images"},
      {"logo of two planes", Main + "Logo=planes.bmp\n" + Files,
       "in/product.ini:3: Logo=planes.bmp: 2 colour planes, not 1",
       [twoPlanes](const fs::path& work) { Put(work / "in/planes.bmp", twoPlanes); }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(testing::PrintToString(fault));
    fs::remove_all(Work / "in");
    SetUp();
    ExpectRefused(fault);
  }
}

// The edges a loose check lets slip: a text exactly at its limit fits, one over does not; a
// reserved name is reserved in every letter case; a byte that breaks UTF-8 is no character,
// and the character after it is not swallowed.
TEST_F(ProductFile, EveryLimitAndNameHoldsAtItsEdge) {
  const std::string title32 = std::string(32, 'T');
  PutText(Work / "in/product.ini", Main + Files + "[Backdrop]\nTitle=" + title32 + "\n" +
                                       "[Texts]\nAgreeButton=" + std::string(20, 'B') + "\n");
  PackedProgram packed;
  ASSERT_NO_FATAL_FAILURE(PackAndReadRecord(&packed));
  EXPECT_EQ(ValueOf(packed.End.Items, PvTitle), title32);
  EXPECT_EQ(ValueOf(packed.End.Items, PvAgreeButton), std::string(20, 'B'));
  // A name that makes the built-in title exactly as long as fits.
  const std::string name19 = std::string(19, 'N');
  fs::remove_all(Work / "out");
  PutText(Work / "in/product.ini", Main + "Name=" + name19 + "\n" + Files);
  ASSERT_NO_FATAL_FAILURE(PackAndReadRecord(&packed));
  EXPECT_EQ(ValueOf(packed.End.Items, PvTitle), name19 + " Installation");

  const Fault faults[] = {
      {"a title one over", Main + Files + "[Backdrop]\nTitle=" + title32 + "T\n",
       "in/product.ini:7: Title is 33 characters long; 32 at most fit"},
      {"the record's name in small letters", Main + Files + "File=uninstal.rec\n",
       "in/product.ini:6: File \"uninstal.rec\" has the name of the record the installation writes"},
      {"staging named like the record in small letters", Main + "Staging=uninstal.rec\n" + Files,
       "in/product.ini:3: Staging is the name of the record the installation writes"},
      {"a continuation byte missing", Main + "Name=A\xC3)B\n" + Files,
       "in/product.ini:3: Name is not valid UTF-8 text"},
      {"a sequence cut at the line's end", Main + "Name=AB\xC3\n" + Files,
       "in/product.ini:3: Name is not valid UTF-8 text"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.Label);
    ExpectRefused(fault);
  }
}

// Lines may end in CR alone, as editors of the older Macintosh save them: in the product file
// and in the licence.
TEST_F(ProductFile, LinesEndingInCarriageReturnsAloneAreRead) {
  PutText(Work / "in/product.ini",
          "[Product]\rName=Brightwater\rMainProgram=Main.exe\rLicence=licence.txt\r"
          "[Files]\rFile=A.TXT\rFile=UnInstal.Exe\r");
  PutText(Work / "in/licence.txt", "Terms\rOne paragraph.\r\r");
  PackedProgram packed;
  ASSERT_NO_FATAL_FAILURE(PackAndReadRecord(&packed));
  const ProductItem* const items = packed.End.Items;
  EXPECT_EQ(ValueOf(items, PvName), "Brightwater");
  EXPECT_EQ(ValueOf(items, PvLicence), "Terms\r\nOne paragraph.");
  EXPECT_EQ(ValueOf(items, PvFileList), "Main.exe\r\nA.TXT\r\nUnInstal.Exe");
}

// A setup program larger than an even disk leaves volume 1 no stub of a byte: it gets at least
// half an even share of the archive.
TEST_F(ProductFile, SmallArchiveOnTwoDisksGivesVolumeOneItsShare) {
  PutText(Work / "in/product.ini", "[Product]\nMainProgram=Main.exe\nDisks=2\n" + Files);
  for (const char* name : {"Main.exe", "A.TXT", "UnInstal.Exe"}) Put(Work / "in" / name, Content(300, 5));
  ASSERT_EQ(Pack().Code, 0);
  const size_t first = Bytes(Work / "out/disk1/Pelworth.001").size();
  const size_t second = Bytes(Work / "out/disk2/Pelworth.002").size();
  ASSERT_LT(first + second, Bytes(Work / "out/disk1/setup.exe").size()) << "the archive is not small";
  EXPECT_GE(first, (first + second) / 4);
  EXPECT_EQ(RunMksetup(Work, "verify out").Code, 0);
}

TEST_F(ProductFile, MissingProductFileIsRefused) {
  const RunResult pack = Pack();
  EXPECT_EQ(pack.Code, 1) << pack.Output;
  EXPECT_NE(pack.Output.find("in/product.ini: no such file"), std::string::npos) << pack.Output;
  EXPECT_FALSE(fs::exists(Work / "out"));
}

// A value of the record and what it must hold.
struct Expected {
  uint16_t Value;
  std::string Bytes;
};

TEST_F(ProductFile, PackCarriesEveryValueTheFileGives) {
  // UTF-8 in, code page 1252 in the record: U+00DC, U+00E9, U+201E, U+201C, U+00A9.
  PutText(Work / "in/product.ini",
          "\xEF\xBB\xBF; A product in every value\r\n"
          "[Product]\r\n"
          "Name=Brightwater   ; the name\r\n"
          "Group=Brightwater Werkzeuge\r\n"
          "Company=Hellbach\r\n"
          "Publisher=Hellbach Software GmbH\r\n"
          "Version=2.1\r\n"
          "Copyright=\xC2\xA9 1998 Hellbach\r\n"
          "Destination=C:\\Programme\\Brightwater\r\n"
          "MainProgram=Main.exe\r\n"
          "Volume=BRIGHT.001\r\n"
          "Staging=BRIGHT._HV\r\n"
          "Disks=2\r\n"
          "Licence=licence.txt\r\n"
          "[backdrop]\r\n"
          "title=Brightwater-Installation\r\n"
          "TopColour=#008000\r\n"
          "BottomColour=#00200a\r\n"
          "TitleColour=#FFFFFF\r\n"
          "[Texts]\r\n"
          "ExitQuestion=Wirklich beenden?\r\n"
          "Success=\"Brightwater ist installiert.\\n\\nJetzt starten: \"  ; keeps its blank\r\n"
          "AgreeButton=Annehmen\r\n"
          "LicenceFooter=Klicken Sie auf \xE2\x80\x9E" "Beenden\xE2\x80\x9C; so ist es\r\n"
          "CopyingLabel=C:\\\\Daten ; a backslash\r\n"
          "[Files]\r\n"
          "File=A.TXT\r\n"
          "File=\xC3\x9C" "bersicht.txt\r\n"
          // Its own uninstaller, so that the pack needs none beside mksetup (which only the
          // i686 build puts there): SampleProducts shows the one pack adds.
          "File=UnInstal.Exe\r\n");
  PutText(Work / "in/\xC3\x9C" "bersicht.txt", "Inhalt");
  PutText(Work / "in/licence.txt", "Lizenz f\xC3\xBCr Brightwater\n\nErster Absatz.\n\n");
  const RunResult pack = Pack();
  ASSERT_EQ(pack.Code, 0) << pack.Output;
  EXPECT_TRUE(fs::exists(Work / "out/disk2/BRIGHT.002"));
  EXPECT_FALSE(fs::exists(Work / "out/disk3"));

  PackedProgram packed;
  ReadRecord("out", &packed);
  const ProductItem* const items = packed.End.Items;
  const Expected expected[] = {
      {PvName, "Brightwater"},
      {PvGroup, "Brightwater Werkzeuge"},
      {PvCompany, "Hellbach"},
      {PvPublisher, "Hellbach Software GmbH"},
      {PvVersion, "2.1"},
      {PvCopyright, "\xA9 1998 Hellbach"},
      {PvDestination, "C:\\Programme\\Brightwater"},
      {PvMainProgram, "Main.exe"},
      {PvVolume, "BRIGHT.001"},
      {PvStaging, "BRIGHT._HV"},
      {PvLicence, "Lizenz f\xFCr Brightwater\r\n\r\nErster Absatz."},
      {PvTitle, "Brightwater-Installation"},
      {PvTopColour, std::string("\x00\x80\x00\x00", 4)},
      {PvBottomColour, std::string("\x00\x20\x0A\x00", 4)},
      {PvTitleColour, std::string("\xFF\xFF\xFF\x00", 4)},
      {PvExitQuestion, "Wirklich beenden?"},
      {PvSuccess, "Brightwater ist installiert.\r\n\r\nJetzt starten: "},
      {PvAgreeButton, "Annehmen"},
      {PvLicenceFooter, "Klicken Sie auf \x84" "Beenden\x93; so ist es"},
      {PvCopyingLabel, "C:\\Daten"},
      // Left out, but their built-in words name the product: the Name is put in.
      {PvDestinationPrompt,
       "Please enter the drive and directory folder where you would like Brightwater to be "
       "located. To accept the default drive and directory simply press ENTER."},
      {PvUnpackingLabel, "Uncompressing the Brightwater files."},
      // Left out, and not naming the product: the installer's own.
      {PvTerminated, "(none)"},
      {PvCancelButton, "(none)"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(KeyOfValue(e.Value)->Name);
    EXPECT_EQ(ValueOf(items, e.Value), e.Bytes);
  }
  // The disk count set in the copy on disk 1, the file list's names in 1252.
  const std::vector<uint8_t> setup = Bytes(Work / "out/disk1/setup.exe");
  int32_t disks = 0;
  EXPECT_EQ(FindDiskCountRecord(setup.data(), StandInImage, &disks), DiskRecordResult::Ok);
  EXPECT_EQ(disks, 2);
  EXPECT_EQ(packed.End.Trailer.Entries[1].Name, "\xDC" "bersicht.txt");

  // verify reads the set with the product's volume name and shows the values; so does list.
  for (const char* command : {"verify out", "list out/disk1/setup.exe"}) {
    SCOPED_TRACE(command);
    const RunResult shown = RunMksetup(Work, command);
    EXPECT_EQ(shown.Code, 0) << shown.Output;
    for (const char* line : {"  Name: \"Brightwater\"", "  TopColour: #008000",
                             "  Success: \"Brightwater ist installiert.\\n\\nJetzt starten: \"",
                             "  Licence: 40 characters in 3 lines",
                             "  Copyright: \"\xC2\xA9 1998 Hellbach\""})
      EXPECT_NE(shown.Output.find(line), std::string::npos) << line << "\n" << shown.Output;
  }
}

// The catalog's texts travel as given: a '%' before anything but a placeholder's digit, and a
// placeholder in a text that is not formatted (ExitQuestion), are words like any other.
TEST_F(ProductFile, PackCarriesTheCatalogsTexts) {
  PutText(Work / "in/product.ini",
          Main + Files +
              "[Texts]\n"
              "SetupDamaged=Das Setup-Programm ist besch\xC3\xA4" "digt und kann %1 nicht installieren:\\n%2\n"
              "FileListDamaged=die Liste am Ende von %1 ist ung\xC3\xBCltig: %2 (100% sicher, 50%%, %)\n"
              "EntryLabel=\"  Eintrag %2 (Nr. %1) ; \"\n"
              "ExitQuestion=Wirklich %9 beenden?\n");
  PackedProgram packed;
  ASSERT_NO_FATAL_FAILURE(PackAndReadRecord(&packed));
  const ProductItem* const items = packed.End.Items;
  const Expected expected[] = {
      {PvSetupDamaged, "Das Setup-Programm ist besch\xE4" "digt und kann %1 nicht installieren:\r\n%2"},
      {PvFileListDamaged, "die Liste am Ende von %1 ist ung\xFCltig: %2 (100% sicher, 50%%, %)"},
      {PvEntryLabel, "  Eintrag %2 (Nr. %1) ; "},
      {PvExitQuestion, "Wirklich %9 beenden?"},
      {PvNameEmpty, "(none)"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.Value);
    EXPECT_EQ(ValueOf(items, e.Value), e.Bytes);
  }
  const RunResult verify = RunMksetup(Work, "verify out");
  EXPECT_EQ(verify.Code, 0) << verify.Output;
  EXPECT_NE(verify.Output.find("  SetupDamaged: \"Das Setup-Programm ist besch\xC3\xA4"
                               "digt und kann %1 nicht installieren:\\n%2\""),
            std::string::npos)
      << verify.Output;
}

TEST_F(ProductFile, NameAloneNamesTheProductInEveryBuiltInText) {
  PutText(Work / "in/product.ini", "[Product]\nName=Brightwater\n" + Main.substr(10) + Files);
  PackedProgram packed;
  ASSERT_NO_FATAL_FAILURE(PackAndReadRecord(&packed));
  const ProductItem* const items = packed.End.Items;
  const Expected expected[] = {
      {PvName, "Brightwater"},
      {PvGroup, "Brightwater"},
      {PvDestination, "C:\\Program Files\\Brightwater"},
      {PvTitle, "Brightwater Installation"},
      {PvSuccess, "Brightwater has been successfully installed.\r\n\r\nDo you wish to run "},
      {PvLicenceFooter,
       "You must agree to the terms of the above License Agreement to install and use "
       "Brightwater. If you do not agree, click on the Exit button."},
      {PvCopyingLabel, "Installing the Brightwater files."},
      {PvUnpackingLabel, "Uncompressing the Brightwater files."},
      {PvGroupPrompt,
       "Please enter the name of the program group that you would like Brightwater to use. To "
       "accept the default, simply press ENTER."},
      {PvMainProgram, "Main.exe"},
  };
  size_t given = 0;
  for (uint16_t value = 1; value < ProductValueEnd; ++value) given += items[value].Bytes != nullptr;
  EXPECT_EQ(given, std::size(expected) + 2);  // and DestinationPrompt and the file list
  // The archive's names, for the uninstaller, which removes no file of another name.
  EXPECT_EQ(ValueOf(items, PvFileList), "Main.exe\r\nA.TXT\r\nUnInstal.Exe");
  for (const Expected& e : expected) {
    SCOPED_TRACE(KeyOfValue(e.Value)->Name);
    EXPECT_EQ(ValueOf(items, e.Value), e.Bytes);
  }
  EXPECT_NE(ValueOf(items, PvDestinationPrompt).find("like Brightwater to"), std::string::npos);
}

TEST_F(ProductFile, DamagedRecordIsRefusedByVerifyAndList) {
  PutText(Work / "in/product.ini", "[Product]\nName=Brightwater\n" + Main.substr(10) + Files);
  ASSERT_EQ(Pack().Code, 0);
  const std::vector<uint8_t> packed = Bytes(Work / "out/disk1/setup.exe");
  // The record ends where the sums of three volumes begin, before a list of two files.
  const size_t recordEnd = packed.size() - TrailerSumBytes - 5 - 2 * 28 - (16 + 8 * 3);
  struct Place {
    const char* Label;
    size_t At;
  };
  // A changed tag once made the record read as missing: the built-in product's values, with
  // this product's logo and icon.
  const Place places[] = {
      {"a letter of the body", recordEnd - 16 - 3},
      {"the record's length", recordEnd - 16},
      {"the record's tag", recordEnd - 8},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.Label);
    std::vector<uint8_t> setup = packed;
    setup[place.At] ^= 0x20;
    Put(Work / "out/disk1/setup.exe", setup);
    for (const char* command : {"verify out", "list out/disk1/setup.exe"}) {
      SCOPED_TRACE(command);
      const RunResult shown = RunMksetup(Work, command);
      EXPECT_EQ(shown.Code, 1) << shown.Output;
      EXPECT_NE(shown.Output.find("the product record before its volume sums is damaged"),
                std::string::npos)
          << shown.Output;
    }
  }
}

TEST_F(ProductFile, WithoutSetupProgramBesideMksetupPackSaysWhere) {
  PutText(Work / "in/product.ini", Main + Files);
  fs::create_directories(Work / "bin");
  fs::copy_file(MksetupPath, Work / "bin/mksetup");
  const RunResult pack =
      RunMksetup(Work, "pack --product in/product.ini --out out", "", (Work / "bin/mksetup").string());
  EXPECT_EQ(pack.Code, 1) << pack.Output;
  EXPECT_NE(pack.Output.find("no --setup given, and no setup.exe beside mksetup (" +
                             (Work / "bin/setup.exe").string()),
            std::string::npos)
      << pack.Output;
  EXPECT_FALSE(fs::exists(Work / "out"));
}

// The packed program's code and data are the build's: only its headers, its disk count's two
// fields, the built-in words it blanked (now zero bytes) and its resource section, written
// anew, differ.
void ExpectAsBuiltApartFromResources(const std::vector<uint8_t>& built,
                                     const std::vector<uint8_t>& packed) {
  ResourceSection resources;
  std::string reason;
  ASSERT_TRUE(FindResources(built, &resources, &reason)) << reason;
  ASSERT_GE(packed.size(), resources.SectionAt);
  const size_t headers = 0x400;
  size_t differ = 0;
  for (size_t i = headers; i < resources.SectionAt; ++i) differ += built[i] != packed[i] && packed[i] != 0;
  EXPECT_LE(differ, 8u);
}

// How often a word stands in bytes, in any case, as code page 1252 text or as UTF-16.
size_t Mentions(const std::vector<uint8_t>& bytes, const std::string& word) {
  std::string lower(bytes.begin(), bytes.end());
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string wide;
  for (char c : word) (wide += c) += '\0';
  size_t count = 0;
  for (const std::string& form : {word, wide})
    for (size_t at = lower.find(form); at != std::string::npos; at = lower.find(form, at + 1)) ++count;
  return count;
}

// init's folder packs as it stands, with the setup program beside mksetup, and the disks carry
// its values, its icon and its logo.
TEST_F(ProductFile, InitThenPackThenVerify) {
  const fs::path beside = fs::path(MksetupPath).parent_path();
  if (!fs::exists(beside / "setup.exe") || !fs::exists(beside / "Starter.exe"))
    GTEST_SKIP() << "no setup.exe and Starter.exe beside mksetup yet (make build puts them there)";
  const RunResult init = RunMksetup(Work, "init my");
  ASSERT_EQ(init.Code, 0) << init.Output;
  const RunResult pack = RunMksetup(Work, "pack --product my/product.ini --out disks");
  ASSERT_EQ(pack.Code, 0) << pack.Output;
  const RunResult verify = RunMksetup(Work, "verify disks");
  EXPECT_EQ(verify.Code, 0) << verify.Output;
  EXPECT_NE(verify.Output.find("  Name: \"Starter\""), std::string::npos) << verify.Output;
  EXPECT_TRUE(fs::exists(Work / "disks/disk1/Starter.001"));
  EXPECT_FALSE(fs::exists(Work / "disks/disk2"));

  // Its icon and logo among its resources, the rest of the program as built.
  const std::vector<uint8_t> built = Bytes(beside / "setup.exe");
  const std::vector<uint8_t> packed = Bytes(Work / "disks/disk1/setup.exe");
  std::vector<uint8_t> icon;
  std::string reason;
  size_t at = 0, size = 0;
  ASSERT_TRUE(IconImage(Bytes(Work / "my/icon.ico"), &icon, &reason)) << reason;
  ASSERT_TRUE(FindIconResource(packed, &at, &size, &reason)) << reason;
  ASSERT_EQ(size, icon.size());
  EXPECT_TRUE(std::equal(icon.begin(), icon.end(), packed.begin() + static_cast<long>(at)));
  std::vector<uint8_t> logo;
  ASSERT_TRUE(LogoDib(Bytes(Work / "my/logo.bmp"), &logo, &reason)) << reason;
  logo = Rle4Logo(logo);
  EXPECT_NE(std::search(packed.begin(), packed.end(), logo.begin(), logo.end()), packed.end());
  ExpectAsBuiltApartFromResources(built, packed);
  // Another product's program carries none of the sample's names.
  for (const char* word : {"marrowgate", "pelworth"}) EXPECT_EQ(Mentions(packed, word), 0u) << word;

  // A second init into the same folder changes nothing.
  const std::vector<uint8_t> before = Bytes(Work / "my/product.ini");
  const RunResult again = RunMksetup(Work, "init my");
  EXPECT_EQ(again.Code, 1) << again.Output;
  EXPECT_NE(again.Output.find("my/product.ini already exists"), std::string::npos) << again.Output;
  EXPECT_EQ(Bytes(Work / "my/product.ini"), before);
}

// Both sample products from the one setup program of the i686 build, without rebuilding it:
// Marrowgate's product file gives the built-in values, so its disk 1 carries the program as
// built; Brightwater's differs in every value, its icon and its disk count set in place.
TEST(SampleProducts, PackFromOneSetupProgram) {
  const fs::path build = fs::path(HV_BINARY_DIR) / "../win32";
  const fs::path marrowgate = build / "sample/product/marrowgate.ini";
  const fs::path brightwater = build / "sample/brightwater/brightwater.ini";
  if (!fs::exists(build / "setup.exe") || !fs::exists(marrowgate) || !fs::exists(brightwater))
    GTEST_SKIP() << "no build/win32 with its sample products yet (make build)";
  const fs::path work = FreshFolder("sample_products");
  const std::vector<uint8_t> built = Bytes(build / "setup.exe");
  size_t iconAt = 0, iconSize = 0;
  std::string reason;
  ASSERT_TRUE(FindIconResource(built, &iconAt, &iconSize, &reason)) << reason;
  for (const fs::path& product : {marrowgate, brightwater}) {
    const std::string name = product.stem().string();
    SCOPED_TRACE(name);
    const RunResult pack = RunMksetup(work, "pack --setup '" + (build / "setup.exe").string() +
                                                "' --product '" + product.string() + "' --out " + name);
    ASSERT_EQ(pack.Code, 0) << pack.Output;
    const RunResult verify = RunMksetup(work, "verify " + name);
    EXPECT_EQ(verify.Code, 0) << verify.Output;

    const std::string setup = (work / name / "disk1/setup.exe").string();
    const std::vector<uint8_t> packed = Bytes(setup);
    PackedProgram read;
    ASSERT_EQ(ReadPackedProgram(setup, &read, &reason), PackedResult::Ok) << reason;
    const SetupTrailer& trailer = read.End.Trailer;
    const ProductItem* const items = read.End.Items;
    int32_t disks = 0;
    ASSERT_EQ(FindDiskCountRecord(packed.data(), built.size(), &disks), DiskRecordResult::Ok);
    size_t packedIconAt = 0, packedIconSize = 0;
    ASSERT_TRUE(FindIconResource(packed, &packedIconAt, &packedIconSize, &reason)) << reason;
    const bool sameIcon = iconSize == packedIconSize &&
                          std::equal(built.begin() + static_cast<long>(iconAt),
                                     built.begin() + static_cast<long>(iconAt + iconSize),
                                     packed.begin() + static_cast<long>(packedIconAt));
    ExpectAsBuiltApartFromResources(built, packed);
    // The installed uninstaller carries the product's version resource and the product record
    // after its image, so that it reads the product's names, words and file list: the one pack
    // adds (Brightwater brings none, it goes last) and the one a product lists (Marrowgate's)
    // alike.
    std::vector<uint8_t> uninstaller = Bytes(build / "sample/product/UnInstal.Exe");
    const VersionWords words =
        name == "marrowgate"
            ? VersionWords{"Halverdane Software Ltd.", "Marrowgate uninstaller", "1.0",
                           "UnInstal.Exe", "Marrowgate", "(c) 1997 Halverdane Software Ltd."}
            : VersionWords{"Hellbach Software GmbH", "Deinstallationsprogramm von Brightwater",
                           "2.1", "UnInstal.Exe", "Brightwater", "\xA9 1998 Hellbach Software GmbH"};
    ASSERT_EQ(SetVersionResource(&uninstaller, VersionInfoBlock(words), &reason), VersionResult::Set)
        << reason;
    size_t listed = 0;
    while (listed < trailer.Entries.size() && trailer.Entries[listed].Name != "UnInstal.Exe")
      ++listed;
    ASSERT_LT(listed, trailer.Entries.size());
    EXPECT_EQ(listed + 1 == trailer.Entries.size(), name == "brightwater");
    EXPECT_EQ(static_cast<uintmax_t>(trailer.Entries[listed].Size),
              uninstaller.size() + read.End.RecordBytes);
    if (name == "marrowgate") {
      EXPECT_TRUE(sameIcon);
      for (size_t k = 0; k < ProductKeyCount; ++k) {
        const ProductKey& key = ProductKeys[k];
        if (key.Value == 0 || items[key.Value].Bytes == nullptr || IsColourValue(key.Value)) continue;
        EXPECT_EQ(ValueOf(items, key.Value), BuiltInValue(key)) << key.Name;
      }
      EXPECT_EQ(disks, DiskCount);
    } else {
      EXPECT_FALSE(sameIcon);
      for (const char* word : {"marrowgate", "pelworth"}) EXPECT_EQ(Mentions(packed, word), 0u) << word;
      EXPECT_EQ(disks, 2);
      // Its logo, run-length encoded, where the built-in one lies.
      std::vector<uint8_t> logo;
      ASSERT_TRUE(LogoDib(Bytes(product.parent_path() / "logo.bmp"), &logo, &reason)) << reason;
      logo = Rle4Logo(logo);
      EXPECT_NE(std::search(packed.begin(), packed.end(), logo.begin(), logo.end()), packed.end());
      EXPECT_TRUE(fs::exists(work / name / "disk2/BRIGHT.002"));
      EXPECT_FALSE(fs::exists(work / name / "disk3"));
      // Every value given, each other than the built-in one (OK is OK in German too), up to
      // the catalog's texts.
      for (size_t k = 0; k < ProductKeyCount; ++k) {
        const ProductKey& key = ProductKeys[k];
        if (key.Value == 0 || key.Value == PvOkButton || key.Value >= FirstCatalogText) continue;
        EXPECT_NE(ValueOf(items, key.Value), "(none)") << key.Name;
        EXPECT_NE(ValueOf(items, key.Value), BuiltInValue(key)) << key.Name;
      }
    }
  }
  fs::remove_all(work);
}

// The pixels of a BI_RLE4 stream, rows of 4 bits a pixel bottom up, as a BI_RGB DIB holds
// them; empty when the stream breaks a rule (it overruns a row, or ends without its mark).
std::vector<uint8_t> DecodeRle4(const uint8_t* bits, size_t size, int width, int height) {
  const size_t stride = (static_cast<size_t>(width) * 4 + 31) / 32 * 4;
  std::vector<uint8_t> rows(stride * static_cast<size_t>(height), 0);
  int x = 0, y = 0;
  auto put = [&](uint8_t pixel) {
    if (x >= width || y >= height) return false;
    uint8_t& byte = rows[stride * static_cast<size_t>(y) + static_cast<size_t>(x / 2)];
    byte = x % 2 == 0 ? static_cast<uint8_t>((byte & 0x0F) | pixel << 4) : static_cast<uint8_t>((byte & 0xF0) | pixel);
    ++x;
    return true;
  };
  for (size_t at = 0; at + 2 <= size;) {
    const uint8_t count = bits[at], code = bits[at + 1];
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i)
        if (!put(i % 2 == 0 ? code >> 4 : code & 15)) return {};
    } else if (code == 0) {
      x = 0;
      ++y;
    } else if (code == 1) {
      return rows;
    } else if (code >= 3) {
      for (int i = 0; i < code; ++i)
        if (at + i / 2 >= size || !put(i % 2 == 0 ? bits[at + i / 2] >> 4 : bits[at + i / 2] & 15)) return {};
      const size_t bytes = (code + 1u) / 2;
      at += bytes + (bytes & 1);
    } else {
      return {};
    }
  }
  return {};
}

// The logo that pack puts in place: the shortest RLE4 of the picture, which gives back exactly
// its pixels, for flat areas, fine detail and noise alike.
TEST(Rle4Logo, GivesBackEveryPixel) {
  const size_t stride = 104;
  std::vector<uint8_t> flat(stride * 66, 0x33), stripes(stride * 66), noise = Content(stride * 66, 7);
  for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = static_cast<uint8_t>(i % 7 < 3 ? 0x12 : 0x55);
  for (std::vector<uint8_t>* pixels : {&flat, &stripes, &noise}) {
    for (size_t y = 0; y < 66; ++y) (*pixels)[y * stride + 102] = (*pixels)[y * stride + 103] = 0;  // row padding
    const std::vector<uint8_t> bmp = Bmp(204, 66, 4, 0, *pixels);
    std::vector<uint8_t> dib;
    std::string reason;
    ASSERT_TRUE(LogoDib(bmp, &dib, &reason)) << reason;
    const std::vector<uint8_t> encoded = Rle4Logo(dib);
    ASSERT_GT(encoded.size(), 104u);
    EXPECT_EQ(encoded[16], 2);  // BI_RLE4
    EXPECT_EQ(encoded[20] | encoded[21] << 8, static_cast<int>(encoded.size() - 104));
    EXPECT_EQ(DecodeRle4(encoded.data() + 104, encoded.size() - 104, 204, 66), *pixels);
  }
  std::vector<uint8_t> dib;
  std::string reason;
  ASSERT_TRUE(LogoDib(Bmp(204, 66, 4, 0, flat), &dib, &reason));
  EXPECT_LT(Rle4Logo(dib).size(), 104u + 66 * 8) << "a flat picture takes a few bytes a row";
}

// A logo too detailed for the built-in one's place is refused before anything is written.
// A logo with no runs to speak of (noise) is longer run-length encoded than as it is: it goes
// into the setup program's logo as it is, which has room for every logo of its size and depth.
TEST(Rle4Logo, LogoWithoutRunsGoesInAsItIs) {
  const fs::path build = fs::path(HV_BINARY_DIR) / "../win32";
  if (!fs::exists(build / "setup.exe")) GTEST_SKIP() << "no build/win32 yet (make build)";
  const fs::path work = FreshFolder("logo_without_runs");
  Put(work / "Main.exe", Content(3000, 2));
  const std::vector<uint8_t> pixels = Content(104 * 66, 9);
  Put(work / "noise.bmp", Bmp(204, 66, 4, 0, pixels));
  Put(work / "A.TXT", Content(100, 3));
  PutText(work / "product.ini", "[Product]\nName=Noise\nMainProgram=Main.exe\nLogo=noise.bmp\n"
                                        "[Files]\nFile=A.TXT\n");
  const RunResult pack = RunMksetup(work, "pack --setup '" + (build / "setup.exe").string() +
                                              "' --product product.ini --out out");
  ASSERT_EQ(pack.Code, 0) << pack.Output;
  const std::vector<uint8_t> packed = Bytes(work / "out/disk1/setup.exe");
  EXPECT_NE(std::search(packed.begin(), packed.end(), pixels.begin(), pixels.end()), packed.end());
  fs::remove_all(work);
}

// The built-in words that mksetup puts the product's name into, and shows init's users, are the
// installer's own: each stands in its resources or its sources as a string.
TEST(ProductKeys, BuiltInWordsAreTheInstallersOwn) {
  std::string sources = Text(HV_SOURCE_DIR "/src/resources/setup.rc");
  for (const char* folder : {"/src/ui", "/src/system", "/src/media", "/src/setup"})
    for (const auto& file : fs::directory_iterator(std::string(HV_SOURCE_DIR) + folder))
      if (file.path().extension() == ".cpp") sources += Text(file.path());
  for (size_t k = 0; k < ProductKeyCount; ++k) {
    const ProductKey& key = ProductKeys[k];
    // A catalog text's words are the catalog's (run/*.def), which the installer's table is
    // made from too.
    // The version resources' words are the builder's: the installer never shows them.
    if (key.Profile != nullptr || key.Words == nullptr || key.Kind == KeyKind::Licence ||
        key.Kind == KeyKind::Logo || key.Kind == KeyKind::Icon || key.Kind == KeyKind::File ||
        key.Value >= FirstCatalogText || key.Value == 0)
      continue;
    SCOPED_TRACE(key.Name);
    const bool quoted = sources.find(std::string("\"") + key.Words + "\"") != std::string::npos ||
                        sources.find(std::string("\\") + key.Words + "\"") != std::string::npos;
    EXPECT_TRUE(quoted) << key.Words;
  }
}

// Every text of the catalogs is a [Texts] key of its name, limit, place and built-in words; the
// built-in words fit their limit and use only placeholders that their place says the values of.
TEST(ProductKeys, EveryCatalogTextIsAKey) {
  const struct {
    uint16_t Value;
    const char* Name;
    size_t Limit;
    const char* Place;
    const char* Words;
  } catalog[] = {
#define HV_TEXT(name, limit, place, words) {Pv##name, #name, limit, place, words},
#include "run/setup_texts.def"
#include "run/uninstaller_texts.def"
#undef HV_TEXT
  };
  ASSERT_EQ(std::size(catalog), static_cast<size_t>(ProductValueEnd - FirstCatalogText));
  for (const auto& text : catalog) {
    SCOPED_TRACE(text.Name);
    const ProductKey* key = KeyOfValue(text.Value);
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key->Section, "Texts");
    EXPECT_STREQ(key->Name, text.Name);
    EXPECT_EQ(key->Kind, KeyKind::Message);
    EXPECT_EQ(key->Limit, text.Limit);
    EXPECT_STREQ(key->Place, text.Place);
    EXPECT_EQ(key->Profile, nullptr);
    EXPECT_STREQ(key->Words, text.Words);
    EXPECT_EQ(BuiltInValue(*key), text.Words);
    EXPECT_LE(std::strlen(text.Words), text.Limit);
    for (int n = 1; n <= PlaceholderCount(text.Words); ++n)
      EXPECT_NE(std::string(text.Place).find("%" + std::to_string(n)), std::string::npos)
          << "the place does not say what %" << n << " stands for";
    for (const char* at = std::strchr(text.Words, '%'); at != nullptr; at = std::strchr(at + 1, '%'))
      EXPECT_FALSE(at[1] == '0' || (at[1] >= '5' && at[1] <= '9')) << "a placeholder no value fills: " << at;
  }
  // A product file names a key by its name alone, in any letter case.
  for (size_t i = 0; i < ProductKeyCount; ++i)
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(strcasecmp(ProductKeys[i].Name, ProductKeys[j].Name), 0) << ProductKeys[i].Name;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// `mksetup texts` prints a [Texts] section that sets every text to its built-in words, each
// under a comment saying where it shows and how long it may be: packed as it stands, the record
// holds exactly the built-in words. init's product file holds the same lines, commented out,
// for a translator to start from.
TEST_F(ProductFile, TextsListsEveryTextAndInitShowsThem) {
  const RunResult texts = RunMksetup(Work, "texts");
  ASSERT_EQ(texts.Code, 0) << texts.Output;
  const std::vector<std::string> lines = Lines(texts.Output);
  std::vector<std::pair<const ProductKey*, size_t>> shown;  // a key and the line that sets it
  for (size_t k = 0; k < ProductKeyCount; ++k) {
    const ProductKey& key = ProductKeys[k];
    if (std::strcmp(key.Section, "Texts") != 0) continue;
    SCOPED_TRACE(key.Name);
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.rfind(std::string(key.Name) + "=", 0) == 0;
    });
    ASSERT_NE(at, lines.end()) << texts.Output;
    ASSERT_NE(at, lines.begin());
    EXPECT_EQ(*(at - 1), "; " + std::string(key.Place) + " (at most " + std::to_string(key.Limit) +
                             " characters)");
    shown.push_back({&key, static_cast<size_t>(at - lines.begin())});
  }
  ASSERT_GT(shown.size(), 25u);

  PutText(Work / "in/product.ini", Main + Files + texts.Output);
  PackedProgram packed;
  ASSERT_NO_FATAL_FAILURE(PackAndReadRecord(&packed));
  const ProductItem* const items = packed.End.Items;
  for (const auto& key : shown) {
    SCOPED_TRACE(key.first->Name);
    EXPECT_EQ(ValueOf(items, key.first->Value), BuiltInValue(*key.first));
  }

  // init, from a copy of mksetup with a starter program beside it.
  fs::create_directories(Work / "bin");
  fs::copy_file(MksetupPath, Work / "bin/mksetup");
  Put(Work / "bin/Starter.exe", Content(2000, 6));
  const RunResult init = RunMksetup(Work, "init my", "", (Work / "bin/mksetup").string());
  ASSERT_EQ(init.Code, 0) << init.Output;
  const std::string ini = Text(Work / "my/product.ini");
  for (const auto& key : shown) {
    SCOPED_TRACE(key.first->Name);
    const std::string commented = "\n" + lines[key.second - 1] + "\n;" + lines[key.second] + "\n";
    EXPECT_NE(ini.find(commented), std::string::npos) << ini;
  }
}

// The README's list of texts is what `mksetup texts --markdown` prints, to its last line, so
// that it can never fall behind the catalogs.
const char RegenerateReadmeTexts[] =
    "sed -i '/^## Every text a product file can set/,$ {/^|/d}' README.md && "
    "build/native/tools/mksetup/mksetup texts --markdown >> README.md";

TEST(TextsCommand, ReadmeHoldsTheTableItPrints) {
  const fs::path work = FreshFolder("texts_readme");
  const RunResult table = RunMksetup(work, "texts --markdown");
  fs::remove_all(work);
  ASSERT_EQ(table.Code, 0) << table.Output;
  EXPECT_EQ(table.Output.rfind("| Key | At most | ", 0), 0u) << table.Output;
  for (size_t k = 0; k < ProductKeyCount; ++k) {
    const ProductKey& key = ProductKeys[k];
    if (std::strcmp(key.Section, "Texts") != 0) continue;
    EXPECT_NE(table.Output.find("\n| `" + std::string(key.Name) + "` | " + std::to_string(key.Limit) + " | "),
              std::string::npos)
        << key.Name << "\n" << table.Output;
  }
  const std::string readme = Text(HV_SOURCE_DIR "/README.md");
  const size_t heading = readme.find("\n## Every text a product file can set\n");
  ASSERT_NE(heading, std::string::npos) << "README.md has no section \"Every text a product file can set\"";
  const size_t start = readme.find("\n|", heading);
  const std::string held = start == std::string::npos ? "" : readme.substr(start + 1);
  EXPECT_EQ(held, table.Output)
      << "README.md's list of texts is not what `mksetup texts --markdown` prints; make it anew "
         "(from the checkout, after make build) with\n  "
      << RegenerateReadmeTexts;
}

}  // namespace
