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
std::vector<uint8_t> Staging;
size_t StagingPosition = 0;
bool ReadFails = false;
std::vector<uint32_t> ReadSizes;  // bytes delivered by each read call
int Drains = 0;

std::vector<uint8_t> Container;
size_t ContainerRoom = SIZE_MAX;  // a full disk: writes beyond this are short
bool WriteFails = false;
std::vector<uint32_t> WriteSizes;
std::vector<int32_t> WrittenTold;  // BytesWritten values passed to the meter hook

bool MemoryRead(uint8_t* buffer, uint32_t count, uint32_t* got) {
  if (ReadFails) return false;
  size_t left = Staging.size() - StagingPosition;
  *got = static_cast<uint32_t>(count < left ? count : left);
  std::copy_n(Staging.begin() + static_cast<long>(StagingPosition), *got, buffer);
  StagingPosition += *got;
  ReadSizes.push_back(*got);
  return true;
}

bool MemoryWrite(const uint8_t* buffer, uint32_t count) {
  if (WriteFails) return false;
  size_t room = ContainerRoom - Container.size();
  size_t put = count < room ? count : room;
  Container.insert(Container.end(), buffer, buffer + put);
  WriteSizes.push_back(count);
  return put == count;
}

void CountDrain() { ++Drains; }
void RecordWritten(int32_t bytesWritten) { WrittenTold.push_back(bytesWritten); }

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

class SourceSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Staging.clear();
    StagingPosition = 0;
    ReadFails = false;
    ReadSizes.clear();
    Drains = 0;
    Container.clear();
    ContainerRoom = SIZE_MAX;
    WriteFails = false;
    WriteSizes.clear();
    WrittenTold.clear();
    BytesWritten = 0;
    ContinueFlag = 1;
    StartSourceSink();
  }
  // One request of the decoder's kind (one byte); gives *actual, the byte in *byte.
  uint16_t Request(uint8_t* byte) {
    uint16_t actual = 99;
    SourceRequest(Input, MemoryRead, CountDrain, byte, 1, &actual);
    return actual;
  }
  uint16_t Put(uint8_t byte) {
    uint16_t actual = 99;
    SinkRequest(Output, MemoryWrite, RecordWritten, &byte, 1, &actual);
    return actual;
  }
  uint16_t Flush() {
    uint16_t actual = 77;
    SinkRequest(Output, MemoryWrite, RecordWritten, nullptr, 0, &actual);
    return actual;
  }
  uint8_t Input[2064] = {};
  uint8_t Output[2064] = {};
};

// A staging file read to its end through one-byte requests.
struct SourceCase {
  const char* Label;
  size_t Size;
  std::vector<uint32_t> Blocks;  // the reads that delivered bytes, in order
};
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.Label; }

const SourceCase SourceCases[] = {
    {"empty", 0, {}},
    {"one byte", 1, {1}},
    {"one block", 2048, {2048}},
    {"4097 bytes", 4097, {2048, 2048, 1}},
    {"two blocks and a half", 5120, {2048, 2048, 1024}},
};

class SourceTable : public SourceSinkTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceTable, DeliversEveryByteInBlocksAndDrainsOncePerBlock) {
  const SourceCase& c = GetParam();
  Staging = Pattern(c.Size);
  std::vector<uint8_t> delivered;
  uint8_t byte = 0;
  for (size_t i = 0; i < c.Size; ++i) {
    ASSERT_EQ(Request(&byte), 1) << "request " << i;
    delivered.push_back(byte);
  }
  EXPECT_EQ(delivered, Staging);
  EXPECT_EQ(ReadSizes, c.Blocks);
  EXPECT_EQ(Drains, static_cast<int>(c.Blocks.size()));

  // The one request past the end that a complete stream causes: 0 bytes, no drain, no fault.
  EXPECT_EQ(Request(&byte), 0);
  EXPECT_EQ(Drains, static_cast<int>(c.Blocks.size()));
  EXPECT_EQ(ContinueFlag, 1);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::Complete);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SourceTable, ::testing::ValuesIn(SourceCases));

TEST_F(SourceSinkTest, SecondRequestPastTheEndMeansTheStagingFileIsShort) {
  Staging = Pattern(10);
  uint8_t byte = 0;
  for (int i = 0; i < 11; ++i) Request(&byte);
  ASSERT_EQ(ContinueFlag, 1);
  EXPECT_EQ(Request(&byte), 0);
  EXPECT_EQ(ContinueFlag, 0);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::StagingTooShort);
  EXPECT_EQ(Drains, 1);
}

