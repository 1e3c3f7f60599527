// The codec calls that pack, verify, compress and expand share.
#include "archive_codec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "lzh/lzh_decode.h"
#include "lzh/lzh_encode.h"
#include "terminal.h"

namespace {

// Where a decode's input comes from: fills buffer with up to capacity bytes, gives how many
// came (0 at the end) or -1 when reading failed (*reason set).
using DecodeReader = std::function<int64_t(uint8_t* buffer, uint32_t capacity, std::string* reason)>;

// One decode's input, output and what it met; the context of the decoder's block callbacks.
struct DecodeRun {
  // Decode points these at its own locals and report before the decode starts, and RunSource and
  // RunSink dereference them without checks, so the callbacks are only valid while Decode's call
  // to LzhDecodeBlocks runs.
  const DecodeReader* Read = nullptr;
  const DecodeSink* Sink = nullptr;
  DecodeReport* Report = nullptr;
  // RunSource compares this against EmptyAnswersOfCompleteStream to decide when an exhausted input
  // is stopped.
  int EmptyAnswers = 0;  // requests that found the input used up
  bool SinkRefused = false;
  std::string Problem;   // a failed read
};

// A complete stream makes the decoder ask once past its end; the second time it is stopped,
// as the installer's source stops it.
constexpr int EmptyAnswersOfCompleteStream = 1;

// Passes the reader's count through and adds it to StreamBytes. A zero answer becomes 0 the first
// time and -1 after that: the first empty read makes EmptyAnswers 1, which is not above 1, so it
// gives 0; the second makes it 2 and gives -1. This keeps the decoder from asking forever on
// used-up input. A failed read gives -1 and leaves its message in run.Problem for Decode.
int32_t RunSource(void* context, uint8_t* buffer, uint32_t capacity) {
  DecodeRun& run = *static_cast<DecodeRun*>(context);
  const int64_t got = (*run.Read)(buffer, capacity, &run.Problem);
  if (got < 0) return -1;
  if (got > 0) {
    run.Report->StreamBytes += static_cast<uint64_t>(got);
    return static_cast<int32_t>(got);
  }
  return ++run.EmptyAnswers > EmptyAnswersOfCompleteStream ? -1 : 0;
}

// The flag lets Decode name the sink as the cause when the decoder itself still reports Done.
bool RunSink(void* context, const uint8_t* bytes, uint32_t count) {
  DecodeRun& run = *static_cast<DecodeRun*>(context);
  if (!(*run.Sink)(bytes, count)) {
    run.SinkRefused = true;
    return false;
  }
  return true;
}

// Resets the report, wraps sink so that each block moves the progress line on by its count against
// size, then runs the block decoder. Only the first failure gives the reason, because each later
// check needs ok to still be true. A decoder result other than Done, or an exception, comes first,
// then a failed read, then a refused sink. Produced and Requests come from the decoder's result
// and StreamBytes from RunSource, so StreamEndProblem can weigh them afterwards.
bool Decode(const DecodeReader& read, int32_t size, const DecodeSink& sink, DecodeReport* report,
            std::string* reason) {
  *report = DecodeReport();
  DecodeRun run;
  run.Read = &read;
  run.Report = report;
  uint64_t shown = 0;
  const DecodeSink withProgress = [&](const uint8_t* bytes, size_t count) {
    shown += count;
    ShowProgress("decoding", shown, static_cast<uint64_t>(size));
    return sink(bytes, count);
  };
  run.Sink = &withProgress;
  bool ok = true;
  try {
    const LzhBlockResult result = LzhDecodeBlocks(size, RunSource, RunSink, &run);
    report->Produced = static_cast<uint64_t>(result.Produced);
    report->Requests = static_cast<uint64_t>(result.Consumed);
    if (result.Result != LzhResult::Done) {
      *reason = std::string("the decoder failed: ") + LzhResultMessage(result.Result);
      ok = false;
    }
  } catch (const std::exception& e) {
    *reason = std::string("the decoder failed: ") + e.what();
    ok = false;
  }
  // Runs on the exception path too, so the progress line is closed on every return.
  EndProgress();
  if (ok && !run.Problem.empty()) {
    *reason = run.Problem;
    ok = false;
  }
  if (ok && run.SinkRefused) {
    *reason = "the decoded bytes could not be taken";
    ok = false;
  }
  return ok;
}

bool EncodeProgress(size_t done, size_t total, void*) {
  ShowProgress("compressing", done, total);
  return true;
}

}  // namespace

