// The one-file kit's format: SHA-256, the table of contents, the names a
// kit may hold.
#include "kit/toc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kit/sha256.h"

namespace kit {
namespace {

// The portable hash, which the substitute platform (offering no system
// hash) also gives through Sha256Hex.
TEST(Sha256, KnownDigests) {
  // 1 MiB of xorshift32 output (seed 0x2545F491), its low byte each step.
  std::string block;
  std::uint32_t x = 0x2545F491;
  for (int i = 0; i < (1 << 20); ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    block.push_back(static_cast<char>(x & 0xff));
  }
  const std::pair<std::string, std::string> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the last block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {block, "1a1da7a6383a7eeaac8d2dfb9ba63de8b936035d9d463bc57c7f4a7eb1521ffc"},
  };
  for (const auto& [bytes, digest] : cases) {
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(PortableSha256Hex(bytes), digest);
    EXPECT_EQ(Sha256Hex(bytes), digest);
  }
}

std::vector<KitFileBytes> Driver() { return {{"ZB.DLL", "b2"}, {"Z0.CHM", "help"}, {"ZA.DLL", "a2"}}; }

TEST(KitToc, WrittenInNameOrderAndReadBack) {
  std::vector<KitFileBytes> files = Driver();
  const KitToc toc = MakeToc("script", &files);
  const std::string text = FormatToc(toc);
  EXPECT_EQ(text,
            "LinkSetup kit 1\n"
            "script 6 " + Sha256Hex("script") + "\n"
            "file 4 " + Sha256Hex("help") + " Z0.CHM\n"
            "file 2 " + Sha256Hex("a2") + " ZA.DLL\n"
            "file 2 " + Sha256Hex("b2") + " ZB.DLL\n");
  EXPECT_EQ(ParseToc(text), toc);
  std::vector<KitFileBytes> none;
  EXPECT_EQ(ParseToc(FormatToc(MakeToc("", &none))), MakeToc("", &none)) << "zero files";
}

TEST(KitToc, WhatDoesNotParse) {
  const std::string sha = Sha256Hex("x");
  const std::string head = "LinkSetup kit 1\nscript 1 " + sha + "\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"another header", "LinkSetup kit 2\nscript 1 " + sha + "\n"},
      {"no script line", "LinkSetup kit 1\n"},
      {"cut short: no last line end", head + "file 1 " + sha + " A.DLL"},
      {"a size that is no number", head + "file 1x " + sha + " A.DLL\n"},
      {"a negative size", head + "file -1 " + sha + " A.DLL\n"},
      {"a digest too short", head + "file 1 " + sha.substr(1) + " A.DLL\n"},
      {"a digest in capitals", "LinkSetup kit 1\nscript 1 " + std::string(64, 'A') + "\n"},
      {"no name", head + "file 1 " + sha + "\n"},
      {"a path, not a name", head + "file 1 " + sha + " ..\\..\\Windows\\evil.dll\n"},
      {"a device name", head + "file 1 " + sha + " NUL.DLL\n"},
      {"a trailing dot", head + "file 1 " + sha + " A.DLL.\n"},
      {"two names that are one to Windows", head + "file 1 " + sha + " a.dll\nfile 1 " + sha + " A.DLL\n"},
      {"an unknown line", head + "note hello\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ParseToc(c.text).has_value());
  }
}

TEST(RefusedNames, DevicesDotsBlanksAndCase) {
  const struct {
    std::vector<std::string> names;
    bool refused;
  } cases[] = {
      {{"ZANTOR51.DLL", "ZANTOR51.CHM"}, false},
      {{"COM10.DLL", "CONSOLE.DLL", "NULL.DLL", "LPT.DLL"}, false},
      {{"CON"}, true},
      {{"nul.dll"}, true},
      {{"Com1.DLL"}, true},
      {{"LPT9.txt"}, true},
      {{"AUX.CHM"}, true},
      {{"A.DLL."}, true},
      {{"A.DLL "}, true},
      {{"a|b.dll"}, true},
      {{"ZA.DLL", "za.dll"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.front());
    EXPECT_EQ(RefusedNames(c.names).has_value(), c.refused);
  }
}

}  // namespace
}  // namespace kit
