// SHA-256: known answers, the SHA-instruction path against the portable one,
// and the streaming hash against the one-shot digest.
#include "kit/sha256.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
namespace {

constexpr Sha256Path kPaths[] = {Sha256Path::kPortable, Sha256Path::kShaInstructions};

const char* NameOf(Sha256Path path) { return path == Sha256Path::kPortable ? "portable" : "SHA instructions"; }

// `size` bytes of xorshift32 output, its low byte each step.
std::string RandomBytes(std::size_t size, std::uint32_t seed) {
  std::string bytes;
  bytes.reserve(size);
  std::uint32_t x = seed;
  for (std::size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes.push_back(static_cast<char>(x & 0xff));
  }
  return bytes;
}

// The digest of `bytes` added in pieces of the sizes given, over and over.
std::string StreamedHex(std::string_view bytes, const std::vector<std::size_t>& pieceSizes) {
  Sha256 hash;
  for (std::size_t at = 0, i = 0; at < bytes.size(); ++i) {
    const std::string_view piece = bytes.substr(at, pieceSizes[i % pieceSizes.size()]);
    hash.Add(piece);
    at += piece.size();
  }
  return hash.Hex();
}

// Each test leaves the path as the program would choose it.
class Sha256Test : public testing::Test {
 protected:
  void TearDown() override {
    UseSha256Path(HasShaInstructions() ? Sha256Path::kShaInstructions : Sha256Path::kPortable);
  }
};

constexpr char kNoShaInstructions[] =
    "this processor lacks the SHA instructions (or SSSE3 or SSE4.1): there is one path only";

TEST_F(Sha256Test, KnownDigests) {
  const struct {
    const char* name;
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the last block.
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"896 bits",
       "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"1 MiB of xorshift32 from 0x2545F491", RandomBytes(1 << 20, 0x2545F491),
       "1a1da7a6383a7eeaac8d2dfb9ba63de8b936035d9d463bc57c7f4a7eb1521ffc"},
  };
  for (const Sha256Path path : kPaths) {
    UseSha256Path(path);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(NameOf(path)) + ": " + c.name);
      EXPECT_EQ(Sha256Hex(c.bytes), c.digest);
      EXPECT_EQ(PortableSha256Hex(c.bytes), c.digest);
      Sha256 hash;
      hash.Add(c.bytes);
      EXPECT_EQ(hash.Hex(), c.digest);
    }
  }
}

// Every way the end falls in its block, and runs of whole blocks of every
// count up to 64, from an odd address: the loads need no alignment.
TEST_F(Sha256Test, PathsAgreeOnEveryLengthUpTo4096) {
  if (!HasShaInstructions()) GTEST_SKIP() << kNoShaInstructions;
  UseSha256Path(Sha256Path::kShaInstructions);
  const std::string bytes = RandomBytes(4097, 7);
  const std::string_view odd = std::string_view(bytes).substr(1);
  for (std::size_t size = 0; size <= 4096; ++size) {
    const std::string_view prefix = odd.substr(0, size);
    ASSERT_EQ(Sha256Hex(prefix), PortableSha256Hex(prefix)) << size << " bytes";
  }
}

TEST_F(Sha256Test, PathsAgreeOnLargeRandomBlocks) {
  if (!HasShaInstructions()) GTEST_SKIP() << kNoShaInstructions;
  UseSha256Path(Sha256Path::kShaInstructions);
  const struct {
    std::size_t size;
    std::uint32_t seed;
  } cases[] = {{3 * 1024 * 1024 + 17, 1}, {1024 * 1024, 0xdeadbeef}, {64 * 1024 - 1, 12345}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string bytes = RandomBytes(c.size, c.seed);
    EXPECT_EQ(Sha256Hex(bytes), PortableSha256Hex(bytes));
  }
}

TEST_F(Sha256Test, PiecesGiveTheOneShotDigest) {
  const std::string bytes = RandomBytes(20000, 99);
  const std::string expected = PortableSha256Hex(bytes);
  const struct {
    const char* name;
    std::vector<std::size_t> pieceSizes;
  } cases[] = {
      {"one byte at a time", {1}},
      {"63: never a whole block", {63}},
      {"64: block by block", {64}},
      {"65: a block and one over", {65}},
      {"uneven, empty pieces among them", {1, 63, 64, 65, 0, 127, 128, 129, 3, 4096, 0, 61}},
      {"a byte short of a block, then many blocks", {63, 64 * 100 + 1}},
      {"all at once", {bytes.size()}},
  };
  for (const Sha256Path path : kPaths) {
    UseSha256Path(path);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(NameOf(path)) + ": " + c.name);
      EXPECT_EQ(StreamedHex(bytes, c.pieceSizes), expected);
    }
    SCOPED_TRACE(NameOf(path));
    EXPECT_EQ(Sha256().Hex(), PortableSha256Hex("")) << "nothing added";
    Sha256 empties;
    empties.Add("");
    empties.Add({});
    EXPECT_EQ(empties.Hex(), PortableSha256Hex("")) << "only empty pieces";
  }
}

}  // namespace
}  // namespace kit
