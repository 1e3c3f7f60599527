/*
 * Builds and reads the lines of install records and judges the paths they hold. A record is a
 * header whose last character is a version digit (1 or 2), followed by lines that each hold a kind
 * letter, a blank, an optional decimal size and hex CRC, and then a path or a name, ended by CR
 * LF. RecordLine writes such lines, while RecordHeaderAt and ReadRecordLine parse them.
 * ReadRecordChain joins a record with the earlier records stored behind it, which NextRecordAt
 * finds. The path tests compare ASCII letters without regard to case and ignore trailing
 * backslashes, and RecordItemFits and RecordItemPlaced use them to decide whether an item belongs
 * to the given folder and places.
 */
#include "system/install_record_pure.h"

#include "run/texts.h"
#include "system/files_pure.h"

namespace {

constexpr size_t MaxSizeDigits = 19;  // below 2^63 whatever the digits

bool SameIgnoringCase(const std::string& a, size_t aLength, const std::string& b,
                      size_t bLength) {
  if (aLength != bLength) return false;
  for (size_t i = 0; i < aLength; ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// The length of path without its trailing backslashes, but for a root's ("C:\").
size_t TrimmedLength(const std::string& path) {
  size_t n = path.size();
  while (n > 3 && path[n - 1] == '\\') --n;
  return n;
}

bool HasSize(RecordKind kind) { return kind == RecordKind::File || kind == RecordKind::HelpBook; }

bool KnownKind(char c, int version) {
  for (char known : {'R', 'F', 'H', 'G', 'L', 'E', 'D', 'N'})
    if (c == known) return c != 'N' || version >= 2;
  return false;
}

constexpr int CrcDigits = 8;  // hex

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Only upper-case hex digits are accepted, which is the form RecordLine writes.
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The decimal number of 1 to MaxSizeDigits digits at *at in text, before end; moves *at past
// it. False without a digit or with too many.
bool ReadDecimal(const std::string& text, size_t* at, size_t end, uint64_t* value) {
  size_t digits = 0;
  *value = 0;
  // Digits are read up to the first non-digit even beyond MaxSizeDigits, so *at always ends past
  // all of them. A run of more than 19 digits, which could overflow, is then refused by the digit
  // count.
  for (; *at < end && text[*at] >= '0' && text[*at] <= '9'; ++*at, ++digits)
    *value = *value * 10 + static_cast<uint64_t>(text[*at] - '0');
  return digits > 0 && digits <= MaxSizeDigits;
}

// A part of path after its root ("X:\") that would change its meaning: "." or "..".
bool HasDotPart(const std::string& path) {
  size_t start = 3;
  // Parts start after the root at index 3, and i runs up to path.size() so that the last part is
  // checked as well. For example, "C:\a\..\b" is found, while "C:\..a" and "C:\.a" are not.
  for (size_t i = start; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '\\') continue;
    const size_t n = i - start;  // the part from start up to i
    if ((n == 1 || n == 2) && path[start] == '.' && path[i - 1] == '.') return true;
    start = i + 1;
  }
  return false;
}

bool KeyNameUsable(const std::string& name) {
  if (name.empty() || name.size() >= MaxRecordPath) return false;
  for (char c : name)
    if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

}  // namespace

std::string RecordLine(RecordKind kind, const std::string& text, uint64_t size, uint32_t crc) {
  // The kind's value is its letter, and it comes first: RecordLine(File, "C:\A\b", 12, 0x1F) gives
  // "F 12 0000001F C:\A\b" followed by CR LF. A Count line holds only its number after the blank.
  std::string line(1, static_cast<char>(kind));
  line += ' ';
  if (HasSize(kind) || kind == RecordKind::Count) {
    line += Decimal(static_cast<int64_t>(size)).Digits;
    if (kind != RecordKind::Count) line += ' ';
  }
  if (HasSize(kind)) {
    // Always writes eight hex digits, the most significant first, so 0x1F becomes "0000001F", the
    // CrcDigits that ReadRecordLine expects.
    for (int shift = 28; shift >= 0; shift -= 4) line += "0123456789ABCDEF"[(crc >> shift) & 0xF];
    line += ' ';
  }
  line += text;
  line += "\r\n";
  return line;
}

bool RecordHeaderAt(const std::string& text, size_t* offset, int* version) {
  // The header up to its version digit, then the digit, then CR LF.
  size_t at = *offset;
  for (const char* c = InstallRecordHeader; c[1] != '\0'; ++c, ++at)
    if (at >= text.size() || text[at] != *c) return false;
  // Every character is checked against the text's size before it is read, so a short text fails
  // instead of reading past its end. *offset moves past the CR LF only on success.
  if (text.size() < at + 3 || (text[at] != '1' && text[at] != '2') || text[at + 1] != '\r' ||
      text[at + 2] != '\n')
    return false;
  if (version != nullptr) *version = text[at] - '0';
  *offset = at + 3;
  return true;
}

bool ReadRecordLine(const std::string& text, size_t* offset, RecordItem* item, int version) {
  const size_t start = *offset;
  size_t end = text.find('\n', start);
  // A last line without '\n' is not read; *offset moves to the end so that the caller's loop
  // stops.
  if (end == std::string::npos) {
    *offset = text.size();
    return false;
  }
  *offset = end + 1;
  // "K x" and CR LF: the kind, a blank, then at least one character.
  if (end - start < 4 || text[--end] != '\r' || !KnownKind(text[start], version) ||
      text[start + 1] != ' ')
    return false;
  // end now points at the '\r' (it was decremented in the test above), so the text stops before CR
  // LF. The shortest line accepted is "K x" plus '\r', which is four characters before the '\n'.
  item->Kind = static_cast<RecordKind>(text[start]);
  item->Size = 0;
  item->Crc = 0;
  item->CrcKnown = false;
  item->Text.clear();
  size_t at = start + 2;
  if (item->Kind == RecordKind::Count) return ReadDecimal(text, &at, end, &item->Size) && at == end;
  if (HasSize(item->Kind)) {
    if (!ReadDecimal(text, &at, end, &item->Size) || at >= end || text[at++] != ' ') return false;
    // Version-1 lines carry no CRC, so CrcKnown stays false and the text follows the blank after
    // the size.
    if (version >= 2) {
      for (int i = 0; i < CrcDigits; ++i, ++at) {
        const int digit = at < end ? HexValue(text[at]) : -1;
        if (digit < 0) return false;
        item->Crc = item->Crc << 4 | static_cast<uint32_t>(digit);
      }
      if (at >= end || text[at++] != ' ') return false;
      item->CrcKnown = true;
    }
  }
  item->Text = text.substr(at, end - at);
  // The entry's text is judged as a key name; the text of every other kind is judged as a full
  // record path.
  return item->Kind == RecordKind::Entry ? KeyNameUsable(item->Text)
                                         : RecordPathUsable(item->Text);
}

size_t NextRecordAt(const std::string& text, size_t from) {
  // Only a header right after a '\n' counts, never one at from itself, so a call at the start of a
  // record finds the record behind it; with none found, the end of the text is returned.
  for (size_t at = text.find('\n', from); at != std::string::npos; at = text.find('\n', at + 1)) {
    size_t header = at + 1;
    if (RecordHeaderAt(text, &header)) return at + 1;
  }
  return text.size();
}

bool ReadRecordChain(const std::string& text, const std::string& product,
                     std::vector<RecordItem>* items) {
  items->clear();
  size_t end = NextRecordAt(text, 0);
  int version = 0;
  // The first record must parse in full and be of InstallRecordVersion. An earlier record that
  // fails to parse, names no Entry of product, or starts with another first item only ends the
  // chain; the result is still true.
  if (!ReadRecordItems(
          text.substr(0, end), [&](const RecordItem& item) { items->push_back(item); }, &version) ||
      version != InstallRecordVersion)
    return false;
  while (end < text.size()) {
    const size_t start = end;
    end = NextRecordAt(text, start);
    std::vector<RecordItem> earlier;
    // ofProduct can only be true after at least one item was pushed, so earlier.front() is read
    // only when earlier is not empty.
    bool ofProduct = false;
    if (!ReadRecordItems(text.substr(start, end - start), [&](const RecordItem& item) {
          ofProduct = ofProduct || (item.Kind == RecordKind::Entry && item.Text == product);
          earlier.push_back(item);
        }) ||
        !ofProduct || !SameRecordPath(earlier.front().Text, items->front().Text))
      break;
    for (const RecordItem& item : earlier) {
      // An earlier item is added only when no item of the same kind and path is there already, so
      // the newest record's size and CRC take precedence.
      bool known = false;
      for (const RecordItem& have : *items)
        known = known || (have.Kind == item.Kind && SameRecordPath(have.Text, item.Text));
      if (!known) items->push_back(item);
    }
  }
  return true;
}

std::string RebasedPath(const std::string& path, const std::string& from, const std::string& to) {
  if (SameRecordPath(path, from)) return to;
  if (!RecordPathBelow(path, from)) return path;
  // For example, "C:\Old\A\b" moved from "C:\Old" to "D:\New" gives "D:\New\A\b". With a root such
  // as "C:\" as from, the three characters of the root are skipped and no separator.
  return JoinPath(to, path.substr(TrimmedLength(from) + (from[TrimmedLength(from) - 1] != '\\')));
}

bool RecordPathUsable(const std::string& path) {
  // A network path such as "\\server\share" fails IsFullPath and is refused here. The only ':'
  // allowed is the drive's, at index 1.
  if (!IsFullPath(path) || path.size() >= MaxRecordPath) return false;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || c == '/' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|' || (c == ':' && i != 1))
      return false;
    if (c == '\\' && i > 2 && path[i - 1] == '\\') return false;  // an empty part
  }
  return !HasDotPart(path);
}

bool SameRecordPath(const std::string& a, const std::string& b) {
  // An empty a is never the same as anything, not even an empty b; "C:\A\" and "c:\a" are the
  // same.
  return !a.empty() && SameIgnoringCase(a, TrimmedLength(a), b, TrimmedLength(b));
}

bool RecordPathBelow(const std::string& path, const std::string& folder) {
  const size_t n = TrimmedLength(folder);
  // A folder shorter than a root, such as "" or "C:", holds nothing.
  if (n < 3) return false;
  const bool root = folder[n - 1] == '\\';  // "C:\": its files follow at once
  const size_t prefix = root ? n : n + 1;
  // With the folder "C:\A" (n 4, prefix 5), "C:\A\b" is below it. "C:\AB" fails at index 4, and
  // "C:\A\" and "C:\A\\b" fail at the prefix. With the root "C:\" (prefix 3), "C:\b" is below it.
  if (path.size() <= prefix || path[prefix] == '\\') return false;
  if (!root && path[n] != '\\') return false;
  return SameIgnoringCase(path, n, folder, n);
}

bool RecordItemFits(const std::string& folder, const RecordItem& item) {
  // Help books, help indexes and shortcuts are judged here by their extension alone;
  // RecordItemPlaced then checks where they lie.
  switch (item.Kind) {
    case RecordKind::Count:
      return false;
    case RecordKind::Folder:
      return SameRecordPath(item.Text, folder);
    case RecordKind::File:
      return RecordPathBelow(item.Text, folder);
    case RecordKind::HelpBook:
      return IsHelpFile(item.Text);
    case RecordKind::HelpIndex:
      return UpperExtension(item.Text) == ".GID";
    case RecordKind::Shortcut:
      return UpperExtension(item.Text) == ".LNK";
    case RecordKind::Entry:
      return KeyNameUsable(item.Text);
    case RecordKind::CreatedFolder:
      // A created folder is either the destination or one above it: for "C:\A\B", "C:\A" fits and
      // "C:\X" does not.
      return SameRecordPath(item.Text, folder) || RecordPathBelow(folder, item.Text);
  }
  return false;
}

namespace {

// True when path lies directly in folder (not below a folder of it).
bool DirectlyIn(const std::string& path, const std::string& folder) {
  // No further backslash may follow the folder and its separator: "C:\H\x.hlp" lies directly in
  // "C:\H", while "C:\H\s\x.hlp" does not.
  return !folder.empty() && RecordPathBelow(path, folder) &&
         path.find('\\', TrimmedLength(folder) + 1) == std::string::npos;
}

// True when path lies directly in the help folder under a name that the file list names (any
// name without a list), as the help book name.
bool ListedInHelpFolder(const RecordPlaces& places, const std::string& path,
                        const std::string& name) {
  return DirectlyIn(path, places.HelpFolder) &&
         (places.FileList.empty() || InFileList(places.FileList, name));
}

}  // namespace

bool RecordItemPlaced(const RecordPlaces& places, const RecordItem& item) {
  if (!RecordItemFits(places.Folder, item)) return false;
  // For a text without '\', rfind gives npos and npos + 1 wraps to 0, so name is then the whole
  // text.
  const std::string name = item.Text.substr(item.Text.rfind('\\') + 1);
  switch (item.Kind) {
    case RecordKind::HelpBook:
      return ListedInHelpFolder(places, item.Text, name);
    case RecordKind::HelpIndex:
      // A help index is accepted in the destination, or directly in the help folder beside a
      // listed book: "x.GID" counts there when "x.HLP" is listed.
      return RecordPathBelow(item.Text, places.Folder) ||
             ListedInHelpFolder(places, item.Text, ReplaceExtension(name, ".HLP"));
    case RecordKind::Shortcut:
      // Outside the destination, a shortcut must lie directly in one of the two programs folders;
      // an empty folder matches nothing.
      return RecordPathBelow(item.Text, places.Folder) || DirectlyIn(item.Text, places.Programs[0]) ||
             DirectlyIn(item.Text, places.Programs[1]);
    default:
      return true;
  }
}

std::string RecordSumsKey(const std::string& company, const std::string& product) {
  // An empty company adds no empty key part: ("", "P") gives "Software\P\Install records".
  return "Software\\" + (company.empty() ? std::string() : company + "\\") + product +
         "\\Install records";
}

bool SharedCountOf(uint32_t type, const uint8_t* data, size_t size, uint32_t* count) {
  // Only a value of four bytes of either type counts, and it is read with the least significant
  // byte first: 01 00 00 00 gives 1.
  if ((type != SharedCountDword && type != SharedCountBinary) || size != 4) return false;
  *count = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
  return true;
}

void SharedCountBytes(uint32_t count, uint8_t bytes[4]) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(count >> (8 * i));
}

