// The one-file kit's format: the table of contents, the names a kit may
// hold.
#include "kit/toc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/sha256.h"

namespace kit {
namespace {

TEST(KitToc, WrittenAndReadBack) {
  KitToc toc;
  toc.script = {"", 6, Sha256Hex("script")};
  toc.files = {{"Z0.CHM", 4, Sha256Hex("help")}, {"ZA.DLL", 2, Sha256Hex("a2")}};
  const std::string text = FormatToc(toc);
  EXPECT_EQ(text,
            "LinkSetup kit 1\n"
            "script 6 " + Sha256Hex("script") + "\n"
            "file 4 " + Sha256Hex("help") + " Z0.CHM\n"
            "file 2 " + Sha256Hex("a2") + " ZA.DLL\n");
  EXPECT_EQ(ParseToc(text), toc);
  const KitToc none{{"", 0, Sha256Hex("")}, {}};
  EXPECT_EQ(ParseToc(FormatToc(none)), none) << "zero files";
}

// The trailer after a kit: where its parts are, read back; anything else,
// or parts out of order, is none.
TEST(KitTrailer, WrittenAndReadBack) {
  const Trailer trailer{0x1200, 0x5000000a, 300};
  const std::string bytes = FormatTrailer(trailer);
  ASSERT_EQ(bytes.size(), kTrailerSize);
  EXPECT_EQ(ParseTrailer(bytes), trailer);
  EXPECT_FALSE(ParseTrailer(bytes.substr(1) + "x")) << "shifted by a byte";
  EXPECT_FALSE(ParseTrailer(FormatTrailer({0x2000, 0x1000, 1}))) << "the table before the script";
  EXPECT_FALSE(ParseTrailer(FormatTrailer({0, UINT64_MAX - 1, 2}))) << "a table past every end";
  std::string other = bytes;
  other[0] ^= 1;
  EXPECT_FALSE(ParseTrailer(other));
  for (const std::uint64_t size : {0u, 1u, 7u, 8u, 13u}) EXPECT_EQ((size + PaddingAfter(size)) % 8, 0u) << size;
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

// The start of a table, in bytes given in pieces of any size: within one,
// across two, across many of one byte; nothing like it is none.
TEST(TocStartFinder, FindsItAcrossPieces) {
  const std::string text = "MZ...." + std::string(kTocStart) + "size";
  for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{10}, text.size()}) {
    SCOPED_TRACE(piece);
    TocStartFinder finder;
    bool found = false;
    for (std::size_t at = 0; at < text.size(); at += piece) found = finder.Add(std::string_view(text).substr(at, piece));
    EXPECT_TRUE(found);
  }
  TocStartFinder none;
  const std::string almost = std::string(kTocStart).substr(0, kTocStart.size() - 1) + "!" + std::string(kTocStart.substr(1));
  EXPECT_FALSE(none.Add(almost.substr(0, 9)));
  EXPECT_FALSE(none.Add(almost.substr(9)));
  EXPECT_FALSE(none.Add(""));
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
