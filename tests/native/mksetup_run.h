// What the tests of mksetup share: running the built program in a folder of its own, and small
// stand-ins for its inputs.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/trailer_pure.h"
#include "run/disk_count_record.h"

namespace mksetup_test {

namespace fs = std::filesystem;

const std::string MksetupPath = HV_BINARY_DIR "/tools/mksetup/mksetup";

struct RunResult {
  int Code;
  std::string Output;  // stdout and stderr together
};

// The address-space limit of a mksetup run. AddressSanitizer reserves terabytes of shadow
// memory at start, so the sanitized build (build/asan) runs it without one; the plain build
// keeps the check.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* AddressLimit = "";
#else
constexpr const char* AddressLimit = " ulimit -v 524288 &&";
#endif

// Runs mksetup in work with 512 MB of address space and 30 s of processor time at most: a
// command that takes its memory or time from a size it is told, not from its input, fails. One
// that waits without end (on a pipe, say) is ended after 300 s, far beyond any run, so that it
// fails instead of hanging the tests.
// before: shell commands run first in work.
// program: the mksetup to run (a copy elsewhere, say).
inline RunResult RunMksetup(const fs::path& work, const std::string& args,
                            const std::string& before = "",
                            const std::string& program = MksetupPath) {
  const fs::path log = work / "mksetup.log";
  const std::string command = "cd '" + work.string() + "' && " + before +
                              AddressLimit +
                              " ulimit -t 30 && /usr/bin/timeout -k 10 300 '" + program + "' " + args +
                              " >'" + log.string() + "' 2>&1";
  int status = std::system(command.c_str());
  std::ifstream in(log);
  std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// An empty folder of the running test's own in the temporary folder, named from prefix, the
// process and the test.
inline fs::path FreshFolder(const std::string& prefix) {
  const fs::path folder = fs::temp_directory_path() /
                          (prefix + "_" + std::to_string(::getpid()) + "_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

inline std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void Put(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The parts that pack appended to a setup program (media/trailer_pure.h): the zeros and the
// product record, the volume sums and the file list.
struct PackedParts {
  std::vector<uint8_t> Front, Sums, List;
};

// Hands the parts of the packed setup program at path to change, and puts them back behind a
// sum block made anew: a program whose sum holds over parts that pack did not make.
template <typename Change>
void ChangePackedParts(const fs::path& path, Change change) {
  std::vector<uint8_t> bytes = Bytes(path);
  PackedLengths lengths;
  ASSERT_GE(bytes.size(), static_cast<size_t>(TrailerSumBytes));
  ASSERT_EQ(ReadTrailerSum(bytes.data() + bytes.size() - TrailerSumBytes, bytes.size(), &lengths),
            TrailerSumResult::Ok);
  const auto front = bytes.end() - static_cast<long>(PackedEndBytes(lengths));
  const auto sums = front + lengths.Front, list = sums + lengths.Sums;
  PackedParts parts = {{front, sums}, {sums, list}, {list, list + lengths.List}};
  change(&parts);
  bytes.erase(front, bytes.end());
  const std::vector<uint8_t> end = JoinPackedEnd(parts.Front, parts.Sums, parts.List);
  bytes.insert(bytes.end(), end.begin(), end.end());
  Put(path, bytes);
}

// Bytes that compress somewhat, different for each seed.
inline std::vector<uint8_t> Content(size_t size, unsigned seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = (x >> 24) % 3 == 0 ? static_cast<uint8_t>(x >> 16) : static_cast<uint8_t>('a' + i % 7);
  }
  return bytes;
}

inline void Store16(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  (*bytes)[at] = static_cast<uint8_t>(value);
  (*bytes)[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline void Store32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  Store16(bytes, at, value);
  Store16(bytes, at + 2, value >> 16);
}

// Where the stand-in's headers keep its one section's place in the file.
constexpr size_t PeAt = 0x40;                        // the PE signature
constexpr size_t SectionAt = PeAt + 4 + 20 + 0xE0;  // the section header
constexpr size_t SectionSizeAt = SectionAt + 16;    // SizeOfRawData
constexpr size_t SectionPlaceAt = SectionAt + 20;   // PointerToRawData
constexpr size_t StandInImage = 0x200 + 0xC00;      // headers and the section's 3072 bytes

// A stand-in for a setup program: the headers of a 32-bit Windows program with one data
// section of 3072 bytes, which holds data (data of 3000 bytes at most).
inline std::vector<uint8_t> PeProgram(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes(StandInImage, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  Store32(&bytes, 0x3C, PeAt);
  bytes[PeAt] = 'P';
  bytes[PeAt + 1] = 'E';
  Store16(&bytes, PeAt + 4, 0x014C);       // i386
  Store16(&bytes, PeAt + 6, 1);            // sections
  Store16(&bytes, PeAt + 20, 0xE0);        // optional header
  Store16(&bytes, PeAt + 22, 0x0102);      // executable, 32-bit
  const size_t optional = PeAt + 24;
  Store16(&bytes, optional, 0x10B);        // PE32
  Store32(&bytes, optional + 32, 0x1000);  // section alignment
  Store32(&bytes, optional + 36, 0x200);   // file alignment
  Store32(&bytes, optional + 56, 0x2000);  // image size in memory
  Store32(&bytes, optional + 60, 0x200);   // headers
  Store32(&bytes, optional + 92, 16);      // data directories
  std::copy_n(".data", 5, bytes.begin() + SectionAt);
  Store32(&bytes, SectionAt + 8, 0xC00);
  Store32(&bytes, SectionAt + 12, 0x1000);
  Store32(&bytes, SectionSizeAt, 0xC00);
  Store32(&bytes, SectionPlaceAt, 0x200);
  Store32(&bytes, SectionAt + 36, 0xC0000040);
  std::copy(data.begin(), data.end(), bytes.begin() + 0x200);
  return bytes;
}

// A stand-in for a setup program built with this disk count: a program whose data holds the
// disk-count record among other bytes.
inline std::vector<uint8_t> SetupProgram(int32_t diskCount) {
  std::vector<uint8_t> bytes = Content(1501, 1);
  const DiskCountRecord record = MakeDiskCountRecord(diskCount);
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&record);
  bytes.insert(bytes.end(), raw, raw + sizeof record);
  std::vector<uint8_t> rest = Content(1483, 11);
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return PeProgram(bytes);
}

}  // namespace mksetup_test
