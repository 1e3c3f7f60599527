// list and verify: what a setup program's file list says, and whether a disk set installs.
#include <cstdint>
#include <filesystem>
#include <utility>

#include "archive_codec.h"
#include "command_line.h"
#include "commands.h"
#include "file_io.h"
#include "media/copy_stage_pure.h"
#include "media/trailer_pure.h"
#include "product_file.h"
#include "run/profile.h"
#include "setup_program.h"
#include "setup_trailer.h"
#include "terminal.h"
#include "text_encoding.h"
#include "volumes.h"

namespace fs = std::filesystem;

namespace {

const char ListHelp[] =
    "usage: mksetup list SETUP.EXE\n"
    "Shows the file list appended to SETUP.EXE: each file's name, offset and size in the\n"
    "unpacked archive, and the unpacked size; then each volume's length and CRC-32 as the\n"
    "installer will check them (a program packed without them says so), and the values of\n"
    "a product file that it carries, one line each. Like the installer, it refuses a program\n"
    "whose appended parts do not match the CRC-32 at its end, naming the part that is damaged:\n"
    "the file list, the volume sums, the product record or that sum block itself.\n";

const char VerifyHelp[] =
    "usage: mksetup verify DIR [--volume NAME]\n"
    "Checks the disk set in DIR as the installer will use it: the setup program in DIR/disk1 and\n"
    "its file list, the volumes DIR/disk1/NAME, DIR/disk2/NAME with .002, ... (default the\n"
    "installer's volume name), each volume's length and CRC-32 against the sums the setup\n"
    "program carries (the installer refuses a volume that fails them, and a program whose sums\n"
    "leave out a disk it reads), and that the joined archive decodes to exactly the unpacked\n"
    "size. A set packed without sums is decoded only:\n"
    "a changed byte that leaves the stream's length as it was decodes to other bytes unnoticed.\n"
    "The setup program's file list, volume sums and product record must match the CRC-32 at its\n"
    "end, as the installer checks them; a damaged part is named.\n"
    "A setup program packed with a product file is read with that product's main program and\n"
    "volume name, and its values are shown, one line each; a damaged record is refused.\n"
    "A signed setup program is said to be signed; its file list is read in front of the\n"
    "signature, which must end the file. The signature itself is not checked.\n";

// Returns text unchanged when it already fills width, so a long value is never cut and only pushes
// the columns right; otherwise spaces go in front when right is set, behind when not. Example:
// Padded("42", 5, true) gives "   42".
std::string Padded(const std::string& text, size_t width, bool right) {
  if (text.size() >= width) return text;
  std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

// Finds the one .exe in disk that carries a file list, and reads it into *program. false with
// *reason otherwise: none, more than one, or the one whose end is damaged (named by its part).
bool FindSetupProgram(const std::string& disk, std::string* setup, PackedProgram* program,
                      std::string* reason) {
  // The error_code overloads keep the filesystem calls from throwing; a folder that cannot be
  // checked counts as no folder.
  std::error_code error;
  if (!fs::is_directory(fs::path(disk), error)) {
    *reason = disk + ": no such folder";
    return false;
  }
  std::vector<std::string> found, refused;
  std::string damage;
  // If the folder cannot be listed, error is set and the loop sees no entries, so the result is
  // the "holds no setup program" message.
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(disk), error)) {
    const std::string name = entry.path().filename().string();
    // Names shorter than four characters, names not ending in .exe by SameFileName's comparison,
    // and anything that is not a regular file are skipped silently, without going into refused.
    if (name.size() < 4 || !SameFileName(name.substr(name.size() - 4), ".exe") ||
        !entry.is_regular_file(error)) {
      continue;
    }
    const std::string path = JoinDir(disk, name);
    std::string why;
    PackedProgram read;
    const PackedResult result = ReadPackedProgram(path, &read, &why);
    // Only None and Unreadable are held against a program; any other result, damaged or not, makes
    // it a candidate. The refused reasons are reported only when no candidate is found.
    if (result == PackedResult::None || result == PackedResult::Unreadable) {
      refused.push_back(name + ": " + why);
      continue;
    }
    found.push_back(path);
    // Only an Ok read fills *program. damage keeps the last candidate's text, which matters only
    // when exactly one candidate is found.
    if (result == PackedResult::Ok) {
      *program = std::move(read);
      damage.clear();
    } else {
      damage = why;
    }
  }
  // With exactly one candidate, *setup is set even when its end is damaged, but the result is then
  // false and *reason names the damage.
  if (found.size() == 1) {
    *setup = found[0];
    *reason = damage;
    return damage.empty();
  }
  if (found.empty()) {
    *reason = disk + " holds no setup program with a valid file list";
    for (const std::string& r : refused) *reason += "\n  " + r;
  } else {
    *reason = disk + " holds more than one program with a file list:";
    for (const std::string& f : found) *reason += "\n  " + f;
  }
  return false;
}

