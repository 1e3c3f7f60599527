// Reading and writing the product record (layout in run/product_record.h), shared by the
// installer, which reads it from its own file, and mksetup, which writes it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/product_record.h"

enum class ProductRecordResult {
  Ok,       // a record: *bodyLength set
  Missing,  // no tag: a program packed without a product file
  Damaged,  // a tag, but a length out of range or too few bytes before it
};

// Looks for the record's fixed part at the end of the bytes that end right before the volume
// sums. On Ok, *bodyLength is B and *crc the CRC the body must have.
[[nodiscard]] ProductRecordResult FindProductRecord(const uint8_t* before, size_t size,
                                                    uint32_t* bodyLength, uint32_t* crc);

// Splits a body whose CRC was given by FindProductRecord into its items: items[v] for each
// value v of the record, {nullptr, 0} for the others (items holds ProductValueEnd entries and
// points into body). Ok or Damaged (see run/product_record.h for what is refused).
[[nodiscard]] ProductRecordResult ParseProductRecord(const uint8_t* body, size_t length,
                                                     uint32_t crc, ProductItem* items);

// Finds and splits the record that ends the given bytes, its body among them (the uninstaller's
// own end): FindProductRecord, then ParseProductRecord. Ok, Missing, or Damaged (a body longer
// than the bytes before the fixed part is damaged too); items point into bytes.
[[nodiscard]] ProductRecordResult ParseProductRecordAtEnd(const uint8_t* bytes, size_t size,
                                                          ProductItem* items);

// The whole record (body and fixed part) for the items that are set in items (ProductValueEnd
// entries). False, with *bytes untouched, when an item breaks the record's rules or the record
// would exceed ProductRecordMaxBytes.
[[nodiscard]] bool WriteProductRecord(const ProductItem* items, std::vector<uint8_t>* bytes);
