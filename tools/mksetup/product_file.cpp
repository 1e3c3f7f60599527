// Reading and checking a product file (the rules are in product_file.h): every value is checked
// against what the installer can use before anything is written.
#include "product_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "command_line.h"
#include "file_io.h"
#include "images.h"
#include "little_endian.h"
#include "media/product_record_pure.h"
#include "media/trailer_pure.h"
#include "run/profile.h"
#include "run/texts.h"
#include "system/files_pure.h"
#include "system/install_record_pure.h"
#include "system/rollback_pure.h"
#include "terminal.h"
#include "text_encoding.h"
#include "ui/backdrop_pure.h"
#include "ui/destination_pure.h"
#include "ui/licence_pure.h"

namespace fs = std::filesystem;

// A version resource's words: what the file's Properties show in one line.
constexpr size_t VersionWordsLimit = 80;
// The licence's text box holds some 60 KB (Windows 95's edit limit); the other texts' limits
// are in run/texts.h.
constexpr size_t LicenceLimit = 60000;
// The most bytes read of a product file and of each file it names for the record (the licence,
// the logo, the icon): far above what they can hold, far below what a machine cannot.
constexpr uint64_t ReadLimit = uint64_t{1} << 20;

// Each row gives a key's section, its name as written, its slot in the product record (0 when it
// has none), how its value is checked, its length limit (0 when TextOf checks none), the words
// used in refusals, and its built-in value: a pointer to the setup program's own setting or fixed
// words. ParseLines finds keys here by section and name, and ProductRecordLines lists them in this
// order. Keys with slot 0 (Disks, Logo, Icon, the two descriptions, File) never reach the record's
// values and are handled one by one in CheckAll.
const ProductKey ProductKeys[] = {
    {"Product", "Name", PvName, KeyKind::FileName, 40,
     "the product's name (captions, the final question, the uninstall entry)", &ProductName, nullptr},
    {"Product", "Group", PvGroup, KeyKind::FileName, CaptionLimit,
     "the program group proposed (the shortcut's name)", &GroupName, nullptr},
    {"Product", "Company", PvCompany, KeyKind::FileName, CaptionLimit,
     "the key below HKEY_CURRENT_USER\\Software whose <Name>\\RegDir the Destination dialog "
     "proposes", &CompanyName, nullptr},
    {"Product", "Publisher", PvPublisher, KeyKind::Text, CaptionLimit,
     "the uninstall entry's Publisher", &Publisher, nullptr},
    {"Product", "Version", PvVersion, KeyKind::Text, 20,
     "the uninstall entry's DisplayVersion", &ProductVersion, nullptr},
    {"Product", "Copyright", PvCopyright, KeyKind::Text, 40,
     "the line at the backdrop's lower right", &CopyrightLine, nullptr},
    {"Product", "Destination", PvDestination, KeyKind::Destination, LongestPathLength,
     "the destination proposed", &DefaultDestination, nullptr},
    {"Product", "MainProgram", PvMainProgram, KeyKind::Program, TrailerMaxNameLength,
     "the main program, the first file of the archive (a .exe)", &MainProgramFile, nullptr},
    {"Product", "Volume", PvVolume, KeyKind::Volume, TrailerMaxNameLength,
     "the first volume's name, ending in .001 (volume K ends in .00K)", &VolumeFile, nullptr},
    {"Product", "Staging", PvStaging, KeyKind::BareName, TrailerMaxNameLength,
     "the joined archive in the destination while installing", &StagingFileName, nullptr},
    {"Product", "Disks", 0, KeyKind::Count, 0, "the disks, one volume each, 1 to 4", nullptr, nullptr},
    {"Product", "Licence", PvLicence, KeyKind::Licence, LicenceLimit,
     "a UTF-8 text file: the licence dialog's agreement", nullptr, "the built-in agreement"},
    {"Product", "Logo", 0, KeyKind::Logo, 0,
     "a BMP, 204 x 66, 4 bits per pixel: the logo on the backdrop", nullptr, "the built-in logo"},
    {"Product", "Icon", 0, KeyKind::Icon, 0,
     "an ICO, one 32 x 32 image, 16 colours: the setup program's icon", nullptr,
     "the built-in icon"},
    {"Product", "SetupDescription", 0, KeyKind::Text, VersionWordsLimit,
     "the setup program's description in its Properties and the elevation prompt (%1: the "
     "name)", nullptr, SetupDescriptionWords},
    {"Product", "UninstallerDescription", 0, KeyKind::Text, VersionWordsLimit,
     "the uninstaller's description in its Properties and the elevation prompt (%1: the name)",
     nullptr, UninstallerDescriptionWords},
    {"Backdrop", "Title", PvTitle, KeyKind::Text, 32, "the backdrop's title", &BackdropTitle, nullptr},
    {"Backdrop", "TopColour", PvTopColour, KeyKind::Colour, 0, "the gradient's top row", nullptr, nullptr},
    {"Backdrop", "BottomColour", PvBottomColour, KeyKind::Colour, 0, "the colour the gradient runs to",
     nullptr, nullptr},
    {"Backdrop", "TitleColour", PvTitleColour, KeyKind::Colour, 0, "the title (it picks its shadow)",
     nullptr, nullptr},
    {"Texts", "ExitQuestion", PvExitQuestion, KeyKind::Message, WordsLimit,
     "the question when the user cancels", &ExitQuestion, nullptr},
    {"Texts", "Terminated", PvTerminated, KeyKind::Message, WordsLimit,
     "the message after a cancelled or failed installation", &TerminatedMessage, nullptr},
    {"Texts", "WrongDisk", PvWrongDisk, KeyKind::Message, WordsLimit,
     "the message when a disk lacks its volume", &WrongDiskMessage, nullptr},
    {"Texts", "Success", PvSuccess, KeyKind::Message, WordsLimit,
     "the final question, before the product's name and \"?\"", &SuccessMessagePrefix, nullptr},
    {"Texts", "DestinationPrompt", PvDestinationPrompt, KeyKind::Message, WordsLimit,
     "the Destination dialog's words", nullptr,
     "Please enter the drive and directory folder where you would like Marrowgate to be located. "
     "To accept the default drive and directory simply press ENTER."},
    {"Texts", "LicenceFooter", PvLicenceFooter, KeyKind::Message, WordsLimit,
     "the words below the agreement", nullptr,
     "You must agree to the terms of the above License Agreement to install and use Marrowgate. "
     "If you do not agree, click on the Exit button."},
    {"Texts", "CopyingLabel", PvCopyingLabel, KeyKind::Message, CaptionLimit,
     "the copy stage's line", nullptr, "Installing the Marrowgate files."},
    {"Texts", "UnpackingLabel", PvUnpackingLabel, KeyKind::Message, CaptionLimit,
     "the unpack stage's line", nullptr, "Uncompressing the Marrowgate files."},
    {"Texts", "GroupPrompt", PvGroupPrompt, KeyKind::Message, WordsLimit, "the Group dialog's words",
     nullptr,
     "Please enter the name of the program group that you would like Marrowgate to use. To accept "
     "the default, simply press ENTER."},
    {"Texts", "DestinationCaption", PvDestinationCaption, KeyKind::Message, CaptionLimit,
     "the Destination dialog's caption", nullptr, "Destination Directory"},
    {"Texts", "LicenceCaption", PvLicenceCaption, KeyKind::Message, CaptionLimit,
     "the licence dialog's caption", nullptr, "License Agreement"},
    {"Texts", "LicenceHeading", PvLicenceHeading, KeyKind::Message, 100,
     "the line above the agreement", nullptr, "IMPORTANT: Please read the following License Agreement"},
    {"Texts", "AgreeButton", PvAgreeButton, KeyKind::Message, ButtonLimit,
     "the licence dialog's button that accepts", nullptr, "I Agree"},
    {"Texts", "ExitButton", PvExitButton, KeyKind::Message, ButtonLimit,
     "the licence dialog's button that declines", nullptr, "Exit"},
    {"Texts", "OkButton", PvOkButton, KeyKind::Message, ButtonLimit, "the OK buttons", nullptr, "OK"},
    {"Texts", "CancelButton", PvCancelButton, KeyKind::Message, ButtonLimit, "the Cancel buttons",
     nullptr, "Cancel"},
    {"Texts", "ProgressCaption", PvProgressCaption, KeyKind::Message, CaptionLimit,
     "the copy and unpack stages' caption", nullptr, "Please Stand By..."},
    {"Texts", "GroupCaption", PvGroupCaption, KeyKind::Message, CaptionLimit,
     "the Group dialog's caption", nullptr, "Program Group"},
    {"Texts", "ExitCaption", PvExitCaption, KeyKind::Message, CaptionLimit,
     "the exit question's caption, before a blank and the product's name", nullptr, "Exit"},
    {"Texts", "Disk2Prompt", PvDisk2Prompt, KeyKind::Message, WordsLimit, "the prompt for disk 2",
     nullptr, "Please Insert Disk number 2"},
    {"Texts", "Disk3Prompt", PvDisk3Prompt, KeyKind::Message, WordsLimit, "the prompt for disk 3",
     nullptr, "Please Insert Disk number 3"},
    {"Texts", "Disk4Prompt", PvDisk4Prompt, KeyKind::Message, WordsLimit, "the prompt for disk 4",
     nullptr, "Please Insert Disk number 4"},
    {"Texts", "BackdropCaption", PvBackdropCaption, KeyKind::Message, CaptionLimit,
     "the backdrop window's text, which the taskbar shows", nullptr, "Installation"},
    // Every other text a user reads: the catalogs', each under its own name.
#define HV_TEXT(name, limit, place, words) \
  {"Texts", #name, Pv##name, KeyKind::Message, limit, place, nullptr, words},
#include "run/setup_texts.def"
#include "run/uninstaller_texts.def"
#undef HV_TEXT
    {"Files", "File", 0, KeyKind::File, 0,
     "one of the product's files after the main program, in archive order; once per file",
     nullptr, "none"},
};
// The count comes from the array's size, so the rows that the two .def files add through HV_TEXT
// are counted too.
const size_t ProductKeyCount = sizeof ProductKeys / sizeof ProductKeys[0];

// This is a linear search that returns the first row with that slot. Slot 0 never matches, because
// several keys share it, so 0 or an unknown slot gives nullptr. The valueOf lambda in CheckAll
// dereferences the result, so it may only be called with slots that appear in the table.
const ProductKey* KeyOfValue(uint16_t value) {
  for (const ProductKey& key : ProductKeys)
    if (value != 0 && key.Value == value) return &key;
  return nullptr;
}

namespace {

// These are the canonical spellings. ParseLines keeps a pointer to one of them as the current
// section, so a later strcmp against a key's Section matches whatever letter case the file used.
const char* const Sections[] = {"Product", "Backdrop", "Texts", "Files"};

// The comparison ignores ASCII case and checks the lengths first, so "product" matches "Product"
// but "Products" does not.
bool SameWord(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// Whether a catalog text uses only the placeholders that its values fill, %1 to %N where N is
// its built-in words' highest: "" when it does, else what is wrong. A '%' before anything but
// a digit is itself, as the installer shows it.
std::string PlaceholderProblem(const ProductKey& key, const std::string& text) {
  // count is the highest placeholder in the key's built-in words. For example, with count 2 the
  // text "%1 of %3" passes %1 and stops at %3, giving "... holds %3, but only %1 and %2 stand for
  // values there (...)". %0 is always refused. A '%' at the very end is never looked at, because
  // the loop needs a character after it.
  const int count = PlaceholderCount(key.Words);
  for (size_t at = text.find('%'); at != std::string::npos && at + 1 < text.size();
       at = text.find('%', at + 1)) {
    const char digit = text[at + 1];
    if (digit < '0' || digit > '9' || (digit != '0' && digit - '0' <= count)) continue;
    const std::string holds = std::string(key.Name) + " holds %" + digit + ", but ";
    const std::string place = std::string(" (") + key.Place + ")";
    if (count == 0) return holds + "no value goes into this text" + place;
    const std::string values = count == 1   ? "only %1 stands for a value"
                               : count == 2 ? "only %1 and %2 stand for values"
                                            : "only %1 to %" + std::to_string(count) + " stand for values";
    return holds + values + " there" + place;
  }
  return "";
}

// Colour is laid out 0x00BBGGRR, so the lowest byte is printed first as red. For example,
// 0x000080FF gives "#FF8000". The 8-byte buffer holds the seven characters and the NUL.
std::string ColourText(Colour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(colour & 0xFF),
                static_cast<unsigned>(colour >> 8 & 0xFF), static_cast<unsigned>(colour >> 16 & 0xFF));
  return text;
}

// The next search starts after the inserted text, so a replacement that contains the searched text
// is not replaced again. For example, replacing "\\" with "\\\\" doubles each backslash once.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A text file's lines: a UTF-8 byte order mark skipped, each line without its end, which is
// LF, CR LF or CR alone (as an editor of the older Macintosh saves).
std::vector<std::string> SplitLines(const std::string& text) {
  // Because the loop runs while at <= size, empty text gives one empty line. A text ending in a
  // line break gives an empty last line: "a\r\nb\n" yields "a", "b" and "".
  std::vector<std::string> lines;
  // On a text shorter than three bytes, compare sees a shorter piece, which is never equal, so
  // nothing is skipped.
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at <= text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    // CR LF moves past two bytes, and a lone CR or LF past one. At the text's end, at becomes size
    // + 1, which ends the loop.
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// Why text cannot be read as UTF-8 text, with the line to blame (*line, 1 or more); empty when
// it can. UTF-16, which editors on Windows save as "Unicode", holds a NUL in every other byte
// of a Latin text: read as UTF-8, it would end at the first.
std::string EncodingProblem(const std::string& text, int* line) {
  *line = 1;
  if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)
    return "the file is UTF-16 (it starts with UTF-16's byte order mark); save it as UTF-8";
  const size_t nul = text.find('\0');
  if (nul == std::string::npos) return "";
  *line = static_cast<int>(SplitLines(text.substr(0, nul)).size());
  return "the line holds a NUL byte: the file is UTF-16 (or no text at all); save it as UTF-8";
}

// Only spaces and tabs are removed. SplitLines has already taken the line ends away.
std::string Trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// One "Key=value" line of the file: the value as written (UTF-8, quotes and comment removed).
struct Entry {
  // This is the 1-based line in the product file, used in every refusal about this entry.
  int Line;
  // This points into ProductKeys, which lives for the whole program, so copying an Entry never
  // leaves the pointer dangling.
  const ProductKey* Key;
  // The value stays in UTF-8 here; TextOf and the CheckAll cases convert it. An empty value is
  // kept so that the rule against giving a key twice still sees it.
  std::string Value;
};

// The reader's state: where it reports from, and what it found.
class Reader {
 public:
  // A bare file name has no parent, so "." keeps Folder / relative pointing into the working
  // folder.
  explicit Reader(const std::string& path) : Path(path) {
    Folder = fs::path(path).parent_path();
    if (Folder.empty()) Folder = ".";
  }

  // "PATH:LINE: text" (PATH: text without a line).
  bool Fail(int line, const std::string& text) {
    Reason = Path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + text;
    return false;
  }

  bool ParseLines(const std::string& text);
  bool ParseValue(int line, const std::string& rest, std::string* value);
  bool CheckAll(ProductPlan* plan);

  // This is the product file's path as given, and it starts every refusal.
  std::string Path;
  // This is the folder that every file named by a value must lie inside; Resolve checks against
  // it.
  fs::path Folder;
  std::string Reason;
  // The entries are kept in file order, and several steps depend on that order. File entries keep
  // the archive order, and CheckNames pairs them with plan->Names by position.
  std::vector<Entry> Entries;
  int FilesLine = 0;  // the [Files] header, for a refusal about the list as a whole

 private:
  // The entry of a key given once, or nullptr.
  const Entry* Given(const char* name) const {
    // ParseLines refuses a second entry for any key but File, so the first match is the only one.
    // The entry found may still have an empty value.
    for (const Entry& entry : Entries)
      if (std::strcmp(entry.Key->Name, name) == 0) return &entry;
    return nullptr;
  }
  bool TextOf(const Entry& entry, std::string* text);
  bool Resolve(int line, const std::string& label, const std::string& value, std::string* path);
  bool Read(int line, const std::string& label, const std::string& path, std::vector<uint8_t>* bytes);
  bool LicenceText(const Entry& entry, const std::string& path, std::string* text);
  bool CheckNames(ProductPlan* plan, const std::string& staging, const std::string& volume);
  bool Derive(std::vector<std::string>* values, std::vector<bool>* given);
  bool BuildRecord(const std::vector<std::string>& values, const std::vector<bool>& given,
                   ProductPlan* plan);
};

bool Reader::ParseLines(const std::string& text) {
  // The section stays null until the first header, so a key before any header is refused.
  const char* section = nullptr;
  const std::vector<std::string> lines = SplitLines(text);
  for (size_t index = 0; index < lines.size(); ++index) {
    const int line = static_cast<int>(index) + 1;
    const std::string content = Trimmed(lines[index]);
    // A comment line starts with ';' or '#' after the blanks. Inside values, only ';' starts a
    // comment (see ParseValue).
    if (content.empty() || content[0] == ';' || content[0] == '#') continue;
    if (content[0] == '[') {
      const size_t close = content.find(']');
      const std::string after = close == std::string::npos ? "" : Trimmed(content.substr(close + 1));
      // After the ']' only blanks or a ';' comment may follow. "[Product] x" is refused, and so is
      // an unclosed "[Product".
      if (close == std::string::npos || (!after.empty() && after[0] != ';'))
        return Fail(line, "\"" + content + "\" is no section header: write [Section] alone on its line");
      // Blanks inside the brackets are dropped, so "[ files ]" names [Files].
      const std::string name = Trimmed(content.substr(1, close - 1));
      section = nullptr;
      // The stored pointer is the canonical spelling from Sections, which is what the strcmp calls
      // below and in the key search expect.
      for (const char* known : Sections)
        if (SameWord(name, known)) section = known;
      if (section == nullptr)
        return Fail(line, "unknown section [" + name +
                              "]; the sections are [Product], [Backdrop], [Texts] and [Files]");
      // Only the first [Files] header is kept. A later one reopens the section without moving the
      // line that the "no File" refusal points to.
      if (std::strcmp(section, "Files") == 0 && FilesLine == 0) FilesLine = line;
      continue;
    }
    const size_t equals = content.find('=');
    if (equals == std::string::npos)
      return Fail(line, "\"" + content + "\" is neither [Section] nor Key=value");
    const std::string name = Trimmed(content.substr(0, equals));
    if (section == nullptr) return Fail(line, name + "= comes before any [Section]");
    const ProductKey* key = nullptr;
    const char* elsewhere = nullptr;
    // Every key with that name is tried. A match in another section is remembered only to tell the
    // user where the key belongs.
    for (const ProductKey& k : ProductKeys) {
      if (!SameWord(name, k.Name)) continue;
      if (std::strcmp(k.Section, section) == 0) key = &k;
      else elsewhere = k.Section;
    }
    if (key == nullptr)
      return Fail(line, "unknown key " + name + " in [" + section + "]" +
                            (elsewhere ? std::string(" (it belongs in [") + elsewhere + "])" : ""));
    // File may be repeated, once per file; every other key may appear only once.
    if (key->Kind != KeyKind::File) {
      for (const Entry& entry : Entries)
        if (entry.Key == key)
          return Fail(line, std::string(key->Name) + " is given twice (first on line " +
                                std::to_string(entry.Line) + ")");
    }
    std::string value;
    // The value is everything after the first '=', so "Key=a=b" gives the key "Key" and the value
    // "a=b".
    if (!ParseValue(line, content.substr(equals + 1), &value)) return false;
    // An empty value leaves the key out; it still counts as given for the twice rule.
    Entries.push_back({line, key, value});
  }
  return true;
}

// The value after '=': a quoted value up to its closing quote, else up to a ';' that follows
// a blank (or starts it), without the blanks around it.
bool Reader::ParseValue(int line, const std::string& rest, std::string* value) {
  // A value that starts with '"' is quoted. Inside it, blanks and ';' are kept, and no escape for
  // a quote exists: the next '"' closes it.
  const std::string text = Trimmed(rest);
  if (!text.empty() && text[0] == '"') {
    const size_t close = text.find('"', 1);
    // An unclosed quote is refused rather than read to the line's end.
    if (close == std::string::npos) return Fail(line, "the value's closing quote is missing");
    const std::string after = Trimmed(text.substr(close + 1));
    if (!after.empty() && after[0] != ';')
      return Fail(line, "\"" + after + "\" follows the quoted value; a comment starts with ';'");
    *value = text.substr(1, close - 1);
    return true;
  }
  // The loop stops at a ';' that starts the value or follows a blank. So "Name=A;B ; note" gives
  // "A;B", while "Name=;x" gives an empty value, which leaves the key out.
  size_t end = 0;
  while (end < text.size() && !(text[end] == ';' && (end == 0 || IsBlank(text[end - 1])))) ++end;
  *value = Trimmed(text.substr(0, end));
  return true;
}

// A text value in code page 1252, "\n" read in [Texts], without control characters, within
// its key's limit.
bool Reader::TextOf(const Entry& entry, std::string* text) {
  // The key's own name labels every refusal from this method.
  const std::string label = std::string(entry.Key->Name);
  std::string stored, why;
  // The converter returns its own reason when a character has no place in code page 1252.
  if (!Utf8ToCp1252(entry.Value, entry.Key->Name, &stored, &why)) return Fail(entry.Line, why);
  std::string out;
  for (size_t i = 0; i < stored.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(stored[i]);
    // Escapes are read only for Message keys: "\n" becomes CR LF and "\\" becomes one backslash.
    // Any other backslash is kept as it is, and in other kinds all backslashes are plain
    // characters.
    if (entry.Key->Kind == KeyKind::Message && c == '\\' && i + 1 < stored.size() &&
        (stored[i + 1] == 'n' || stored[i + 1] == '\\')) {
      out += stored[++i] == 'n' ? "\r\n" : "\\";
      continue;
    }
    // The check runs on the converted bytes, so tabs and DEL are refused too. Only the CR LF made
    // from "\n" gets past it.
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "U+%04X", c);
      return Fail(entry.Line, label + " holds a control character (" + code + ")" +
                                  (entry.Key->Kind == KeyKind::Message ? "; write \\n for a line break" : ""));
    }
    out.push_back(static_cast<char>(c));
  }
  // Catalog texts come from the .def files and have slots from FirstCatalogText up. Their refusals
  // name the place in brackets, and only their placeholders are checked.
  const bool catalog = entry.Key->Value >= FirstCatalogText;
  // The length is counted in code page 1252 bytes after escapes, so each "\n" counts as two
  // characters.
  if (entry.Key->Limit != 0 && out.size() > entry.Key->Limit)
    return Fail(entry.Line, label + " is " + std::to_string(out.size()) + " characters long; " +
                                std::to_string(entry.Key->Limit) + " at most fit" +
                                (catalog ? std::string(" (") + entry.Key->Place + ")"
                                         : std::string(" in ") + entry.Key->Place));
  why = catalog ? PlaceholderProblem(*entry.Key, out) : "";
  if (!why.empty()) return Fail(entry.Line, why);
  *text = out;
  return true;
}

