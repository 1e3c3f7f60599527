/*
 * Checks the hash against the standard's published digests: each message is hashed through HexOf,
 * and the hex text is compared with the expected string, case by case.
 */
#include "system/sha256_pure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string HexOf(const std::string& message) {
  // One char beyond the digits leaves room for the terminator that the conversion to std::string
  // on return relies on.
  char hex[Sha256HexDigits + 1];
  // The length comes from size(), not from a terminator, so the bytes are hashed exactly as the
  // string holds them.
  Sha256Hex(reinterpret_cast<const uint8_t*>(message.data()), message.size(), hex);
  return hex;
}

// The examples of FIPS 180-2 (the empty message, one block, two blocks, a million bytes) and
// the lengths where the padding needs a block of its own.
TEST(Sha256, GivesTheStandardsDigests) {
  const struct {
    const char* Label;
    std::string Message;
    const char* Digest;
  } cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"55 bytes: the longest rest that one padding block holds", std::string(55, 'a'),
       "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {"56 bytes: the shortest that takes two", std::string(56, 'a'),
       "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {"64 bytes: a whole block", std::string(64, 'a'),
       "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const auto& c : cases) {
    // A failing case is named by its label, since the loop alone does not say which one failed.
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(HexOf(c.Message), c.Digest);
  }
}

}  // namespace
