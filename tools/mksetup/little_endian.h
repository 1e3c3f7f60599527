// Little-endian numbers in bytes, as Windows programs, bitmaps and icons store them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The unsigned little-endian number of width (1 to 4) bytes at bytes[at].
inline uint32_t LoadLittle(const std::vector<uint8_t>& bytes, size_t at, int width) {
  uint32_t value = 0;
  while (width-- > 0) value = value << 8 | bytes[at + static_cast<size_t>(width)];
  return value;
}

// Stores value at bytes[at] as 4 little-endian bytes.
inline void Store32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}