// The file a value names, inside the product file's folder; false (reported at line) when it
// is absolute, climbs out, leads out through a link, or is no readable file.
bool Reader::Resolve(int line, const std::string& label, const std::string& value, std::string* path) {
  // Backslashes become slashes so that a Windows-style path such as "art\logo.bmp" splits into
  // parts on any host.
  std::string slashes = value;
  for (char& c : slashes)
    if (c == '\\') c = '/';
  const fs::path relative = fs::u8path(slashes);
  const std::string named = label + "=" + value + ": ";
  // The check for a colon in the second character catches "C:x" and "C:\x" on hosts where
  // std::filesystem sees no root name in them.
  if (relative.has_root_name() || relative.has_root_directory() ||
      (slashes.size() >= 2 && slashes[1] == ':'))
    return Fail(line, named + "an absolute path; paths are relative to the product file's folder");
  // Any ".." part is refused, even one that would come back inside, such as "a/../b".
  for (const fs::path& part : relative)
    if (part == "..")
      return Fail(line, named + "the path leaves the product file's folder (\"..\")");
  const fs::path full = Folder / relative;
  std::string why;
  uint64_t length = 0;
  // FileLength's words start with the path, which the refusal names as it was given.
  if (!FileLength(full.string(), &length, &why)) return Fail(line, named + why.substr(full.string().size() + 2));
  // A pipe, a device or a socket is refused before it is opened (a pipe would wait for a writer
  // forever, a device give bytes without end); the open below checks again what it opened.
  std::error_code kindError;
  // is_regular_file follows links, and an error counts as not regular, so a missing or unreadable
  // entry is also refused here.
  if (!fs::is_regular_file(full, kindError))
    return Fail(line, named + "no regular file (a pipe, a device or a socket); give a file");
  std::error_code fileError, folderError;
  // Both sides are made canonical so that links are followed before comparing. For example, with
  // the folder /p and /p/logo.bmp linked to /q/logo.bmp, the relative path is "../q/logo.bmp" and
  // the file is refused. An error on either side or an empty result is refused as well.
  const fs::path target = fs::canonical(full, fileError), folder = fs::canonical(Folder, folderError);
  const fs::path inside = target.lexically_relative(folder);
  if (fileError || folderError || inside.empty() || *inside.begin() == "..")
    return Fail(line, named + "it leads outside the product file's folder (through a link)");
  if (!CheckRegularFile(full.string(), &why)) return Fail(line, named + why.substr(full.string().size() + 2));
  *path = full.string();
  return true;
}