// An empty stream from non-empty data counts as a failure. Empty data giving an empty stream
// succeeds.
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

// The reader opens the paths one at a time, in order, and reads each to its end before moving on,
// so the input is their concatenation. A file that gives 0 bytes without an error is closed, and
// the loop goes to the next file within the same request. A zero answer therefore means every file
// is done. With files of 3 and 5 bytes and capacity 4, the reads give 3, 4, 1, then 0.
bool DecodeFiles(const std::vector<std::string>& paths, int32_t size, const DecodeSink& sink,
                 DecodeReport* report, std::string* reason) {
  size_t next = 0;
  std::FILE* file = nullptr;
  const DecodeReader read = [&](uint8_t* buffer, uint32_t capacity, std::string* why) -> int64_t {
    for (;;) {
      if (file == nullptr) {
        if (next == paths.size()) return 0;
        file = std::fopen(paths[next].c_str(), "rb");
        if (file == nullptr) {
          *why = paths[next] + ": cannot be opened (" + std::strerror(errno) + ")";
          return -1;
        }
      }
      const size_t got = std::fread(buffer, 1, capacity, file);
      if (got > 0) return static_cast<int64_t>(got);
      const bool failed = std::ferror(file) != 0;
      std::fclose(file);
      file = nullptr;
      if (failed) {
        *why = paths[next] + ": cannot be read";
        return -1;
      }
      ++next;
    }
  };
  const bool ok = Decode(read, size, sink, report, reason);
  // When the decoder stops before the input ends, a file is still open here. The lambda only
  // closes files it has read to their end.
  if (file != nullptr) std::fclose(file);
  return ok;
}

// Hands the vector out in slices of up to capacity and advances at. Once at reaches the end, every
// request gives 0, and RunSource ends the decode on the second such request. The reason is never
// set, since copying from memory has no failing step.
bool DecodeMemory(const std::vector<uint8_t>& stream, int32_t size, const DecodeSink& sink,
                  DecodeReport* report, std::string* reason) {
  size_t at = 0;
  const DecodeReader read = [&](uint8_t* buffer, uint32_t capacity, std::string*) -> int64_t {
    const size_t n = std::min<size_t>(capacity, stream.size() - at);
    std::memcpy(buffer, stream.data() + at, n);
    at += n;
    return static_cast<int64_t>(n);
  };
  return Decode(read, size, sink, report, reason);
}

// expected is the stream's length plus one, because a complete stream is read to its end and then
// asked once more. More requests mean the decoder still wanted input after it ran out. Fewer mean
// it stopped with bytes unread. For a 100-byte stream, expected is 101: 102 requests report an
// early end, and 99 report the last 2 bytes unread. Both checks are skipped when size is 0.
std::string StreamEndProblem(const DecodeReport& report, int32_t size) {
  const uint64_t streamSize = report.StreamBytes;
  const uint64_t expected = streamSize + 1;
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
  // Reached only when the request count matched or size is 0. The excess of Produced over size is
  // how far the last match overshot: size 1000 and Produced 1003 report 3 bytes.
  if (report.Produced > static_cast<uint64_t>(size > 0 ? size : 0)) {
    return "the archive's last match runs " +
           std::to_string(report.Produced - static_cast<uint64_t>(size)) +
           " bytes past the unpacked size (the stream does not end where the size says)";
  }
  return std::string();
}