TEST_F(SourceSinkTest, FailedReadStopsAndIsRecorded) {
  ReadFails = true;
  uint8_t byte = 0;
  EXPECT_EQ(Request(&byte), 0);
  EXPECT_EQ(ContinueFlag, 0);
  EXPECT_EQ(Drains, 0);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::StagingReadFailed);
}

TEST_F(SourceSinkTest, LongerRequestKeepsUnreadBytesInFront) {
  Staging = Pattern(3000);
  uint8_t bytes[2048] = {};
  uint16_t actual = 0;
  SourceRequest(Input, MemoryRead, CountDrain, bytes, 2000, &actual);
  ASSERT_EQ(actual, 2000);
  // 48 unread bytes stay; the refill tops the block up from the file behind them.
  SourceRequest(Input, MemoryRead, CountDrain, bytes, 1000, &actual);
  EXPECT_EQ(actual, 1000);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 1000),
            std::vector<uint8_t>(Staging.begin() + 2000, Staging.end()));
  EXPECT_EQ(ReadSizes, (std::vector<uint32_t>{2048, 952}));
  // Fewer valid bytes than asked: the report says how many.
  SourceRequest(Input, MemoryRead, CountDrain, bytes, 10, &actual);
  EXPECT_EQ(actual, 0);
}

// A container written through one-byte calls and the final flush.
struct SinkCase {
  const char* Label;
  size_t Size;
  std::vector<uint32_t> Writes;  // block writes, the final flush last
  std::vector<int32_t> Told;     // BytesWritten after each block write (the meter's input)
  int32_t LastPercent;           // what the meter shows last, with the size as UnpackedSize
};
void PrintTo(const SinkCase& c, std::ostream* os) { *os << c.Label; }

const SinkCase SinkCases[] = {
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
  std::vector<uint8_t> bytes = Pattern(c.Size);
  for (uint8_t b : bytes) ASSERT_EQ(Put(b), 1);
  EXPECT_EQ(Flush(), 77);  // the flush leaves *actual as it is
  EXPECT_EQ(Container, bytes);
  EXPECT_EQ(WriteSizes, c.Writes);
  EXPECT_EQ(WrittenTold, c.Told);
  EXPECT_EQ(BytesWritten, c.Told.empty() ? 0 : c.Told.back());
  EXPECT_EQ(MeterPercent(BytesWritten, static_cast<int32_t>(c.Size)), c.LastPercent);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::Complete);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SinkTable, ::testing::ValuesIn(SinkCases));

TEST_F(SourceSinkTest, RefuseEverythingAtContinueFlagZero) {
  Staging = Pattern(100);
  uint8_t byte = 0;
  ASSERT_EQ(Request(&byte), 1);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Put(1), 1);
  int drains = Drains;
  ContinueFlag = 0;
  EXPECT_EQ(Request(&byte), 0);
  EXPECT_EQ(Put(2), 0);
  Flush();
  EXPECT_EQ(ReadSizes.size(), 1u);
  EXPECT_TRUE(WriteSizes.empty());
  EXPECT_EQ(Drains, drains);
  EXPECT_EQ(OutputPosition, 11);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::Stopped);
}

TEST_F(SourceSinkTest, ShortBlockWriteIsAFailure) {
  ContainerRoom = 1000;  // the disk fills during the first block
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(Put(3), 1);
  EXPECT_EQ(Put(3), 0);
  EXPECT_EQ(ContinueFlag, 0);
  EXPECT_TRUE(WrittenTold.empty());
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::ContainerWriteFailed);
}

// A decode that ran to its total: where the staging file and the decoded bytes ended tells a
// sound archive from a damaged one.
struct EndCase {
  const char* Label;
  size_t StagingBytes;
  size_t Requests;    // one-byte requests of the decoder
  size_t Decoded;     // bytes handed to the sink
  int32_t Total;      // the unpacked size
  DecodeOutcome Outcome;
};

TEST_F(SourceSinkTest, FinishedDecodeEndsWhereTheFileListSays) {
  const EndCase cases[] = {
      {"read to one request past the end, total decoded", 100, 101, 3000, 3000,
       DecodeOutcome::Complete},
      {"last byte never asked for", 100, 100, 3000, 3000, DecodeOutcome::ArchiveNotAllRead},
      {"a block never read", 5000, 2049, 3000, 3000, DecodeOutcome::ArchiveNotAllRead},
      {"last match past the total", 100, 101, 3003, 3000, DecodeOutcome::ArchivePastSize},
      {"two requests past the end", 100, 102, 3000, 3000, DecodeOutcome::StagingTooShort},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.Label);
    SetUp();
    Staging = Pattern(c.StagingBytes);
    uint8_t byte = 0;
    for (size_t i = 0; i < c.Requests; ++i) Request(&byte);
    for (size_t i = 0; i < c.Decoded; ++i) Put(5);
    Flush();
    EXPECT_EQ(FinishedDecodeOutcome(c.Total, SinkBytesTaken), c.Outcome);
  }
}

