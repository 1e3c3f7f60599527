// SHA-256 (FIPS 180-2) over bytes in memory, for the check that the uninstall entry keeps of the
// install record: setup.exe sums the record as it writes it, the uninstaller as it reads it.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t Sha256Bytes = 32;
constexpr size_t Sha256HexDigits = 2 * Sha256Bytes;

// The digest of count bytes at bytes.
void Sha256(const uint8_t* bytes, size_t count, uint8_t (&digest)[Sha256Bytes]);

// The digest as 64 lower-case hex digits and a terminating zero.
void Sha256Hex(const uint8_t* bytes, size_t count, char (&hex)[Sha256HexDigits + 1]);