bool Reader::Read(int line, const std::string& label, const std::string& path,
                  std::vector<uint8_t>* bytes) {
  std::string why;
  // ReadLimit bounds the bytes read, so a huge file is refused instead of filling memory. The
  // label makes the refusal name the key.
  if (!ReadWholeFile(path, bytes, &why, ReadLimit)) return Fail(line, label + ": " + why);
  return true;
}

// The licence file as the dialog shows it: code page 1252, lines ending CR LF, no break at the
// end, tabs kept, no other control character.
bool Reader::LicenceText(const Entry& entry, const std::string& path, std::string* text) {
  std::vector<uint8_t> bytes;
  if (!Read(entry.Line, "Licence", path, &bytes)) return false;
  const std::string whole(bytes.begin(), bytes.end());
  // This Reader is used only to format the licence file's own "path:line: text". That text is then
  // placed inside the product file's refusal, for example "product:12: Licence: licence.txt:3:
  // ...".
  Reader licence(path);
  int badLine = 0;
  const std::string encoding = EncodingProblem(whole, &badLine);
  if (!encoding.empty()) {
    licence.Fail(badLine, encoding);
    return Fail(entry.Line, "Licence: " + licence.Reason);
  }
  std::string out;
  const std::vector<std::string> lines = SplitLines(whole);
  for (size_t index = 0; index < lines.size(); ++index) {
    const int line = static_cast<int>(index) + 1;
    std::string stored, why;
    // Each line is converted separately, so a character that cannot be converted is blamed on its
    // own line of the licence.
    if (!Utf8ToCp1252(lines[index], "the line", &stored, &why)) {
      licence.Fail(line, why);
      return Fail(entry.Line, "Licence: " + licence.Reason);
    }
    for (unsigned char c : stored) {
      // Unlike TextOf, tabs are kept here, because the licence's text box shows them.
      if ((c < 0x20 && c != '\t') || c == 0x7F) {
        licence.Fail(line, "the line holds a control character");
        return Fail(entry.Line, "Licence: " + licence.Reason);
      }
    }
    // Every line gets CR LF, and the loop below removes all the trailing ones. For example,
    // "a\nb\n\n" becomes "a\r\nb\r\n\r\n\r\n" and then "a\r\nb", so trailing blank lines go too.
    out += stored + "\r\n";
  }
  while (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) out.resize(out.size() - 2);
  // A file of only blank lines is empty after the stripping and is refused like a file with no
  // bytes.
  if (out.empty()) return Fail(entry.Line, "Licence: " + path + " is empty");
  // The limit counts each CR LF as two characters, as the text box holds them.
  if (out.size() > LicenceLimit)
    return Fail(entry.Line, "Licence: " + path + " is " + std::to_string(out.size()) +
                                " characters long; " + std::to_string(LicenceLimit) +
                                " at most fit in the licence dialog's text box");
  *text = out;
  return true;
}

