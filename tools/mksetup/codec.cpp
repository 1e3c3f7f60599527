// compress and expand, and the codec calls that pack and verify share.
#include <cstdint>
#include <cstdio>
#include <exception>

#include "lzh/lzh_decode.h"
#include "lzh/lzh_encode.h"
#include "mksetup.h"

namespace {

// The decoder's callbacks take no context: one decode runs at a time, over these.
const std::vector<uint8_t>* DecodeStream = nullptr;
// Set by DecodeBytes before LzhDecode and cleared after it. The callbacks dereference them, so
// they are only valid during that call.
DecodeReport* CurrentReport = nullptr;
int32_t DecodeTotal = 0;

// Gives at most one byte per call, whatever count asks for, and counts every call in Requests,
// including calls past the end that give nothing. Requests is therefore both the read position and
// the request count. A stream of n bytes read to its end plus one empty answer gives n + 1.
void StreamSource(uint8_t* buffer, uint16_t count, uint16_t* actual) {
  *actual = 0;
  if (count > 0 && CurrentReport->Requests < DecodeStream->size()) {
    buffer[0] = (*DecodeStream)[static_cast<size_t>(CurrentReport->Requests)];
    *actual = 1;
  }
  ++CurrentReport->Requests;
}

// Takes every block whole into Output. Progress shows only when the total lands exactly on a
// multiple of 65536, so a block that steps over a multiple shows nothing for it.
void OutputSink(const uint8_t* buffer, uint16_t count, uint16_t* actual) {
  CurrentReport->Output.insert(CurrentReport->Output.end(), buffer, buffer + count);
  *actual = count;
  if ((CurrentReport->Output.size() & 0xFFFF) == 0) {
    ShowProgress("decoding", CurrentReport->Output.size(), static_cast<uint64_t>(DecodeTotal));
  }
}

bool EncodeProgress(size_t done, size_t total, void*) {
  ShowProgress("compressing", done, total);
  return true;
}

const char CompressHelp[] =
    "usage: mksetup compress IN OUT\n"
    "Compresses the file IN into the bare archive stream OUT (LZHUF coding, no length prefix).\n";

const char ExpandHelp[] =
    "usage: mksetup expand IN OUT SIZE\n"
    "Decodes the bare archive stream IN into OUT, exactly SIZE bytes (0 to 2147483647).\n"
    "Fails when the stream ends before SIZE bytes are decoded.\n";

}  // namespace

bool CompressBytes(const std::vector<uint8_t>& data, std::vector<uint8_t>* stream,
                   std::string* reason) {
  bool stopped = false;
  *stream = LzhEncode(data.data(), data.size(), EncodeProgress, nullptr, &stopped);
  EndProgress();
  if (stopped || (stream->empty() && !data.empty())) {
    *reason = "the encoder gave no stream";
    return false;
  }
  return true;
}

// Reserves size plus 64 so that the output can hold size and a short overrun without growing. A
// negative size reserves only 64. The globals point at stream and report only for this call. They
// are cleared after the catch as well, since the catch does not return.
bool DecodeBytes(const std::vector<uint8_t>& stream, int32_t size, DecodeReport* report,
                 std::string* reason) {
  *report = DecodeReport();
  report->Output.reserve(static_cast<size_t>(size > 0 ? size : 0) + 64);
  DecodeStream = &stream;
  CurrentReport = report;
  DecodeTotal = size;
  bool ok = true;
  try {
    const int32_t keepGoing = 1;  // nothing here stops a decode early
    LzhDecode(size, StreamSource, OutputSink, &keepGoing);
  } catch (const std::exception& e) {
    *reason = std::string("the decoder failed: ") + e.what();
    ok = false;
  }
  DecodeStream = nullptr;
  CurrentReport = nullptr;
  EndProgress();
  return ok;
}

// Makes the same judgement as the block decoder's version, but takes the stream's length as an
// argument and measures the overrun on Output's size.
std::string StreamEndProblem(const DecodeReport& report, size_t streamSize, int32_t size) {
  const uint64_t expected = static_cast<uint64_t>(streamSize) + 1;
  if (size > 0 && report.Requests > expected) {
    return "the archive ends too early: its " + std::to_string(streamSize) +
           " bytes run out before they decode to " + std::to_string(size) +
           " bytes (a volume is missing or cut short?)";
  }
  if (size > 0 && report.Requests < expected) {
    return "the last " + std::to_string(expected - report.Requests) + " of the archive's " +
           std::to_string(streamSize) +
           " bytes are never read by the decoder (a damaged volume, or one from another set?)";
  }
  if (report.Output.size() > static_cast<size_t>(size > 0 ? size : 0)) {
    return "the archive's last match runs " +
           std::to_string(report.Output.size() - static_cast<size_t>(size)) +
           " bytes past the unpacked size (the stream does not end where the size says)";
  }
  return std::string();
}

// Reading, compressing and writing stop at the first failure, each filling reason, which is
// printed once. The size line appears only after OUT is written.
int CompressCommand(int argc, char** argv) {
  CommandLine line;
  std::string reason;
  int exitCode = ExitOk;
  if (!StartCommand(argc, argv, {}, CompressHelp, 2, 2, "IN and OUT", &line, &exitCode)) {
    return exitCode;
  }
  std::vector<uint8_t> data, stream;
  if (!ReadWholeFile(line.Operands[0], &data, &reason) || !CompressBytes(data, &stream, &reason) ||
      !WriteWholeFile(line.Operands[1], {&stream}, &reason)) {
    PrintError(reason);
    return ExitFailed;
  }
  PrintLine(line.Operands[1] + ": " + std::to_string(data.size()) + " bytes compressed to " +
            std::to_string(stream.size()) + " bytes");
  return ExitOk;
}

// SIZE is parsed within 0 to INT32_MAX, so the casts to int32_t are exact. Only an early end is an
// error here. Its test is the same as StreamEndProblem's first branch, so the printed message is
// always that early-end text.
int ExpandCommand(int argc, char** argv) {
  CommandLine line;
  std::string reason;
  int exitCode = ExitOk;
  if (!StartCommand(argc, argv, {}, ExpandHelp, 3, 3, "IN, OUT and SIZE", &line, &exitCode)) {
    return exitCode;
  }
  int64_t size = 0;
  if (!ParseNumber(line.Operands[2], 0, INT32_MAX, &size)) {
    PrintError("SIZE \"" + line.Operands[2] + "\" is not a number from 0 to 2147483647");
    return ExitUsage;
  }
  std::vector<uint8_t> stream;
  DecodeReport report;
  if (!ReadWholeFile(line.Operands[0], &stream, &reason) ||
      !DecodeBytes(stream, static_cast<int32_t>(size), &report, &reason)) {
    PrintError(reason);
    return ExitFailed;
  }
  if (size > 0 && report.Requests > stream.size() + 1) {
    PrintError(line.Operands[0] + ": " + StreamEndProblem(report, stream.size(), static_cast<int32_t>(size)));
    return ExitFailed;
  }
  report.Output.resize(static_cast<size_t>(size));  // a last match may run past SIZE
  if (!WriteWholeFile(line.Operands[1], {&report.Output}, &reason)) {
    PrintError(reason);
    return ExitFailed;
  }
  PrintLine(line.Operands[1] + ": " + std::to_string(stream.size()) + " bytes expanded to " +
            std::to_string(size) + " bytes");
  return ExitOk;
}
