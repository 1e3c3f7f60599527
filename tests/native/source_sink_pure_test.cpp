#include "unpack/source_sink_pure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "run/continue_flag.h"
#include "ui/meter_pure.h"

namespace {

// The in-memory staging file and container that the block functions below run over.
std::vector<uint8_t> gStaging;
size_t gStagingPosition = 0;
bool gReadFails = false;
std::vector<uint32_t> gReadSizes;  // bytes delivered by each read call
int gDrains = 0;

std::vector<uint8_t> gContainer;
size_t gContainerRoom = SIZE_MAX;  // a full disk: writes beyond this are short
bool gWriteFails = false;
std::vector<uint32_t> gWriteSizes;
std::vector<int32_t> gWrittenTold;  // BytesWritten values passed to the meter hook

bool MemoryRead(uint8_t* buffer, uint32_t count, uint32_t* got) {
  if (gReadFails) return false;
  size_t left = gStaging.size() - gStagingPosition;
  *got = static_cast<uint32_t>(count < left ? count : left);
  std::copy_n(gStaging.begin() + static_cast<long>(gStagingPosition), *got, buffer);
  gStagingPosition += *got;
  gReadSizes.push_back(*got);
  return true;
}

bool MemoryWrite(const uint8_t* buffer, uint32_t count) {
  if (gWriteFails) return false;
  size_t room = gContainerRoom - gContainer.size();
  size_t put = count < room ? count : room;
  gContainer.insert(gContainer.end(), buffer, buffer + put);
  gWriteSizes.push_back(count);
  return put == count;
}

void CountDrain() { ++gDrains; }
void RecordWritten(int32_t bytesWritten) { gWrittenTold.push_back(bytesWritten); }

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

class SourceSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gStaging.clear();
    gStagingPosition = 0;
    gReadFails = false;
    gReadSizes.clear();
    gDrains = 0;
    gContainer.clear();
    gContainerRoom = SIZE_MAX;
    gWriteFails = false;
    gWriteSizes.clear();
    gWrittenTold.clear();
    BytesWritten = 0;
    ContinueFlag = 1;
    StartSourceSink();
  }
  // One request of the decoder's kind (one byte); gives *actual, the byte in *byte.
  uint16_t Request(uint8_t* byte) {
    uint16_t actual = 99;
    SourceRequest(input_, MemoryRead, CountDrain, byte, 1, &actual);
    return actual;
  }
  uint16_t Put(uint8_t byte) {
    uint16_t actual = 99;
    SinkRequest(output_, MemoryWrite, RecordWritten, &byte, 1, &actual);
    return actual;
  }
  uint16_t Flush() {
    uint16_t actual = 77;
    SinkRequest(output_, MemoryWrite, RecordWritten, nullptr, 0, &actual);
    return actual;
  }
  uint8_t input_[2064] = {};
  uint8_t output_[2064] = {};
};

// A staging file read to its end through one-byte requests.
struct SourceCase {
  const char* label;
  size_t size;
  std::vector<uint32_t> blocks;  // the reads that delivered bytes, in order
};
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.label; }

const SourceCase kSourceCases[] = {
    {"empty", 0, {}},
    {"one byte", 1, {1}},
    {"one block", 2048, {2048}},
    {"4097 bytes", 4097, {2048, 2048, 1}},
    {"two blocks and a half", 5120, {2048, 2048, 1024}},
};

class SourceTable : public SourceSinkTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceTable, DeliversEveryByteInBlocksAndDrainsOncePerBlock) {
  const SourceCase& c = GetParam();
  gStaging = Pattern(c.size);
  std::vector<uint8_t> delivered;
  uint8_t byte = 0;
  for (size_t i = 0; i < c.size; ++i) {
    ASSERT_EQ(Request(&byte), 1) << "request " << i;
    delivered.push_back(byte);
  }
  EXPECT_EQ(delivered, gStaging);
  EXPECT_EQ(gReadSizes, c.blocks);
  EXPECT_EQ(gDrains, static_cast<int>(c.blocks.size()));

  // The one request past the end that a complete stream causes: 0 bytes, no drain, no fault.
  EXPECT_EQ(Request(&byte), 0);
  EXPECT_EQ(gDrains, static_cast<int>(c.blocks.size()));
  EXPECT_EQ(ContinueFlag, 1);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::Complete);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SourceTable, ::testing::ValuesIn(kSourceCases));

TEST_F(SourceSinkTest, SecondRequestPastTheEndMeansTheStagingFileIsShort) {
  gStaging = Pattern(10);
  uint8_t byte = 0;
  for (int i = 0; i < 11; ++i) Request(&byte);
  ASSERT_EQ(ContinueFlag, 1);
  EXPECT_EQ(Request(&byte), 0);
  EXPECT_EQ(ContinueFlag, 0);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::StagingTooShort);
  EXPECT_EQ(gDrains, 1);
}