// The file names: each a name the file list can hold, no two of one file, none named like the
// main program, the staging file, a volume or the installation's record.
bool Reader::CheckNames(ProductPlan* plan, const std::string& staging, const std::string& volume) {
  const Entry* stagingEntry = Given("Staging");
  const Entry* volumeEntry = Given("Volume");
  // These are names that no listed file may have, each paired with the words that explain the
  // refusal.
  std::vector<std::pair<std::string, std::string>> reserved = {  // name, what it is
      {staging, "the staging file's name (Staging)"},
      {InstallRecordName, "the name of the record the installation writes"},
      {KeptFolderName, "the name of the folder where the installer keeps an earlier "
                       "installation's files while it replaces them"}};
  // Every possible volume name up to MaxDiskCount is reserved, whatever the Disks count is.
  for (int k = 1; k <= MaxDiskCount; ++k)
    reserved.push_back({VolumeName(volume, k), "the name of volume " + std::to_string(k) + " (Volume)"});
  // The names of what the installer itself puts into the destination besides the archive's
  // files: the joined archive must not be written over any of them.
  const std::pair<const char*, const char*> installerNames[] = {
      {InstallRecordName, "the name of the record the installation writes"},
      {UninstallerFile, "the uninstaller's name, a file of every archive (pack adds it where the "
                        "product lists none): a reinstall would write the joined archive over the "
                        "uninstaller already there"},
      {KeptFolderName, "the name of the folder where the installer keeps an earlier "
                       "installation's files while it replaces them"}};
  // This check runs only when Staging is given, and the refusal points at that line.
  for (const auto& taken : installerNames)
    if (SameFileName(staging, taken.first) && stagingEntry != nullptr)
      return Fail(stagingEntry->Line, std::string("Staging is ") + taken.second);
  // When Staging is not given, the refusal points at Volume's line, or at no line when neither key
  // is given.
  for (int k = 1; k <= MaxDiskCount; ++k)
    if (SameFileName(staging, VolumeName(volume, k)))
      return Fail(stagingEntry ? stagingEntry->Line : volumeEntry ? volumeEntry->Line : 0,
                  "Staging and volume " + std::to_string(k) + " have the same name");
  // These are the lines of the non-empty File entries. CheckAll pushed plan->Names in the same
  // order from the same entries, so lines[i] belongs to Names[i].
  std::vector<int> lines;
  for (const Entry& entry : Entries)
    if (entry.Key->Kind == KeyKind::File && !entry.Value.empty()) lines.push_back(entry.Line);
  const Entry* mainEntry = Given("MainProgram");
  // Index 0 is the main program and index i is Names[i - 1], so each name is checked against the
  // reserved names and against every name before it.
  for (size_t i = 0; i <= plan->Names.size(); ++i) {
    const std::string& name = i == 0 ? plan->MainName : plan->Names[i - 1];
    const int line = i == 0 ? (mainEntry ? mainEntry->Line : 0) : lines[i - 1];
    const std::string label = i == 0 ? "MainProgram" : "File";
    for (const auto& taken : reserved) {
      if (!SameFileName(name, taken.first)) continue;
      // The key that set the reserved name is found from its description's words. Of the two
      // lines, the later one is reported.
      const Entry* setter = taken.second.find("Staging") != std::string::npos ? stagingEntry
                            : taken.second.find("Volume") != std::string::npos ? volumeEntry : nullptr;
      return Fail(setter != nullptr && setter->Line > line ? setter->Line : line,
                  label + " \"" + NameForDisplay(name) + "\" has " + taken.second);
    }
    // Each name is compared with all earlier ones, so the second of two equal names is blamed,
    // with the first one's line in the message.
    for (size_t j = 0; j < i; ++j) {
      const std::string& other = j == 0 ? plan->MainName : plan->Names[j - 1];
      if (!SameFileName(name, other)) continue;
      const int otherLine = j == 0 ? (mainEntry ? mainEntry->Line : 0) : lines[j - 1];
      return Fail(line, label + " \"" + NameForDisplay(name) + "\" names the same file on Windows as " +
                            (j == 0 ? std::string("the main program")
                                    : "line " + std::to_string(otherLine) + "'s") +
                            (j == 0 ? ": the installer decodes the archive into that file" : ""));
    }
  }
  // A name of a short name's form beside a long name: the main program, the files and the
  // staging file all go into the destination.
  std::vector<std::string> names = {plan->MainName};
  // The order is the main program, the files, then staging. lineOf below relies on this to map an
  // index back to its line.
  names.insert(names.end(), plan->Names.begin(), plan->Names.end());
  names.push_back(staging);
  size_t shortAt = 0, longAt = 0;
  if (FindShortNameClash(names, &shortAt, &longAt)) {
    auto lineOf = [&](size_t i) {
      const Entry* entry = i == 0 ? mainEntry : i == names.size() - 1 ? stagingEntry : nullptr;
      return i > 0 && i < names.size() - 1 ? lines[i - 1] : entry != nullptr ? entry->Line : 0;
    };
    return Fail(lineOf(shortAt), ShortNameClashText(names[shortAt], names[longAt]));
  }
  return true;
}

