/*
 * Writes and reads the lines of the kept list. KeptLine gives "K n path" or "W path" ending in CR
 * LF. ReadKeptList checks the header, then parses each ended line back into an item, and refuses
 * the whole list at the first malformed line. KeptPathPlaced decides whether a listed path lies
 * where a put-back may act.
 */
#include "system/rollback_pure.h"

#include "run/texts.h"
#include "system/files_pure.h"

std::string KeptLine(const KeptItem& item) {
  std::string line = item.Number != 0 ? "K " : "W ";
  if (item.Number != 0) {
    line += Decimal(item.Number).Digits;
    line += ' ';
  }
  line += item.Path;
  line += "\r\n";
  return line;
}

namespace {

// Reads a decimal number of 1 to 9 digits at text[*at] followed by a blank; false without one.
bool ReadNumber(const std::string& text, size_t* at, uint32_t* number) {
  uint32_t value = 0;
  size_t digits = 0;
  // Reading stops at a tenth digit, which the check below then rejects. An accepted number
  // therefore has at most nine digits and fits a uint32_t; "0" is refused as well.
  for (; *at < text.size() && text[*at] >= '0' && text[*at] <= '9' && digits < 10; ++*at, ++digits)
    value = value * 10 + static_cast<uint32_t>(text[*at] - '0');
  if (digits == 0 || digits > 9 || value == 0 || *at >= text.size() || text[*at] != ' ')
    return false;
  ++*at;
  *number = value;
  return true;
}

}  // namespace

bool ReadKeptList(const std::string& text, std::vector<KeptItem>* items) {
  items->clear();
  const std::string header = std::string(KeptListHeader) + "\r\n";
  if (text.compare(0, header.size(), header) != 0) return false;
  for (size_t start = header.size();;) {
    const size_t end = text.find("\r\n", start);
    // A line without its CR LF ends the reading with success and is left out, since it was never
    // wholly on the disk.
    if (end == std::string::npos) return true;  // a last line that never ended
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    KeptItem item = {0, std::string()};
    // Parsing starts after the letter and its blank. For "K 3 C:\MG\Pelworth.Exe", ReadNumber
    // gives 3 and moves at to 4, where the path begins.
    size_t at = 2;
    if (line.size() < 3 || line[1] != ' ') return false;
    if (line[0] == 'K') {
      if (!ReadNumber(line, &at, &item.Number)) return false;
    } else if (line[0] != 'W') {
      return false;
    }
    item.Path = line.substr(at);
    if (!RecordPathUsable(item.Path)) return false;
    items->push_back(item);
  }
}

bool KeptPathPlaced(const RecordPlaces& places, const std::string& path) {
  const std::string kept = JoinPath(places.Folder, KeptFolderName);
  // The kept folder lies below the destination, so it and anything inside it are refused before
  // the placement rules are asked.
  if (SameRecordPath(path, kept) || RecordPathBelow(path, kept)) return false;
  return RecordItemPlaced(places, {RecordKind::File, 0, path}) ||
         RecordItemPlaced(places, {RecordKind::HelpBook, 0, path});
}
