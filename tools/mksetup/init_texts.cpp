// init: a folder to start a product from, which `mksetup pack --product DIR/product.ini` packs
// as it stands: a product file that shows every key with its built-in value, a licence, a logo,
// an icon, a starter main program and one more file. texts: every text a product file can set.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "command_line.h"
#include "commands.h"
#include "file_io.h"
#include "product_file.h"
#include "setup_program.h"
#include "terminal.h"

namespace fs = std::filesystem;

namespace {

const char InitHelp[] =
    "usage: mksetup init DIR\n"
    "Writes DIR/product.ini, a product file that shows every key with the value the installer\n"
    "takes when it is left out, and what it names: licence.txt, logo.bmp (204 x 66, 16\n"
    "colours), icon.ico (32 x 32, 16 colours), Starter.exe (a program that says where it was\n"
    "installed, from beside mksetup) and readme.txt. Then\n"
    "    mksetup pack --product DIR/product.ini --out DISKS\n"
    "makes a disk set of it. Replace the files and the values with your product's. DIR is\n"
    "made when missing; a file of these names already in DIR is left alone and nothing is\n"
    "written.\n";

const char StarterProgram[] = "Starter.exe";

// The starter product's own values; every other key is shown empty.
const std::pair<const char*, const char*> StarterValues[] = {
    {"Name", "Starter"},         {"Company", "Starter Software"},
    {"Publisher", "Starter Software Ltd."}, {"Version", "1.0"},
    {"Copyright", "(c) Starter Software Ltd."}, {"MainProgram", StarterProgram},
    {"Volume", "Starter.001"},   {"Staging", "Starter._HV"},
    {"Disks", "1"},              {"Licence", "licence.txt"},
    {"Logo", "logo.bmp"},        {"Icon", "icon.ico"},
    {"File", "readme.txt"},
};

const char ProductFileHead[] =
    "; The product file: what `mksetup pack --product product.ini --out DISKS` makes a disk set\n"
    "; of. Each key is shown with what it sets and, in brackets, the value the installer takes\n"
    "; when the key is left empty or left out. Where that value names the product, the Name\n"
    "; takes Marrowgate's place.\n"
    ";\n"
    "; The file is UTF-8; names and texts are stored in Windows code page 1252, so a character\n"
    "; that 1252 lacks is refused. A ';' after a blank starts a comment; a value in double\n"
    "; quotes keeps its blanks. In [Texts], \\n is a line break and \\\\ a backslash. Paths are\n"
    "; relative to this file's folder and stay inside it.\n"
    ";\n"
    "; [Texts] shows every text a user reads, commented out with the installer's own words: take\n"
    "; the ';' away to give yours. %1 to %4 stand for the values put in where a text shows (its\n"
    "; comment says which). Words given are taken as written: where the installer's words\n"
    "; name Marrowgate, write your product's. `mksetup texts` lists them all.\n";

const char LicenceText[] =
    "LICENCE AGREEMENT FOR STARTER\n"
    "\n"
    "Replace this text with your product's licence agreement. Write each paragraph as one line: "
    "the licence dialog wraps it to its width. The file is UTF-8; it is stored in Windows code "
    "page 1252.\n"
    "\n"
    "By choosing \"I Agree\" the user accepts these terms and the installation goes on; "
    "\"Exit\" ends it.\n";

const char ReadmeText[] =
    "This file stands for the files of your product. List each of them in [Files] of\r\n"
    "product.ini, one File= line each, in the order the archive holds them.\r\n";

// The 16 colours of a 4-bit picture: the standard palette of 16-colour Windows.
const uint8_t Palette[16][3] = {  // red, green, blue
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
constexpr uint8_t Black = 0, Navy = 4, Silver = 7, Grey = 8, Blue = 12, White = 15;

using Picture = std::vector<std::vector<uint8_t>>;  // rows top first, one palette index a pixel

void Frame(Picture* picture, int left, int top, int right, int bottom, uint8_t light, uint8_t dark) {
  for (int x = left; x <= right; ++x) {
    (*picture)[top][x] = light;
    (*picture)[bottom][x] = dark;
  }
  for (int y = top; y <= bottom; ++y) {
    (*picture)[y][left] = light;
    (*picture)[y][right] = dark;
  }
}

void Put(std::vector<uint8_t>* bytes, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// BITMAPINFOHEADER (headerHeight rows: an icon's counts its mask), the palette, then the
// pixels bottom row first, 4 bits each, rows padded to 4 bytes; then extra bytes.
std::vector<uint8_t> Dib(const Picture& picture, int headerHeight, size_t extra) {
  const int width = static_cast<int>(picture[0].size()), height = static_cast<int>(picture.size());
  const size_t stride = (static_cast<size_t>(width) * 4 + 31) / 32 * 4;
  std::vector<uint8_t> bytes;
  Put(&bytes, 40, 4);
  Put(&bytes, static_cast<uint32_t>(width), 4);
  Put(&bytes, static_cast<uint32_t>(headerHeight), 4);
  Put(&bytes, 1, 2);
  Put(&bytes, 4, 2);
  Put(&bytes, 0, 4);  // BI_RGB
  Put(&bytes, static_cast<uint32_t>(stride * height + extra), 4);
  for (int i = 0; i < 4; ++i) Put(&bytes, i == 2 ? 16 : 0, 4);  // resolution, colours used, important
  for (const uint8_t* colour : Palette) {
    for (int c = 2; c >= 0; --c) bytes.push_back(colour[c]);
    bytes.push_back(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    for (size_t x = 0; x < stride * 2; x += 2) {
      const auto at = [&](size_t column) { return column < picture[y].size() ? picture[y][column] : 0; };
      bytes.push_back(static_cast<uint8_t>(at(x) << 4 | at(x + 1)));
    }
  }
  bytes.insert(bytes.end(), extra, 0);
  return bytes;
}

// A plain bevelled plate in the logo's size, for the vendor to paint over.
std::vector<uint8_t> StarterLogo() {
  Picture picture(66, std::vector<uint8_t>(204, Silver));
  Frame(&picture, 3, 3, 200, 62, White, Grey);
  Frame(&picture, 4, 4, 199, 61, White, Black);
  Frame(&picture, 8, 8, 195, 57, Grey, White);
  const std::vector<uint8_t> dib = Dib(picture, 66, 0);
  std::vector<uint8_t> bmp = {'B', 'M'};
  Put(&bmp, static_cast<uint32_t>(14 + dib.size()), 4);
  Put(&bmp, 0, 4);
  Put(&bmp, 14 + 40 + 64, 4);
  bmp.insert(bmp.end(), dib.begin(), dib.end());
  return bmp;
}

// A raised tile with a blue square, one 32 x 32 image of 16 colours, every pixel opaque.
std::vector<uint8_t> StarterIcon() {
  Picture picture(32, std::vector<uint8_t>(32, Silver));
  Frame(&picture, 0, 0, 31, 31, White, Black);
  Frame(&picture, 1, 1, 30, 30, White, Grey);
  for (int y = 9; y < 23; ++y)
    for (int x = 9; x < 23; ++x) picture[y][x] = x == 22 || y == 22 ? Navy : Blue;
  const std::vector<uint8_t> image = Dib(picture, 64, 32 * 4);  // the AND mask: all zero
  std::vector<uint8_t> ico;
  Put(&ico, 0, 2);
  Put(&ico, 1, 2);  // an icon
  Put(&ico, 1, 2);  // one image
  for (uint8_t b : {32, 32, 16, 0}) ico.push_back(b);
  Put(&ico, 1, 2);
  Put(&ico, 4, 2);
  Put(&ico, static_cast<uint32_t>(image.size()), 4);
  Put(&ico, 6 + 16, 4);
  ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

bool IsText(const ProductKey& key) { return std::strcmp(key.Section, "Texts") == 0; }

// A [Texts] key as a product file gives it its built-in words, under a comment that says where
// it shows and how long it may be there; before: "" or ";" to comment the key out.
std::string TextKeyLines(const ProductKey& key, const char* before) {
  return std::string("; ") + key.Place + " (at most " + std::to_string(key.Limit) + " characters)\n" +
         before + key.Name + "=" + WrittenValue(key, BuiltInValue(key)) + "\n";
}

std::string ProductFileText() {
  std::string text = ProductFileHead;
  const char* section = "";
  for (size_t k = 0; k < ProductKeyCount; ++k) {
    const ProductKey& key = ProductKeys[k];
    if (std::strcmp(section, key.Section) != 0) {
      section = key.Section;
      text += std::string("\n[") + section + "]\n";
    }
    if (IsText(key)) {
      text += TextKeyLines(key, ";");
      continue;
    }
    const std::string builtIn = WrittenValue(key, BuiltInValue(key));
    text += std::string("; ") + key.Place + (builtIn.empty() ? "" : " [" + builtIn + "]") + "\n";
    const char* value = "";
    for (const auto& starter : StarterValues)
      if (std::strcmp(starter.first, key.Name) == 0) value = starter.second;
    text += std::string(key.Name) + "=" + value + "\n";
  }
  return text;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

const char TextsHelp[] =
    "usage: mksetup texts [--markdown]\n"
    "Prints every text a product file can set in [Texts]: its key, where it shows and what its\n"
    "values %1 to %4 stand for, the most characters it may have there, and the installer's own\n"
    "words. Printed as a [Texts] section that gives every text those words (a translator's\n"
    "start), or with --markdown as the table at the end of README.md.\n";

const char TextsHead[] =
    "; Every text a product file can set, with the installer's own words. A key left out keeps\n"
    "; them (where they name Marrowgate, the product's Name takes its place); words given are\n"
    "; taken as written. %1 to %4 stand for the values put in where a text shows, as its comment\n"
    "; says; \\n is a line break and \\\\ a backslash.\n";

// Markdown's special characters in text escaped, so that it reads as written in a table cell.
std::string MarkdownText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::strchr("\\`*_<>[]|", c) != nullptr) out += '\\';
    out += c;
  }
  return out;
}

// text as Markdown code, which shows it as written; a '|' escaped, as a table cell needs.
std::string MarkdownCode(const std::string& text) {
  std::string inner;
  for (char c : text) inner += c == '|' ? std::string("\\|") : std::string(1, c);
  const bool ticks = inner.find('`') != std::string::npos;
  return ticks ? "`` " + inner + " ``" : "`" + inner + "`";
}

std::string TextsTable() {
  std::string table =
      "| Key | At most | Where it shows; what %1 to %4 stand for | Built-in words |\n"
      "|---|---:|---|---|\n";
  for (size_t k = 0; k < ProductKeyCount; ++k) {
    const ProductKey& key = ProductKeys[k];
    if (!IsText(key)) continue;
    table += "| `" + std::string(key.Name) + "` | " + std::to_string(key.Limit) + " | " +
             MarkdownText(key.Place) + " | " + MarkdownCode(WrittenValue(key, BuiltInValue(key))) + " |\n";
  }
  return table;
}

}  // namespace

int TextsCommand(int argc, char** argv) {
  CommandLine line;
  int exitCode = ExitOk;
  if (!StartCommand(argc, argv, {}, {"--markdown"}, TextsHelp, 0, 0, "no operand", &line, &exitCode))
    return exitCode;
  if (HasOption(line, "--markdown")) {
    std::fputs(TextsTable().c_str(), stdout);
    return ExitOk;
  }
  std::string text = std::string(TextsHead) + "[Texts]\n";
  for (size_t k = 0; k < ProductKeyCount; ++k)
    if (IsText(ProductKeys[k])) text += TextKeyLines(ProductKeys[k], "");
  std::fputs(text.c_str(), stdout);
  return ExitOk;
}

int InitCommand(int argc, char** argv) {
  CommandLine line;
  int exitCode = ExitOk;
  if (!StartCommand(argc, argv, {}, {}, InitHelp, 1, 1, "one DIR", &line, &exitCode)) return exitCode;
  const std::string dir = line.Operands[0];
  std::string reason;
  std::vector<uint8_t> starter;
  const std::string starterPath = JoinDir(ProgramFolder(), StarterProgram);
  if (!IsRegularFile(starterPath) || !ReadWholeFile(starterPath, &starter, &reason, MaxSetupProgramBytes)) {
    PrintError("no " + std::string(StarterProgram) + " beside mksetup (" + starterPath +
               "); build it with `make build`");
    return ExitFailed;
  }
  const std::pair<std::string, std::vector<uint8_t>> files[] = {
      {"product.ini", Bytes(ProductFileText())}, {"licence.txt", Bytes(LicenceText)},
      {"logo.bmp", StarterLogo()},               {"icon.ico", StarterIcon()},
      {StarterProgram, starter},                 {"readme.txt", Bytes(ReadmeText)},
  };
  std::error_code error;
  for (const auto& file : files) {
    // A link counts, one that leads nowhere too: init never writes through one.
    if (PathTaken(JoinDir(dir, file.first))) {
      PrintError(JoinDir(dir, file.first) + " already exists; init writes into a new folder only");
      return ExitFailed;
    }
  }
  // The outermost folder this run makes: removed whole when a write fails.
  fs::path made;
  for (fs::path step = fs::path(dir); !step.empty() && !fs::exists(step, error); step = step.parent_path()) {
    made = step;
    if (step == step.parent_path()) break;
  }
  if (!fs::create_directories(fs::path(dir), error) && error) {
    PrintError(dir + ": cannot create the folder (" + error.message() + ")");
    return ExitFailed;
  }
  std::vector<std::string> written;
  for (const auto& file : files) {
    if (WriteFreshFile(dir, file.first, {&file.second}, &reason)) {
      written.push_back(JoinDir(dir, file.first));
      continue;
    }
    for (const std::string& done : written) fs::remove(fs::path(done), error);
    if (!made.empty()) fs::remove_all(made, error);
    PrintError(reason + "; nothing was kept");
    return ExitFailed;
  }
  PrintLine("wrote " + JoinDir(dir, "product.ini") + " and the files it names; make its disks with");
  PrintLine("  mksetup pack --product " + JoinDir(dir, "product.ini") + " --out DISKS");
  return ExitOk;
}