TEST_F(SourceSinkTest, FailedFlushIsAFailure) {
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Put(4), 1);
  WriteFails = true;
  Flush();
  EXPECT_EQ(ContinueFlag, 0);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::ContainerWriteFailed);
}

}  // namespace

// The decoder's block interface over the same routines: the staging file is read in the same
// blocks, the container written at the same points, as through one-byte calls.
struct RunCase {
  const char* Label;
  size_t StagingBytes;
  std::vector<uint32_t> Runs;  // the decoder's hand-overs to the sink, in order
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.Label; }

const RunCase RunCases[] = {
    {"nothing", 0, {}},
    {"one byte each", 1, {1}},
    {"ring runs", 4097, {60, 4096, 4096, 1000}},
    {"a block exactly", 2048, {2048}},
    {"two blocks exactly", 6000, {2048, 2048}},
    {"odd runs", 5120, {1, 2047, 1, 4095, 3000, 7}},
};

class BlockTable : public SourceSinkTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(BlockTable, ReadsAndWritesAsOneByteCallsDo) {
  const RunCase& c = GetParam();
  // Through one-byte calls first: the reads, drains, writes and meter steps to match.
  Staging = Pattern(c.StagingBytes);
  uint8_t byte = 0;
  for (size_t i = 0; i <= c.StagingBytes; ++i) Request(&byte);
  size_t total = 0;
  for (uint32_t run : c.Runs) total += run;
  const std::vector<uint8_t> decoded = Pattern(total);
  for (uint8_t b : decoded) Put(b);
  Flush();
  const std::vector<uint32_t> reads = ReadSizes, writes = WriteSizes;
  const std::vector<int32_t> told = WrittenTold;
  const int drains = Drains;
  const std::vector<uint8_t> container = Container;

  SetUp();
  Staging = Pattern(c.StagingBytes);
  std::vector<uint8_t> delivered;
  uint8_t buffer[4096];
  int32_t got = 0;
  while ((got = SourceBlock(Input, MemoryRead, CountDrain, buffer, sizeof buffer)) > 0)
    delivered.insert(delivered.end(), buffer, buffer + got);
  EXPECT_EQ(got, 0);  // the one request past the end of a complete stream
  EXPECT_EQ(delivered, Staging);
  EXPECT_EQ(ReadSizes, reads);
  EXPECT_EQ(Drains, drains);
  size_t at = 0;
  for (uint32_t run : c.Runs) {
    ASSERT_TRUE(SinkBlock(Output, MemoryWrite, RecordWritten, decoded.data() + at, run));
    at += run;
  }
  Flush();
  EXPECT_EQ(Container, container);
  EXPECT_EQ(WriteSizes, writes);
  EXPECT_EQ(WrittenTold, told);
  // A second request past the end: the staging file is short, the decode stops.
  EXPECT_EQ(SourceBlock(Input, MemoryRead, CountDrain, buffer, sizeof buffer), -1);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::StagingTooShort);
}

INSTANTIATE_TEST_SUITE_P(Runs, BlockTable, ::testing::ValuesIn(RunCases));

TEST_F(SourceSinkTest, BlockCallsStopAtContinueFlagZero) {
  Staging = Pattern(5000);
  uint8_t buffer[4096];
  ASSERT_EQ(SourceBlock(Input, MemoryRead, CountDrain, buffer, sizeof buffer), 2048);
  ASSERT_TRUE(SinkBlock(Output, MemoryWrite, RecordWritten, buffer, 2048));
  ContinueFlag = 0;  // the user's cancel, seen at the next block
  EXPECT_EQ(SourceBlock(Input, MemoryRead, CountDrain, buffer, sizeof buffer), -1);
  EXPECT_FALSE(SinkBlock(Output, MemoryWrite, RecordWritten, buffer, 100));
  EXPECT_EQ(ReadSizes.size(), 1u);
  EXPECT_TRUE(WriteSizes.empty());
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::Stopped);
}

TEST_F(SourceSinkTest, BlockSinkStopsOnAFailedWrite) {
  ContainerRoom = 1000;
  const std::vector<uint8_t> bytes = Pattern(4096);
  EXPECT_FALSE(SinkBlock(Output, MemoryWrite, RecordWritten, bytes.data(), 4096));
  EXPECT_EQ(ContinueFlag, 0);
  EXPECT_EQ(CurrentDecodeOutcome(), DecodeOutcome::ContainerWriteFailed);
}