std::vector<std::string> RecordHelpBooks(const std::string& text, size_t from) {
  std::vector<std::string> books;
  // Only the lines of the record that starts at from are looked at, up to the next header or the
  // end of the text.
  const size_t end = NextRecordAt(text, from);
  for (size_t at = from; at < end;) {
    size_t next = text.find('\n', at);
    next = next == std::string::npos || next > end ? end : next + 1;
    // "H <size> <crc> <path>" CR LF: the path after the third blank.
    size_t path = text.compare(at, 2, "H ") == 0 ? text.find(' ', at + 2) : std::string::npos;
    // After the second search, path is at the third blank, so "H 12 0000001F C:\W\x.hlp" gives
    // "C:\W\x.hlp". A line without the blanks gives npos and adds nothing.
    if (path < next) path = text.find(' ', path + 1);
    if (path < next && next - path > 3 && text.compare(next - 2, 2, "\r\n") == 0)
      books.push_back(text.substr(path + 1, next - path - 3));
    at = next;
  }
  return books;
}

bool InFileList(const std::string& list, const std::string& name) {
  // start <= size lets a last entry without CR LF, or an empty one after a final CR LF, be
  // compared as well; after the last entry, start becomes size + 2 and the loop ends.
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find("\r\n", start);
    if (end == std::string::npos) end = list.size();
    if (SameEntryName(list.substr(start, end - start), name)) return true;
    start = end + 2;
  }
  return false;
}

std::string RecordedEntry(const std::string& text) {
  size_t at = 0;
  if (!RecordHeaderAt(text, &at)) return std::string();
  // The lines up to the first E line, or up to the next header (no item line starts like one).
  // Each ends with '\n': what c holds at and after at up to it is within the text.
  const char* const c = text.c_str();
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    if (c[at] == 'H' && c[at + 1] == 'V') break;
    if (c[at] != 'E' || c[at + 1] != ' ' || c[end - 1] != '\r') continue;
    std::string key = text.substr(at + 2, end - at - 3);
    if (KeyNameUsable(key)) return key;  // as RecordItemFits has an E line's
    // The first E line decides: when its name is not usable, the result is empty and no later line
    // is tried.
    break;
  }
  return std::string();
}