// Warnings about a list that readers accept but a builder would not make: gaps or overlaps
// between the entries, a last entry that ends before the unpacked size, an empty main program.
void WarnAboutLayout(const SetupTrailer& trailer) {
  // expected starts at the first entry's offset, the main program's length, so the first entry
  // never warns. Example: offsets 1000 and 1500 with a first size of 500 raise no warning.
  int64_t expected = trailer.Entries.front().Offset;
  if (expected == 0) PrintWarning("the main program is empty (the first file starts at offset 0)");
  for (size_t i = 0; i < trailer.Entries.size(); ++i) {
    const TrailerRecord& entry = trailer.Entries[i];
    if (entry.Offset != expected) {
      PrintWarning("entry " + std::to_string(i + 1) + " (\"" + entry.Name + "\") starts at " +
                   std::to_string(entry.Offset) + ", not where the previous one ends (" +
                   std::to_string(expected) + ")");
    }
    // Widened to 64 bits before the size is added, so the end of an entry near the top of the
    // offset range does not wrap.
    expected = static_cast<int64_t>(entry.Offset) + entry.Size;
  }
  // After the loop, expected is where the last entry ends.
  if (expected != trailer.UnpackedSize) {
    PrintWarning("the last entry ends at " + std::to_string(expected) + ", not at the unpacked size " +
                 std::to_string(trailer.UnpackedSize));
  }
}

// The product record's values, one line each, under a heading; nothing for a program packed
// without one.
void ShowProductRecord(const ProductItem* items) {
  // An empty list means the program carries no product record, and nothing is printed, not even
  // the heading.
  const std::vector<std::string> lines = ProductRecordLines(items);
  if (lines.empty()) return;
  PrintLine("product values:");
  for (const std::string& text : lines) PrintLine("  " + text);
}

}  // namespace

int ListCommand(int argc, char** argv) {
  CommandLine line;
  std::string reason;
  int exitCode = ExitOk;
  if (!StartCommand(argc, argv, {}, {}, ListHelp, 1, 1, "one SETUP.EXE", &line, &exitCode)) {
    return exitCode;
  }
  const std::string& setup = line.Operands[0];
  PackedProgram program;
  // Any result but Ok is refused, including a program that has a file list but a damaged end;
  // reason says which part.
  if (ReadPackedProgram(setup, &program, &reason) != PackedResult::Ok) {
    PrintError(reason);
    return ExitFailed;
  }
  const SetupTrailer& trailer = program.End.Trailer;
  PrintLine("  #  " + Padded("name", 19, false) + Padded("offset", 12, true) + Padded("size", 12, true));
  for (size_t i = 0; i < trailer.Entries.size(); ++i) {
    const TrailerRecord& entry = trailer.Entries[i];
    // Padded by characters, which are the stored name's bytes.
    const std::string pad(entry.Name.size() < 19 ? 19 - entry.Name.size() : 0, ' ');
    // NameForDisplay changes only what is shown; the padding comes from the stored name's byte
    // count, so columns line up when each byte is one character.
    PrintLine(Padded(std::to_string(i + 1), 3, true) + "  " + NameForDisplay(entry.Name) + pad +
              Padded(std::to_string(entry.Offset), 12, true) +
              Padded(std::to_string(entry.Size), 12, true));
  }
  // The main program fills the unpacked archive in front of the first file, so its size is the
  // first entry's offset.
  PrintLine("unpacked size " + std::to_string(trailer.UnpackedSize) + " bytes, main program " +
            std::to_string(trailer.Entries.front().Offset) + " bytes");
  const VolumeSums& sums = program.End.Sums;
  // A count of zero means the program was packed without sums.
  if (sums.Count == 0) {
    PrintLine("no volume sums: the installer copies the volumes unchecked");
  } else {
    PrintLine("volume sums:");
    // Volumes are numbered from 1 on screen; sums.Volumes is indexed from 0.
    for (int k = 1; k <= sums.Count; ++k)
      PrintLine("  volume " + std::to_string(k) + "  " + SumText(sums.Volumes[k - 1]));
  }
  ShowProductRecord(program.End.Items);
  return ExitOk;
}

