#include "media/product_record_pure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/trailer_pure.h"
#include "run/profile.h"

namespace {

ProductItem Text(const std::string& text) {
  return ProductItem{reinterpret_cast<const uint8_t*>(text.data()),
                     static_cast<uint16_t>(text.size())};
}

// The record that ends the given bytes, as the uninstaller reads its own.
ProductRecordResult Read(const std::vector<uint8_t>& bytes, ProductItem* items) {
  return ParseProductRecordAtEnd(bytes.data(), bytes.size(), items);
}

std::vector<uint8_t> SampleRecord() {
  static const std::string name = "Brightwater", licence = "Line one\r\nLine two";
  static const uint8_t colour[4] = {0x10, 0x20, 0x30, 0};
  ProductItem items[ProductValueEnd] = {};
  items[PvName] = Text(name);
  items[PvLicence] = Text(licence);
  items[PvTopColour] = ProductItem{colour, 4};
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(WriteProductRecord(items, &bytes));
  return bytes;
}

TEST(ProductRecord, RoundTripKeepsEachValueAndLeavesTheRestOut) {
  std::vector<uint8_t> bytes = {1, 2, 3};  // whatever lies in front is not the record's
  const std::vector<uint8_t> record = SampleRecord();
  bytes.insert(bytes.end(), record.begin(), record.end());
  ProductItem items[ProductValueEnd];
  ASSERT_EQ(Read(bytes, items), ProductRecordResult::Ok);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(items[PvName].Bytes), items[PvName].Length),
            "Brightwater");
  EXPECT_EQ(items[PvLicence].Length, 18);
  EXPECT_EQ(items[PvTopColour].Bytes[1], 0x20);
  EXPECT_EQ(items[PvGroup].Bytes, nullptr);
  EXPECT_EQ(items[PvTitleColour].Bytes, nullptr);
}

TEST(ProductRecord, NoTagIsMissingNotDamaged) {
  ProductItem items[ProductValueEnd];
  EXPECT_EQ(Read({}, items), ProductRecordResult::Missing);
  EXPECT_EQ(Read(std::vector<uint8_t>(40, 0x55), items), ProductRecordResult::Missing);
}

// Each fault turns a sound record into a damaged one.
TEST(ProductRecord, DamageIsRefused) {
  const std::vector<uint8_t> sound = SampleRecord();
  const size_t body = sound.size() - ProductRecordFixedBytes;
  struct Fault {
    const char* What;
    void (*Apply)(std::vector<uint8_t>*, size_t body);
  } faults[] = {
      {"a body byte changed", [](std::vector<uint8_t>* b, size_t) { (*b)[6] ^= 1; }},
      {"the length zero", [](std::vector<uint8_t>* b, size_t n) { (*b)[n] = (*b)[n + 1] = 0; }},
      {"the length past the bytes", [](std::vector<uint8_t>* b, size_t n) { (*b)[n + 1] = 9; }},
      {"the length over the limit", [](std::vector<uint8_t>* b, size_t n) { (*b)[n + 2] = 2; }},
      {"the fixed part cut", [](std::vector<uint8_t>* b, size_t) { b->erase(b->begin(), b->end() - 10); }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.What);
    std::vector<uint8_t> bytes = sound;
    fault.Apply(&bytes, body);
    ProductItem items[ProductValueEnd];
    EXPECT_EQ(Read(bytes, items), ProductRecordResult::Damaged);
  }
}

// Items that a sound CRC cannot excuse: the body is summed again after each change.
TEST(ProductRecord, UnsoundItemsAreRefusedEvenWithTheirCrc) {
  const std::vector<std::vector<uint8_t>> bodies = {
      {0, 0, 1, 0, 'x'},                 // value 0
      {0xFF, 0x7F, 1, 0, 'x'},           // an unknown value
      {1, 0, 1, 0, 'x', 1, 0, 1, 0, 'y'},  // a value twice
      {1, 0, 5, 0, 'x'},                 // runs past the body
      {1, 0, 0, 0},                      // an empty text
      {1, 0, 2, 0, 'x', 0},              // a NUL in a text
      {PvTopColour, 0, 3, 0, 1, 2, 3},   // a colour of 3 bytes
      {1, 0, 1},                         // a header cut short
  };
  for (const std::vector<uint8_t>& body : bodies) {
    SCOPED_TRACE(::testing::PrintToString(body));
    ProductItem items[ProductValueEnd];
    EXPECT_EQ(ParseProductRecord(body.data(), body.size(), Crc32Update(0, body.data(), body.size()),
                                 items),
              ProductRecordResult::Damaged);
  }
}

