// LzhEncode: the encoder for LzhDecode's stream, used by the builder. Output decodes with
// LzhDecode(size, ...) to exactly the input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Called now and then with the input bytes consumed so far; a false result stops the encoder.
typedef bool (*EncodeProgressProc)(size_t done, size_t total, void* context);

// Compresses size bytes at data. Returns the stream (no length prefix). An empty vector with
// *stopped set means the progress callback stopped it.
std::vector<uint8_t> LzhEncode(const uint8_t* data, size_t size,
                               EncodeProgressProc progress = nullptr, void* context = nullptr,
                               bool* stopped = nullptr);