// The texts whose built-in words name the product, with the product's name put in: given a
// Name, a key left out still names this product.
bool Reader::Derive(std::vector<std::string>* values, std::vector<bool>* given) {
  // Nothing is derived without a non-empty Name. The built-in texts then stay as the setup program
  // has them.
  const Entry* name = Given("Name");
  if (name == nullptr || name->Value.empty()) return true;
  for (const ProductKey& key : ProductKeys) {
    // Keys without a record slot, keys already given, and keys with no built-in text are skipped.
    if (key.Value == 0 || (*given)[key.Value] || (key.Profile == nullptr && key.Words == nullptr)) continue;
    const std::string builtIn = BuiltInValue(key);
    // Only built-in texts that contain the built-in product name are rewritten. The name is
    // replaced at every place it occurs.
    if (builtIn.find(ProductName) == std::string::npos) continue;
    const std::string text = ReplaceAll(builtIn, ProductName, (*values)[PvName]);
    // A longer Name can push a derived text over its limit. The refusal points at Name's line,
    // since no line holds the derived text.
    if (key.Limit != 0 && text.size() > key.Limit)
      return Fail(name->Line, std::string("with this Name, the built-in ") + key.Name + " would be " +
                                  std::to_string(text.size()) + " characters long; " +
                                  std::to_string(key.Limit) + " at most fit in " + key.Place +
                                  ": give " + key.Name + "= yourself");
    (*values)[key.Value] = text;
    (*given)[key.Value] = true;
  }
  return true;
}

bool Reader::BuildRecord(const std::vector<std::string>& values, const std::vector<bool>& given,
                         ProductPlan* plan) {
  // The items are indexed by slot and zero-initialised, so a slot left out has a null Bytes and is
  // left out of the record.
  ProductItem items[ProductValueEnd] = {};
  bool any = false;
  for (uint16_t value = 1; value < ProductValueEnd; ++value) {
    if (!given[value]) continue;
    // The items point into the strings in values and into list below. Both stay alive until
    // WriteProductRecord has copied them.
    items[value] = ProductItem{reinterpret_cast<const uint8_t*>(values[value].data()),
                               static_cast<uint16_t>(values[value].size())};
    any = true;
  }
  // The archive's names, and the uninstaller that pack adds when the product brings none: the
  // uninstaller removes no file of another name. Only in a record that is there anyway, so that
  // a product file of built-in values still gives the setup program as it was built.
  std::string list = plan->MainName;
  bool uninstaller = SameFileName(plan->MainName, UninstallerFile);
  for (const std::string& name : plan->Names) {
    (list += "\r\n") += name;
    uninstaller = uninstaller || SameFileName(name, UninstallerFile);
  }
  // The uninstaller is added at the end only when no listed name already is it, so it is never
  // listed twice.
  if (!uninstaller) (list += "\r\n") += UninstallerFile;
  // The list goes in only when some other value is given. A product file of nothing but built-in
  // values therefore leaves plan->Record empty.
  if (any) items[PvFileList] = ProductItem{reinterpret_cast<const uint8_t*>(list.data()),
                                           static_cast<uint16_t>(list.size())};
  // WriteProductRecord failing is reported as the record's size limit being exceeded, with no
  // line, since all values together cause it.
  if (any && !WriteProductRecord(items, &plan->Record))
    return Fail(0, "the product's values add up to more than the " +
                       std::to_string(ProductRecordMaxBytes) + " bytes the setup program carries");
  return true;
}