// The record's size at its limit, from both sides: the writer makes a record of exactly
// ProductRecordMaxBytes and the reader takes it; one byte more and the writer refuses, and a
// length one over the limit, or one byte longer than what lies in front of the fixed part, is
// damaged (read from a buffer of exactly the record, so that a read before it shows under the
// sanitizers).
TEST(ProductRecord, TheLargestRecordIsReadAndOneByteMoreIsNot) {
  const std::string text(70000, 'x');
  const size_t licence = 65535;
  const size_t name = ProductRecordMaxBytes - ProductRecordFixedBytes - 2 * ProductItemHeaderBytes -
                      licence;
  ProductItem items[ProductValueEnd] = {};
  items[PvLicence] = ProductItem{reinterpret_cast<const uint8_t*>(text.data()),
                                 static_cast<uint16_t>(licence)};
  items[PvName] = ProductItem{reinterpret_cast<const uint8_t*>(text.data()),
                              static_cast<uint16_t>(name)};
  std::vector<uint8_t> record;
  ASSERT_TRUE(WriteProductRecord(items, &record));
  EXPECT_EQ(record.size(), ProductRecordMaxBytes);
  ProductItem read[ProductValueEnd];
  ASSERT_EQ(Read(record, read), ProductRecordResult::Ok);
  EXPECT_EQ(read[PvName].Length, name);

  items[PvName].Length = static_cast<uint16_t>(name + 1);
  std::vector<uint8_t> over;
  EXPECT_FALSE(WriteProductRecord(items, &over));

  // The length field is the first of the fixed part's 16 bytes.
  auto withLength = [](std::vector<uint8_t> bytes, uint32_t length) {
    const size_t at = bytes.size() - ProductRecordFixedBytes;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(length >> (8 * i));
    return bytes;
  };
  const uint32_t body = ProductRecordMaxBytes - ProductRecordFixedBytes;
  EXPECT_EQ(Read(withLength(record, body + 1), read), ProductRecordResult::Damaged);
  const std::vector<uint8_t> small = SampleRecord();
  const uint32_t smallBody = static_cast<uint32_t>(small.size() - ProductRecordFixedBytes);
  EXPECT_EQ(Read(withLength(small, smallBody), read), ProductRecordResult::Ok);
  EXPECT_EQ(Read(withLength(small, smallBody + 1), read), ProductRecordResult::Damaged);
  EXPECT_EQ(Read(withLength(small, smallBody + 16), read), ProductRecordResult::Damaged);
}

// A colour is exactly 4 bytes, in what the writer makes and in what the reader takes.
TEST(ProductRecord, AColourIsFourBytesExactly) {
  static const uint8_t colour[5] = {1, 2, 3, 0, 9};
  for (uint16_t length = 1; length <= 5; ++length) {
    SCOPED_TRACE(length);
    ProductItem items[ProductValueEnd] = {};
    items[PvTopColour] = ProductItem{colour, length};
    std::vector<uint8_t> record;
    EXPECT_EQ(WriteProductRecord(items, &record), length == 4);
    // The same item as the reader would find it, written by hand.
    std::vector<uint8_t> body = {static_cast<uint8_t>(PvTopColour), 0,
                                 static_cast<uint8_t>(length), 0};
    body.insert(body.end(), colour, colour + length);
    ProductItem read[ProductValueEnd];
    EXPECT_EQ(ParseProductRecord(body.data(), body.size(), Crc32Update(0, body.data(), body.size()),
                                 read),
              length == 4 ? ProductRecordResult::Ok : ProductRecordResult::Damaged);
  }
}

TEST(ProductRecord, WriterRefusesWhatTheReaderWould) {
  static const std::string nul("a\0b", 3), big(70000, 'x');
  ProductItem items[ProductValueEnd] = {};
  std::vector<uint8_t> bytes = {7};
  EXPECT_FALSE(WriteProductRecord(items, &bytes));  // nothing to write
  items[PvName] = Text(nul);
  EXPECT_FALSE(WriteProductRecord(items, &bytes));
  items[PvName] = ProductItem{reinterpret_cast<const uint8_t*>(big.data()), 65535};
  items[PvLicence] = ProductItem{reinterpret_cast<const uint8_t*>(big.data()), 65535};
  EXPECT_FALSE(WriteProductRecord(items, &bytes));  // over ProductRecordMaxBytes
  EXPECT_EQ(bytes, std::vector<uint8_t>{7});
}

}  // namespace

namespace {

// The record's values replace the profile's; what it leaves out keeps the built-in value.
TEST(ProductRecord, AppliedRecordReplacesOnlyTheValuesItGives) {
  const std::string name = ProductName, publisher = Publisher;
  const Colour top = TopColour, bottom = BottomColour;
  const std::vector<uint8_t> record = SampleRecord();
  ProductItem items[ProductValueEnd];
  ASSERT_EQ(Read(record, items), ProductRecordResult::Ok);
  ApplyProductRecord(items);
  EXPECT_EQ(ProductName, "Brightwater");
  EXPECT_EQ(TopColour, 0x00302010u);  // the bytes of a COLORREF: red, green, blue
  EXPECT_STREQ(ProductText(PvLicence, "built in"), "Line one\r\nLine two");
  EXPECT_STREQ(ProductText(PvOkButton, "built in"), "built in");
  EXPECT_EQ(Publisher, publisher);
  EXPECT_EQ(BottomColour, bottom);
  ProductName = name;
  TopColour = top;
  ProductTexts[PvLicence].clear();
}

}  // namespace
