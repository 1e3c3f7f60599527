// compress and expand: a bare archive stream made from a file, and decoded to one.
#include <cstdint>
#include <string>
#include <vector>

#include "archive_codec.h"
#include "command_line.h"
#include "commands.h"
#include "file_io.h"
#include "terminal.h"

namespace {

// Printed for --help and after each usage error.
const char CompressHelp[] =
    "usage: mksetup compress IN OUT\n"
    "Compresses the file IN into the bare archive stream OUT (LZHUF coding, no length prefix).\n";

const char ExpandHelp[] =
    "usage: mksetup expand IN OUT SIZE\n"
    "Decodes the bare archive stream IN into OUT, exactly SIZE bytes (0 to 2147483647).\n"
    "Fails when the stream ends before SIZE bytes are decoded.\n";

}  // namespace

// Takes no options and exactly IN and OUT. IN is read whole with no size limit, from a stream such
// as a pipe too, and OUT is written by WriteWholeFile, replacing what is there. The first failing
// step stops the rest with ExitFailed.
int CompressCommand(int argc, char** argv) {
  CommandLine line;
  std::string reason;
  int exitCode = ExitOk;
  if (!StartCommand(argc, argv, {}, {}, CompressHelp, 2, 2, "IN and OUT", &line, &exitCode)) {
    return exitCode;
  }
  std::vector<uint8_t> data, stream;
  if (!ReadWholeFile(line.Operands[0], &data, &reason, UINT64_MAX, FileKind::AlsoStream) || !CompressBytes(data, &stream, &reason) ||
      !WriteWholeFile(line.Operands[1], {&stream}, &reason)) {
    PrintError(reason);
    return ExitFailed;
  }
  PrintLine(line.Operands[1] + ": " + std::to_string(data.size()) + " bytes compressed to " +
            std::to_string(stream.size()) + " bytes");
  return ExitOk;
}

int ExpandCommand(int argc, char** argv) {
  CommandLine line;
  std::string reason;
  int exitCode = ExitOk;
  if (!StartCommand(argc, argv, {}, {}, ExpandHelp, 3, 3, "IN, OUT and SIZE", &line, &exitCode)) {
    return exitCode;
  }
  int64_t size = 0;
  if (!ParseNumber(line.Operands[2], 0, INT32_MAX, &size)) {
    PrintError("SIZE \"" + line.Operands[2] + "\" is not a number from 0 to 2147483647");
    return ExitUsage;
  }
  const int32_t want = static_cast<int32_t>(size);
  NewFile out;
  DecodeReport report;
  // Each decoded run goes straight to the NewFile, so OUT appears only on commit. A write
  // failure's message lands in reason.
  const DecodeSink sink = [&](const uint8_t* bytes, size_t count) {
    return WriteNewFile(&out, bytes, count, &reason);
  };
  if (!OpenNewFile(line.Operands[1], &out, &reason)) {
    PrintError(reason);
    return ExitFailed;
  }
  std::string decodeReason;
  if (!DecodeFiles({line.Operands[0]}, want, sink, &report, &decodeReason)) {
    AbandonNewFile(&out);
    // reason stays empty unless the sink failed, so a write failure is named in place of the
    // decoder's own message.
    PrintError(reason.empty() ? decodeReason : reason);
    return ExitFailed;
  }
  // With want above 0, more read requests than stream bytes plus one is taken as the stream ending
  // before SIZE bytes, as the help says, and the output is abandoned.
  if (want > 0 && report.Requests > report.StreamBytes + 1) {
    AbandonNewFile(&out);
    PrintError(line.Operands[0] + ": " + StreamEndProblem(report, want));
    return ExitFailed;
  }
  if (!CommitNewFile(&out, &reason)) {
    PrintError(reason);
    return ExitFailed;
  }
  PrintLine(line.Operands[1] + ": " + std::to_string(report.StreamBytes) + " bytes expanded to " +
            std::to_string(size) + " bytes");
  return ExitOk;
}