bool ParseColour(const std::string& text, Colour* colour) {
  // The colour must be exactly "#" and six hex digits in either case. "#FFF" and "FF8000" are
  // refused.
  if (text.size() != 7 || text[0] != '#') return false;
  uint32_t rgb = 0;
  for (size_t i = 1; i < 7; ++i) {
    const char c = static_cast<char>(AsciiUpper(text[i]));
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    rgb = rgb << 4 | static_cast<uint32_t>(digit);
  }
  *colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;  // 0x00BBGGRR
  return true;
}

bool Reader::CheckAll(ProductPlan* plan) {
  // These are indexed by record slot and sized ProductValueEnd; slot 0 stays unused. given tells a
  // value that was written or derived apart from one left out.
  std::vector<std::string> values(ProductValueEnd);
  std::vector<bool> given(ProductValueEnd, false);
  // Staging and volume start as the built-in names and are replaced only by non-empty values.
  // CheckNames always sees the names actually used.
  std::string staging = StagingFileName, volume = VolumeFile, destination;
  const Entry* destinationEntry = nullptr;
  const Entry* mainEntry = nullptr;
  std::vector<const Entry*> fileEntries;
  for (const Entry& entry : Entries) {
    // An empty value leaves the key at its built-in value and is not checked.
    if (entry.Value.empty()) continue;
    const ProductKey& key = *entry.Key;
    std::string text, why;
    switch (key.Kind) {
      case KeyKind::Text:
      case KeyKind::Message:
        if (!TextOf(entry, &text)) return false;
        break;
      case KeyKind::FileName:
        if (!TextOf(entry, &text)) return false;
        // Name, Group and Company each end up as a folder, shortcut or registry key name, so each
        // must be a valid Windows file name.
        why = FileNameProblem(text);
        if (!why.empty())
          return Fail(entry.Line, std::string(key.Name) + ": " + why +
                                      (key.Value == PvName    ? " (it also names the proposed folder)"
                                       : key.Value == PvGroup ? " (it names the shortcut)"
                                                              : " (it names a registry key)"));
        break;
      case KeyKind::BareName:
      case KeyKind::Volume:
        if (!TextOf(entry, &text)) return false;
        if (CheckEntryName(text, &why) != TrailerResult::Ok)
          return Fail(entry.Line, std::string(key.Name) + ": " + why);
        // The length of at least 5 makes sure something comes before ".001", so ".001" on its own
        // is refused.
        if (key.Kind == KeyKind::Volume &&
            (text.size() < 5 || text.compare(text.size() - 4, 4, ".001") != 0))
          return Fail(entry.Line, "Volume must end in \".001\": the installer reads volume K under "
                                  "the same name ending in .00K");
        (key.Kind == KeyKind::Volume ? volume : staging) = text;
        if (key.Kind == KeyKind::Volume) {
          // Volume keeps the written UTF-8 name as a host path, while VolumeStored keeps the
          // converted name that goes into the setup program.
          plan->Volume = fs::u8path(entry.Value).string();
          plan->VolumeStored = text;
        }
        break;
      case KeyKind::Destination:
        if (!TextOf(entry, &text)) return false;
        destination = text;
        destinationEntry = &entry;
        break;
      case KeyKind::Program: {
        std::string slashes = entry.Value;
        for (char& c : slashes)
          if (c == '\\') c = '/';
        // MainProgram may be a path to the file. Only the part after the last slash becomes the
        // archive's name. When there is no slash, rfind gives npos and npos + 1 is 0, so the whole
        // value is used.
        if (!Utf8ToCp1252(slashes.substr(slashes.rfind('/') + 1), "MainProgram", &text, &why) ||
            CheckEntryName(text, &why) != TrailerResult::Ok)
          return Fail(entry.Line, "MainProgram: " + why);
        if (UpperExtension(text) != ".EXE")
          return Fail(entry.Line, "MainProgram: \"" + entry.Value +
                                      "\" is no .exe; the installer starts the main program as a program");
        plan->MainName = text;
        mainEntry = &entry;
        break;
      }
      case KeyKind::Count: {
        int64_t disks = 0;
        if (!ParseNumber(entry.Value, 1, MaxDiskCount, &disks))
          return Fail(entry.Line, "Disks=" + entry.Value + ": the disk count is a number from 1 to " +
                                      std::to_string(MaxDiskCount));
        // Disks has no record slot, so continue skips the storing step after the switch.
        plan->Disks = static_cast<int>(disks);
        continue;
      }
      case KeyKind::Colour: {
        Colour colour = 0;
        if (!ParseColour(entry.Value, &colour))
          return Fail(entry.Line, std::string(key.Name) + "=" + entry.Value +
                                      ": a colour is written #RRGGBB, six hexadecimal digits");
        // The colour is stored as four little-endian bytes. For example, 0x000080FF becomes FF 80
        // 00 00, which ProductRecordLines reads back with LoadLittle.
        text.assign(4, '\0');
        for (int i = 0; i < 4; ++i) text[static_cast<size_t>(i)] = static_cast<char>(colour >> (8 * i));
        break;
      }
      case KeyKind::Licence: {
        std::string path;
        if (!Resolve(entry.Line, "Licence", entry.Value, &path) || !LicenceText(entry, path, &text))
          return false;
        break;
      }
      case KeyKind::Logo:
      case KeyKind::Icon: {
        std::string path;
        std::vector<uint8_t> bytes, made;
        if (!Resolve(entry.Line, key.Name, entry.Value, &path) || !Read(entry.Line, key.Name, path, &bytes))
          return false;
        // LogoDib and IconImage check the image's format and produce the bytes the setup program
        // embeds, or give a reason for refusing.
        const bool sound = key.Kind == KeyKind::Logo ? LogoDib(bytes, &made, &why) : IconImage(bytes, &made, &why);
        if (!sound) return Fail(entry.Line, std::string(key.Name) + "=" + entry.Value + ": " + why);
        (key.Kind == KeyKind::Icon ? plan->Icon : plan->Logo) = made;
        (key.Kind == KeyKind::Icon ? plan->IconAt : plan->LogoAt) =
            Path + ":" + std::to_string(entry.Line) + ": " + key.Name + "=" + entry.Value + ": ";
        continue;
      }
      case KeyKind::File: {
        std::string slashes = entry.Value;
        for (char& c : slashes)
          if (c == '\\') c = '/';
        if (!Utf8ToCp1252(slashes.substr(slashes.rfind('/') + 1), "File", &text, &why) ||
            CheckEntryName(text, &why) != TrailerResult::Ok)
          return Fail(entry.Line, "File=" + entry.Value + ": " + why);
        // The count is checked before adding, so the list never holds more than TrailerMaxEntries.
        // The first file over the limit is the one blamed.
        if (plan->Names.size() == static_cast<size_t>(TrailerMaxEntries))
          return Fail(entry.Line, "more than " + std::to_string(TrailerMaxEntries) +
                                      " files; the file list holds at most that many");
        fileEntries.push_back(&entry);
        plan->Names.push_back(text);
        continue;
      }
    }
    // Values with a slot are stored for the record. The only slot-0 Text keys are the two
    // descriptions, kept in the plan until %1 is filled in below.
    if (key.Value != 0) {
      values[key.Value] = text;
      given[key.Value] = true;
    } else if (key.Kind == KeyKind::Text) {
      (std::strcmp(key.Name, "SetupDescription") == 0 ? plan->SetupDescription
                                                      : plan->UninstallerDescription) = text;
    }
  }
  // When MainProgram is left out, the built-in main program's name takes its place.
  if (mainEntry == nullptr) plan->MainName = MainProgramFile;
  if (plan->Volume.empty()) {
    plan->Volume = NameForDisplay(VolumeFile);
    plan->VolumeStored = VolumeFile;
  }
  // FilesLine is 0 when there is no [Files] header at all, so the refusal then has no line.
  if (plan->Names.empty())
    return Fail(FilesLine, "no File in [Files]: the installer needs at least one file besides the "
                           "main program");
  // pack adds the uninstaller where the product lists none: it takes a place in the list too.
  bool uninstaller = false;
  for (const std::string& name : plan->Names) uninstaller = uninstaller || SameFileName(name, UninstallerFile);
  // When the list is already full and no listed file is the uninstaller, the uninstaller that pack
  // adds would not fit, so the last File line is blamed.
  if (!uninstaller && plan->Names.size() == static_cast<size_t>(TrailerMaxEntries))
    return Fail(fileEntries.back()->Line,
                std::to_string(TrailerMaxEntries) + " files, and pack adds the uninstaller " +
                    UninstallerFile + " as one more: the file list holds at most " +
                    std::to_string(TrailerMaxEntries) + "; list one file fewer, or list the "
                    "product's own " + UninstallerFile);
  // All names are checked, and the texts derived, before any file is looked up on disk. A name
  // clash is therefore reported even when the files are missing.
  if (!CheckNames(plan, staging, volume) || !Derive(&values, &given)) return false;
  // The names hold: now the files themselves.
  if (!(mainEntry != nullptr ? Resolve(mainEntry->Line, "MainProgram", mainEntry->Value, &plan->Main)
                             : Resolve(0, "MainProgram (left out)", MainProgramFile, &plan->Main)))
    return false;
  for (const Entry* entry : fileEntries) {
    plan->Files.emplace_back();
    if (!Resolve(entry->Line, "File", entry->Value, &plan->Files.back())) return false;
  }
  // The destination, given or derived, as the Destination dialog would take it: the longest
  // name written into it must still fit behind it.
  size_t longest = std::max({plan->MainName.size(), staging.size(), std::strlen(InstallRecordName)});
  for (const std::string& name : plan->Names) longest = std::max(longest, name.size());
  // The Destination value may have been derived from Name rather than written. In that case there
  // is no Destination line, and Name's line, which Derive needs, is blamed instead.
  if (given[PvDestination]) {
    RefusalFacts facts;
    facts.Entry = values[PvDestination];
    facts.LongestName = longest;
    std::string path;
    // On success, path receives the destination as the dialog would take it. The folder check
    // below walks that form.
    const DestinationRefusal refusal = DestinationTextRefusal(facts.Entry, longest, &path);
    const int line = destinationEntry != nullptr ? destinationEntry->Line : Given("Name")->Line;
    if (refusal != DestinationRefusal::None)
      return Fail(line, "Destination \"" + NameForDisplay(facts.Entry) + "\": " +
                            DestinationRefusalText(refusal, facts));
    // Each folder below the drive must be one Windows can make: no device's name (C:\CON),
    // none of < > : " | (C:\a<b).
    for (size_t start = 3; start < path.size();) {
      // A missing backslash gives npos, which min turns into the path's end, so the last folder is
      // checked too.
      const size_t stop = std::min(path.find('\\', start), path.size());
      const std::string part = path.substr(start, stop - start);
      const std::string why = FileNameProblem(part);
      if (!why.empty())
        return Fail(line, "Destination \"" + NameForDisplay(facts.Entry) + "\": the folder \"" +
                              NameForDisplay(part) + "\" can never be made: " + why);
      start = stop + 1;
    }
  }
  // Replaced collects each built-in value that a given or derived value takes the place of;
  // colours are left out. The licence is compared with its built-in agreement text.
  for (const ProductKey& key : ProductKeys) {
    if (key.Value == 0 || !given[key.Value] || IsColourValue(key.Value)) continue;
    const std::string builtIn = key.Kind == KeyKind::Licence ? LicenseAgreementText : BuiltInValue(key);
    if (values[key.Value] != builtIn) plan->Replaced.push_back(builtIn);
  }
  // A value left out falls back to the built-in one. This requires that every slot used here has a
  // row in ProductKeys.
  auto valueOf = [&](uint16_t value) { return given[value] ? values[value] : BuiltInValue(*KeyOfValue(value)); };
  plan->Name = valueOf(PvName);
  plan->Publisher = valueOf(PvPublisher);
  plan->Version = valueOf(PvVersion);
  plan->Copyright = valueOf(PvCopyright);
  // %1 in either description is replaced by the final product name, whether the description was
  // given or built in.
  plan->SetupDescription = WithName(plan->SetupDescription.empty() ? SetupDescriptionWords
                                                                   : plan->SetupDescription, plan->Name);
  plan->UninstallerDescription =
      WithName(plan->UninstallerDescription.empty() ? UninstallerDescriptionWords
                                                    : plan->UninstallerDescription, plan->Name);
  // The record is built last, from the values as they stand after Derive.
  return BuildRecord(values, given, plan);
}

}  // namespace

