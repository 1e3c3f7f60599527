// The archive's stream: compressing bytes, and decoding a stream from files or from memory as
// the installer does, with where the stream ended judged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What decoding a stream to a given size gave.
struct DecodeReport {
  uint64_t Produced = 0;     // bytes the decoder made (may pass the size by up to 59)
  uint64_t Requests = 0;     // input bytes it took; a complete stream takes its length + 1
  uint64_t StreamBytes = 0;  // bytes the input held, as far as it was read
};
// Takes the next decoded bytes (at most the size asked for in all); false stops the decode.
using DecodeSink = std::function<bool(const uint8_t* bytes, size_t count)>;
// Compresses data (with progress). false with *reason if the encoder gave nothing.
[[nodiscard]] bool CompressBytes(const std::vector<uint8_t>& data, std::vector<uint8_t>* stream,
                                 std::string* reason);
// Decodes the files joined in order to size bytes, reading them in blocks and handing the
// output to sink in blocks (with progress). It stops, as the installer's source does, at the
// second request past the end of the input: memory and time follow the input, not size.
// false with *reason when a file cannot be read, the sink refused, or the decoder threw;
// where the stream ended is for StreamEndProblem to judge.
[[nodiscard]] bool DecodeFiles(const std::vector<std::string>& paths, int32_t size,
                               const DecodeSink& sink, DecodeReport* report, std::string* reason);
// The same over a stream in memory.
[[nodiscard]] bool DecodeMemory(const std::vector<uint8_t>& stream, int32_t size,
                                const DecodeSink& sink, DecodeReport* report, std::string* reason);
// Plain words about where the stream ended against what the decoder read: "" when the decoder
// asked for exactly one byte past the end and produced exactly size bytes.
std::string StreamEndProblem(const DecodeReport& report, int32_t size);