int VerifyCommand(int argc, char** argv) {
  CommandLine line;
  std::string reason;
  int exitCode = ExitOk;
  if (!StartCommand(argc, argv, {"--volume"}, {}, VerifyHelp, 1, 1, "one DIR", &line, &exitCode)) {
    return exitCode;
  }
  const std::string& dir = line.Operands[0];
  std::string setup;
  PackedProgram program;
  std::vector<std::string> names;
  // The setup program is looked for only in DIR/disk1, and verification stops if none is found,
  // more than one is found, or its end is damaged.
  if (!FindSetupProgram(JoinDir(dir, "disk1"), &setup, &program, &reason)) {
    PrintError(reason);
    return ExitFailed;
  }
  const SetupTrailer& trailer = program.End.Trailer;
  const ProductItem* const items = program.End.Items;
  // A product's record names the main program and the volumes the installer will use.
  auto recorded = [&](uint16_t value, const std::string& builtIn) {
    // The Pv constant indexes the record's items; an item with null Bytes, for example in a
    // program without a record, falls back to the installer's built-in name.
    const ProductItem& item = items[value];
    return item.Bytes == nullptr ? builtIn : std::string(item.Bytes, item.Bytes + item.Length);
  };
  // --volume wins when given; otherwise the name comes from the record or the built-in VolumeFile.
  const std::string volume =
      OptionValue(line, "--volume", NameForDisplay(recorded(PvVolume, VolumeFile)));
  // Checked before it is used to build any volume path.
  if (!CheckVolumeName(volume, &reason)) {
    PrintError(reason);
    return ExitFailed;
  }
  for (const TrailerRecord& entry : trailer.Entries) names.push_back(entry.Name);
  // The file list's names are checked against the main program name the installer will use.
  if (!CheckProductNames(names, recorded(PvMainProgram, MainProgramFile), &reason)) {
    PrintError(setup + ": " + reason);
    return ExitFailed;
  }

  // The volumes as the installer joins them: as many as its disk count says.
  int32_t diskCount = 0;
  int volumes = 0;
  // volumes, read from the setup program's disk count, is the number of volumes the installer
  // joins.
  if (!ReadDiskCountOf(setup, &diskCount, &volumes, &reason)) {
    PrintError(reason);
    return ExitFailed;
  }
  const VolumeSums& sums = program.End.Sums;
  if (sums.Count == 0) PrintWarning(setup + " carries no volume sums: the volumes are not checked");
  // Sums that cover at least the volumes read pass; fewer are refused, since the remaining disks
  // would be copied unchecked.
  if (sums.Count != 0 && sums.Count < volumes) {
    PrintError(setup + ": its volume sums cover " + std::to_string(sums.Count) + " of the " +
               std::to_string(volumes) + " disks that it reads; the installer refuses it, as "
               "the others would go in unchecked");
    return ExitFailed;
  }
  std::vector<std::string> paths;
  std::vector<std::string> summary;
  uint64_t length = 0;
  // The loop runs to MaxDiskCount, not to volumes, so a volume file beyond the count is found and
  // warned about, though never read.
  for (int k = 1; k <= MaxDiskCount; ++k) {
    const std::string path = JoinDir(JoinDir(dir, "disk" + std::to_string(k)), VolumeName(volume, k));
    const bool there = IsRegularFile(path);
    if (k > volumes) {
      if (there) {
        PrintWarning(path + " is not read: " + setup + " reads " + std::to_string(volumes) +
                     " disk" + (volumes == 1 ? "" : "s"));
      }
      continue;
    }
    if (!there) {
      PrintError(setup + " reads " + std::to_string(volumes) + " volumes, but " + path +
                 " is missing");
      return ExitFailed;
    }
    // The length is used only for the summary line; the sum check below reads the file again.
    if (!FileLength(path, &length, &reason)) {
      PrintError(reason);
      return ExitFailed;
    }
    // Only volumes that have a sum are checked, and both the size and the CRC-32 must match.
    if (k <= sums.Count) {
      VolumeSum sum;
      if (!SumFile(path, &sum, &reason)) {
        PrintError(reason);
        return ExitFailed;
      }
      const VolumeSum& recorded = sums.Volumes[k - 1];
      if (sum.Size != recorded.Size || sum.Crc != recorded.Crc) {
        PrintError("disk " + std::to_string(k) + " is damaged: " + path + " has " + SumText(sum) +
                   ", but " + setup + " was packed with " + SumText(recorded));
        return ExitFailed;
      }
    }
    // paths stays in disk order, the order in which the volumes are joined for decoding.
    paths.push_back(path);
    summary.push_back("  " + path + "  " + std::to_string(length) + " bytes" +
                      (k <= sums.Count ? ", CRC-32 checked" : ""));
  }

  DecodeReport report;
  // The sink accepts and drops every block, so decoding only measures the stream and fills report.
  const DecodeSink discard = [](const uint8_t*, size_t) { return true; };
  if (!DecodeFiles(paths, trailer.UnpackedSize, discard, &report, &reason)) {
    PrintError(reason);
    return ExitFailed;
  }
  // A non-empty text means the decoded stream does not end as the unpacked size requires.
  std::string problem = StreamEndProblem(report, trailer.UnpackedSize);
  if (!problem.empty()) {
    PrintError(problem);
    return ExitFailed;
  }
  // The layout and product warnings come only after every check has passed and never change the
  // exit code.
  WarnAboutLayout(trailer);
  WarnAboutProduct(names);

  PrintLine("OK: " + setup + ": " + std::to_string(trailer.Entries.size()) +
            " files after a main program of " + std::to_string(trailer.Entries.front().Offset) +
            " bytes, unpacked size " + std::to_string(trailer.UnpackedSize));
  PrintLine("archive size " + std::to_string(report.StreamBytes) + " bytes in " + std::to_string(volumes) +
            " volumes:");
  for (const std::string& text : summary) PrintLine(text);
  ShowProductRecord(items);
  // A non-zero Table is the size of the signature behind the file list.
  if (program.Table != 0) {
    PrintLine(setup + " is signed: a signature of " + std::to_string(program.Table) +
              " bytes follows its file list (its certificates are not checked here)");
  }
  return ExitOk;
}