std::string WithName(const std::string& words, const std::string& name) {
  // Only %1 is filled, at every place it occurs; other placeholders stay as they are.
  return ReplaceAll(words, "%1", name);
}

std::string BuiltInValue(const ProductKey& key) {
  // The order is: the setup program's own setting, then fixed words, then the colours, then the
  // disk count. Every other key has no built-in value and gives "".
  if (key.Profile != nullptr) return *key.Profile;
  if (key.Words != nullptr) return key.Words;
  switch (key.Value) {
    case PvTopColour: return ColourText(TopColour);
    case PvBottomColour: return ColourText(BottomColour);
    case PvTitleColour: return ColourText(TitleColour);
    default: break;
  }
  return key.Kind == KeyKind::Count ? std::to_string(DiskCount) + " (the setup program's own)" : "";
}

std::string WrittenValue(const ProductKey& key, const std::string& stored) {
  // This undoes what ParseValue and TextOf read. Backslashes are doubled, but only for Message
  // keys, since only they read escapes, and CR LF is written as "\n".
  std::string text = key.Kind == KeyKind::Message ? ReplaceAll(stored, "\\", "\\\\") : stored;
  text = NameForDisplay(ReplaceAll(text, "\r\n", "\\n"));
  // The value is quoted when blanks at its ends would be trimmed away or when a leading '"' would
  // be read as a quote.
  bool quoted = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) || text.front() == '"');
  // A ';' that starts the value or follows a blank would start a comment, so it forces quotes. For
  // example, "a ;b" is written "\"a ;b\"". The loop stops once the value is quoted.
  for (size_t at = text.find(';'); at != std::string::npos && !quoted; at = text.find(';', at + 1))
    quoted = at == 0 || IsBlank(text[at - 1]);
  return quoted ? "\"" + text + "\"" : text;
}

