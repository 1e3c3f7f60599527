/*
 * Reads and writes a product record kept at the very end of a byte run: a body of items, each a
 * 2-byte value number and 2-byte length followed by that many bytes, then a fixed tail of the body
 * length, the body's CRC-32 and the tag. FindProductRecord checks the tag and reads the tail,
 * ParseProductRecord checks the sum and files each item under its value, and
 * ParseProductRecordAtEnd runs the two in turn. WriteProductRecord lays out the same shape, so the
 * parser accepts its output.
 */
#include "media/product_record_pure.h"

#include <cstring>

#include "media/trailer_pure.h"

namespace {

constexpr uint8_t ProductRecordTag[ProductRecordTagBytes] = {'H', 'v', 'P', 'r', 'o', 'd', 0x1A, 0};

// Little-endian: the bytes 0x34 0x12 with width 2 give 0x1234, the last byte being shifted in
// first.
uint32_t Load(const uint8_t* p, int width) {
  uint32_t v = 0;
  while (width-- > 0) v = v << 8 | p[width];
  return v;
}

void Store(uint8_t* p, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The rules every value keeps, in the record and in what mksetup would write.
bool ItemSound(uint16_t value, const uint8_t* bytes, size_t length) {
  // A colour value must take exactly 4 bytes; any other value must be non-empty and hold no zero
  // byte.
  if (IsColourValue(value)) return length == 4;
  return length > 0 && std::memchr(bytes, 0, length) == nullptr;
}

}  // namespace

ProductRecordResult FindProductRecord(const uint8_t* before, size_t size, uint32_t* bodyLength,
                                      uint32_t* crc) {
  if (size < ProductRecordTagBytes ||
      std::memcmp(before + size - ProductRecordTagBytes, ProductRecordTag, ProductRecordTagBytes))
    return ProductRecordResult::Missing;
  // With the tag present but no room for the tail, the record counts as damaged rather than
  // missing.
  if (size < ProductRecordFixedBytes) return ProductRecordResult::Damaged;
  const uint8_t* const fixed = before + size - ProductRecordFixedBytes;
  *bodyLength = Load(fixed, 4);
  *crc = Load(fixed + 4, 4);
  return *bodyLength == 0 || *bodyLength > ProductRecordMaxBytes - ProductRecordFixedBytes
             ? ProductRecordResult::Damaged
             : ProductRecordResult::Ok;
}

ProductRecordResult ParseProductRecord(const uint8_t* body, size_t length, uint32_t crc,
                                       ProductItem* items) {
  // Zeroing first means a null Bytes marks a value not yet seen, which the duplicate check relies
  // on.
  std::memset(items, 0, sizeof(ProductItem) * ProductValueEnd);
  if (Crc32Update(0, body, length) != crc) return ProductRecordResult::Damaged;
  size_t at = 0;
  while (at < length) {
    if (length - at < ProductItemHeaderBytes) return ProductRecordResult::Damaged;
    const uint32_t value = Load(body + at, 2), size = Load(body + at + 2, 2);
    at += ProductItemHeaderBytes;
    // Comparing size with length - at rather than at + size cannot overflow.
    if (value == 0 || value >= ProductValueEnd || items[value].Bytes != nullptr ||
        size > length - at || !ItemSound(static_cast<uint16_t>(value), body + at, size))
      return ProductRecordResult::Damaged;
    // Items point into body, so body must outlive them.
    items[value] = ProductItem{body + at, static_cast<uint16_t>(size)};
    at += size;
  }
  return ProductRecordResult::Ok;
}

ProductRecordResult ParseProductRecordAtEnd(const uint8_t* bytes, size_t size,
                                            ProductItem* items) {
  uint32_t length = 0, crc = 0;
  const ProductRecordResult found = FindProductRecord(bytes, size, &length, &crc);
  if (found != ProductRecordResult::Ok) return found;
  // The body must also fit in the bytes before the tail.
  if (length > size - ProductRecordFixedBytes) return ProductRecordResult::Damaged;
  return ParseProductRecord(bytes + size - ProductRecordFixedBytes - length, length, crc, items);
}

bool WriteProductRecord(const ProductItem* items, std::vector<uint8_t>* bytes) {
  std::vector<uint8_t> record;
  // Values go out in ascending order; unset ones are skipped.
  for (uint16_t value = 1; value < ProductValueEnd; ++value) {
    const ProductItem& item = items[value];
    if (item.Bytes == nullptr) continue;
    if (!ItemSound(value, item.Bytes, item.Length)) return false;
    const size_t at = record.size();
    record.resize(at + ProductItemHeaderBytes);
    Store(record.data() + at, value, 2);
    Store(record.data() + at + 2, item.Length, 2);
    record.insert(record.end(), item.Bytes, item.Bytes + item.Length);
  }
  const size_t body = record.size();
  // An empty body is refused because the reader rejects a zero body length.
  if (body == 0 || body + ProductRecordFixedBytes > ProductRecordMaxBytes) return false;
  record.resize(body + ProductRecordFixedBytes);
  Store(record.data() + body, static_cast<uint32_t>(body), 4);
  Store(record.data() + body + 4, Crc32Update(0, record.data(), body), 4);
  std::memcpy(record.data() + body + 8, ProductRecordTag, ProductRecordTagBytes);
  // bytes is replaced only on success; a refused record leaves it unchanged.
  bytes->swap(record);
  return true;
}
