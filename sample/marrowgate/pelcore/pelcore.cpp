/*
 * Implements the two functions that Pelcore.dll exports; defining PELCORE_BUILD before the header
 * makes PELCORE_API mark them dllexport. PelcoreDescribeAtlas reads the header's little-endian
 * fields and requires the tile area to be exactly tiles times bytes per tile. It then computes
 * Crc32 over the tiles and compares the result with the stored value.
 */
#define PELCORE_BUILD
#include "pelcore.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

constexpr size_t AtlasHeaderBytes = 32;

uint32_t ReadLe32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The CRC-32 of zip and PNG (reflected polynomial 0xEDB88320).
uint32_t Crc32(const unsigned char* data, size_t size) {
  static uint32_t table[256];
  // The table is built on the first call; table[0] is 0 even when built, so table[1] serves as the
  // sign that it is filled.
  if (table[1] == 0) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace

PELCORE_API const char* PelcoreVersion(void) { return "Pelcore 1.0"; }

PELCORE_API int PelcoreDescribeAtlas(const unsigned char* atlas, size_t size, char* text,
                                     size_t textSize) {
  // Without room for even the terminating zero, nothing is written.
  if (textSize == 0) return 0;
  if (atlas == nullptr || size < AtlasHeaderBytes || memcmp(atlas, "PWATLAS1", 8) != 0) {
    snprintf(text, textSize, "Atlas: not found or not an atlas");
    return 0;
  }
  const uint32_t tiles = ReadLe32(atlas + 8);
  const uint32_t tileBytes = ReadLe32(atlas + 12);
  const uint32_t storedCrc = ReadLe32(atlas + 16);
  // Multiplied in 64 bits, so 65536 tiles of 65536 bytes give 4294967296 rather than wrapping to 0
  // and matching an empty tile area.
  const unsigned long long expected = static_cast<unsigned long long>(tiles) * tileBytes;
  if (expected != size - AtlasHeaderBytes) {
    snprintf(text, textSize, "Atlas: damaged (%lu tiles announced, %lu bytes present)",
             static_cast<unsigned long>(tiles), static_cast<unsigned long>(size));
    return 0;
  }
  const uint32_t crc = Crc32(atlas + AtlasHeaderBytes, size - AtlasHeaderBytes);
  const bool intact = crc == storedCrc;
  snprintf(text, textSize, "Atlas: %lu tiles, CRC-32 %08lX, %s", static_cast<unsigned long>(tiles),
           static_cast<unsigned long>(crc), intact ? "intact" : "DAMAGED");
  return intact ? 1 : 0;
}