bool ReadProductFile(const std::string& path, ProductPlan* plan, std::string* reason) {
  Reader reader(path);
  std::vector<uint8_t> bytes;
  std::string why;
  *plan = ProductPlan();
  if (!ReadWholeFile(path, &bytes, &why, ReadLimit)) {
    *reason = why;
    return false;
  }
  const std::string text(bytes.begin(), bytes.end());
  int line = 0;
  const std::string encoding = EncodingProblem(text, &line);
  // The steps short-circuit. An encoding problem makes Fail return false, which stops the chain,
  // and CheckAll runs only on lines that parsed.
  const bool ok = (encoding.empty() || reader.Fail(line, encoding)) && reader.ParseLines(text) &&
                  reader.CheckAll(plan);
  if (!ok) *reason = reader.Reason;
  return ok;
}

std::vector<std::string> ProductRecordLines(const ProductItem* items) {
  std::vector<std::string> lines;
  for (const ProductKey& key : ProductKeys) {
    // Keys with slot 0 all index items[0], which the check below skips before it is used.
    const ProductItem& item = items[key.Value];
    if (key.Value == 0 || item.Bytes == nullptr) continue;
    const std::vector<uint8_t> bytes(item.Bytes, item.Bytes + item.Length);
    std::string shown;
    if (IsColourValue(key.Value)) {
      // Colours are shown again in the "#RRGGBB" form in which they were written.
      shown = ColourText(LoadLittle(bytes, 0, 4));
    } else if (key.Value == PvLicence) {
      const std::string text(bytes.begin(), bytes.end());
      size_t count = 1;
      // The line count is one more than the number of CR LF pairs. The licence keeps no trailing
      // break, so a one-line text counts as 1.
      for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++count;
      shown = std::to_string(text.size()) + " characters in " + std::to_string(count) + " lines";
    } else {
      // Other values are shown quoted, with line breaks written as "\n" as in the product file.
      shown = "\"" + ReplaceAll(NameForDisplay(std::string(bytes.begin(), bytes.end())), "\r\n", "\\n") + "\"";
    }
    lines.push_back(std::string(key.Name) + ": " + shown);
  }
  // The file list follows the values, with its CR LF separators shown as commas.
  const ProductItem& list = items[PvFileList];
  if (list.Bytes != nullptr)
    lines.push_back("the uninstaller removes only: " +
                    ReplaceAll(NameForDisplay(std::string(list.Bytes, list.Bytes + list.Length)),
                               "\r\n", ", "));
  return lines;
}

// These are the same rules as CheckNames about the main program, duplicates and short names, for a
// list with no product file lines to point to.
bool CheckProductNames(const std::vector<std::string>& names, const std::string& mainName,
                       std::string* reason) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameFileName(names[i], mainName)) {
      *reason = "\"" + NameForDisplay(names[i]) + "\" has the main program's name (" +
                NameForDisplay(mainName) +
                "): the installer decodes the archive into that file and could not extract it";
      return false;
    }
    for (size_t j = 0; j < i; ++j) {
      if (SameFileName(names[i], names[j])) {
        *reason = "\"" + NameForDisplay(names[j]) + "\" and \"" + NameForDisplay(names[i]) +
                  "\" name the same file on Windows; one would overwrite the other";
        return false;
      }
    }
  }
  std::vector<std::string> all = {mainName};
  all.insert(all.end(), names.begin(), names.end());
  size_t shortAt = 0, longAt = 0;
  if (FindShortNameClash(all, &shortAt, &longAt)) {
    *reason = ShortNameClashText(all[shortAt], all[longAt]);
    return false;
  }
  return true;
}

namespace {

// The characters of a short (8.3) name besides letters and digits.
bool IsShortNameCharacter(unsigned char c) {
  // Besides letters and digits, only these characters may appear in a short name. A byte beyond
  // ASCII is never one of them.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Whether name is an 8.3 name in any letter case: 1 to 8 characters, at most one dot, then 1
// to 3. Such a name is its own short name; Windows gives every other one a short name of the
// form BASE~N.EXT (or, after a few, one made from a hash), in the OEM code page: a character
// beyond ASCII is taken as making the name long.
bool IsShortName(const std::string& name) {
  // For example, "README.TXT" and "A~1.TXT" are short, while "LONGNAME1.TXT" (9 characters in the
  // base) and "a.b.c" (an extension "b.c" with a dot) are not.
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  // A trailing dot with nothing after it, as in "NAME.", does not count as short.
  if (base.empty() || base.size() > 8 || extension.size() > 3 ||
      (dot != std::string::npos && extension.empty()))
    return false;
  for (unsigned char c : base + extension)
    if (!IsShortNameCharacter(c)) return false;
  return true;
}

}  // namespace

// This looks for a name of 8.3 form whose base holds '~' followed by a digit, and pairs it with
// the first name that is not 8.3. Any long name counts, whether or not it resembles the short one.
// For example, {"SETUP.EXE", "PROGRA~1.DAT", "Program Data.dat"} gives indexes 1 and 2.
bool FindShortNameClash(const std::vector<std::string>& names, size_t* shortAt, size_t* longAt) {
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string base = names[i].substr(0, names[i].find('.'));
    const size_t tilde = base.find('~');
    if (!IsShortName(names[i]) || tilde == std::string::npos || tilde + 1 >= base.size() ||
        base[tilde + 1] < '0' || base[tilde + 1] > '9')
      continue;
    for (size_t j = 0; j < names.size(); ++j) {
      // The short candidate itself is 8.3, so it is skipped here and never paired with itself.
      if (IsShortName(names[j])) continue;
      *shortAt = i;
      *longAt = j;
      return true;
    }
  }
  return false;
}

std::string ShortNameClashText(const std::string& shortName, const std::string& longName) {
  // The text names both files and tells the user how to avoid the clash: no name with '~' and a
  // digit beside a long name.
  return "\"" + NameForDisplay(shortName) + "\" has the form of a short name, which Windows gives " +
         "a long name such as \"" + NameForDisplay(longName) +
         "\" beside it (on FAT and most NTFS drives): it may be that file's other name, and " +
         "writing one would overwrite the other; rename it (no name with ~ and a digit goes " +
         "beside a name longer than 8.3)";
}

void WarnAboutProduct(const std::vector<std::string>& names) {
  // This only warns. The product is still accepted when none of its files is the uninstaller.
  bool uninstaller = false;
  for (const std::string& name : names) uninstaller = uninstaller || SameFileName(name, UninstallerFile);
  if (!uninstaller) {
    PrintWarning(std::string("none of the files is ") + UninstallerFile +
                 ": the uninstall entry the installer writes will point to a missing program");
  }
}