TEST_F(SourceSinkTest, FailedReadStopsAndIsRecorded) {
  gReadFails = true;
  uint8_t byte = 0;
  EXPECT_EQ(Request(&byte), 0);
  EXPECT_EQ(ContinueFlag, 0);
  EXPECT_EQ(gDrains, 0);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::StagingReadFailed);
}

TEST_F(SourceSinkTest, LongerRequestKeepsUnreadBytesInFront) {
  gStaging = Pattern(3000);
  uint8_t bytes[2048] = {};
  uint16_t actual = 0;
  SourceRequest(input_, MemoryRead, CountDrain, bytes, 2000, &actual);
  ASSERT_EQ(actual, 2000);
  // 48 unread bytes stay; the refill tops the block up from the file behind them.
  SourceRequest(input_, MemoryRead, CountDrain, bytes, 1000, &actual);
  EXPECT_EQ(actual, 1000);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 1000),
            std::vector<uint8_t>(gStaging.begin() + 2000, gStaging.end()));
  EXPECT_EQ(gReadSizes, (std::vector<uint32_t>{2048, 952}));
  // Fewer valid bytes than asked: the report says how many.
  SourceRequest(input_, MemoryRead, CountDrain, bytes, 10, &actual);
  EXPECT_EQ(actual, 0);
}

// A container written through one-byte calls and the final flush.
struct SinkCase {
  const char* label;
  size_t size;
  std::vector<uint32_t> writes;  // block writes, the final flush last
  std::vector<int32_t> told;     // BytesWritten after each block write (the meter's input)
  int32_t lastPercent;           // what the meter shows last, with the size as UnpackedSize
};
void PrintTo(const SinkCase& c, std::ostream* os) { *os << c.label; }

const SinkCase kSinkCases[] = {
    // The 2049th byte writes the first block; the meter sees 2048 of 3000 (68%), the flush the
    // other 952 bytes without a meter update.
    {"3000 bytes", 3000, {2048, 952}, {2048}, 68},
    // A multiple of 2048: the last full block goes out with the flush.
    {"2 blocks exactly", 4096, {2048, 2048}, {2048}, 50},
    {"one byte", 1, {1}, {}, 0},
    {"4097 bytes", 4097, {2048, 2048, 1}, {2048, 4096}, 100},
};

class SinkTable : public SourceSinkTest, public ::testing::WithParamInterface<SinkCase> {};

TEST_P(SinkTable, WritesFullBlocksThenTheFlush) {
  const SinkCase& c = GetParam();
  std::vector<uint8_t> bytes = Pattern(c.size);
  for (uint8_t b : bytes) ASSERT_EQ(Put(b), 1);
  EXPECT_EQ(Flush(), 77);  // the flush leaves *actual as it is
  EXPECT_EQ(gContainer, bytes);
  EXPECT_EQ(gWriteSizes, c.writes);
  EXPECT_EQ(gWrittenTold, c.told);
  EXPECT_EQ(BytesWritten, c.told.empty() ? 0 : c.told.back());
  EXPECT_EQ(MeterPercent(BytesWritten, static_cast<int32_t>(c.size)), c.lastPercent);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::Complete);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SinkTable, ::testing::ValuesIn(kSinkCases));

TEST_F(SourceSinkTest, RefuseEverythingAtContinueFlagZero) {
  gStaging = Pattern(100);
  uint8_t byte = 0;
  ASSERT_EQ(Request(&byte), 1);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Put(1), 1);
  int drains = gDrains;
  ContinueFlag = 0;
  EXPECT_EQ(Request(&byte), 0);
  EXPECT_EQ(Put(2), 0);
  Flush();
  EXPECT_EQ(gReadSizes.size(), 1u);
  EXPECT_TRUE(gWriteSizes.empty());
  EXPECT_EQ(gDrains, drains);
  EXPECT_EQ(OutputPosition, 11);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::Stopped);
}

TEST_F(SourceSinkTest, ShortBlockWriteIsAFailure) {
  gContainerRoom = 1000;  // the disk fills during the first block
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(Put(3), 1);
  EXPECT_EQ(Put(3), 0);
  EXPECT_EQ(ContinueFlag, 0);
  EXPECT_TRUE(gWrittenTold.empty());
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::ContainerWriteFailed);
}

TEST_F(SourceSinkTest, FailedFlushIsAFailure) {
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Put(4), 1);
  gWriteFails = true;
  Flush();
  EXPECT_EQ(ContinueFlag, 0);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::ContainerWriteFailed);
}

}  // namespace
