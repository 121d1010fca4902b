#include "kit/program_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <tuple>
#include <string>

#include "test_support/program_image.h"

namespace kit {
namespace {

using testing_support::MappedImage;
using testing_support::PreferredBase;
using testing_support::ProgramFile;

// Where the section table of a ProgramFile stands, read from its headers.
std::size_t SectionTable(const std::string& file) {
  const std::size_t pe = static_cast<unsigned char>(file[0x3c]);
  const std::size_t optionalSize = static_cast<unsigned char>(file[pe + 20]) | static_cast<unsigned char>(file[pe + 21]) << 8;
  return pe + 24 + optionalSize;
}

TEST(WithoutSignature, DropsTheCertificateTableAndClearsItsDirectory) {
  for (const bool pe32Plus : {true, false}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    EXPECT_EQ(WithoutSignature(ProgramFile(pe32Plus)), ProgramFile(pe32Plus)) << "unsigned: as it is";
    EXPECT_EQ(WithoutSignature(ProgramFile(pe32Plus, "certificate table")), ProgramFile(pe32Plus));
  }
  EXPECT_FALSE(WithoutSignature("not a program at all, but long enough to hold a DOS header's size........").has_value());
  std::string truncated = ProgramFile(true);
  truncated.resize(0x60);  // cut inside the optional header
  EXPECT_FALSE(WithoutSignature(truncated).has_value());
}

// A certificate table stands after the last section's raw data and ends
// within the file; anywhere else, cutting there would cut the program, or
// the write would go past the end.
TEST(WithoutSignature, RefusesACertificateTableWhereNoneMayStand) {
  const std::string file = ProgramFile(true, "certificate table");
  const std::size_t security = testing_support::kPeHeaderAt + 24 + 112 + 4 * 8;
  const auto withTable = [&](std::uint32_t offset, std::uint32_t size) {
    std::string changed = file;
    for (int i = 0; i < 4; ++i) {
      changed[security + static_cast<std::size_t>(i)] = static_cast<char>(offset >> (8 * i));
      changed[security + 4 + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
    }
    return changed;
  };
  EXPECT_TRUE(WithoutSignature(withTable(0xc00, 17)).has_value()) << "where it stands";
  EXPECT_FALSE(WithoutSignature(withTable(0x100, 17)).has_value()) << "inside the headers";
  EXPECT_FALSE(WithoutSignature(withTable(0x300, 17)).has_value()) << "inside .text";
  EXPECT_FALSE(WithoutSignature(withTable(0xc00, 0x1000)).has_value()) << "past the end";
  EXPECT_FALSE(WithoutSignature(withTable(0xffffffff, 17)).has_value()) << "far past the end";
}

TEST(FileMatchesImage, OnlyTheRunningProgramsBytes) {
  struct Case {
    const char* name;
    std::function<void(std::string& file, std::string& image)> change;
    bool matches;
  };
  const Case cases[] = {
      {"as mapped", [](std::string&, std::string&) {}, true},
      {"a byte of code changed in the file", [](std::string& file, std::string&) { file[0x205] ^= 1; }, false},
      {"a byte of the header changed", [](std::string& file, std::string&) { file[0x40] ^= 1; }, false},
      {"the data the program changed as it ran", [](std::string&, std::string& image) { image[0x2003] ^= 1; }, true},
      {"the loader's ImageBase in the header",
       [](std::string&, std::string& image) { image[testing_support::kPeHeaderAt + 24 + 29] ^= 1; }, true},
      {"a byte of the resources changed (writable: a one-file kit's payload)",
       [](std::string& file, std::string&) { file[0xa03] ^= 1; }, false},
      {"an import name changed", [](std::string& file, std::string&) { file[0x800 + 0x181] ^= 1; }, false},
      {"the import descriptor changed", [](std::string& file, std::string&) { file[0x802] ^= 1; }, false},
      {"the loader filled the import address table in",
       [](std::string&, std::string& image) { image[testing_support::kImportAddressesAt + 1] ^= 1; }, true},
      {"the file says its headers are 0x40 bytes",
       [](std::string& file, std::string&) { file[testing_support::kPeHeaderAt + 24 + 60] = 0x40; file[testing_support::kPeHeaderAt + 24 + 61] = 0; }, false},
      {"the file marks .text writable",
       [](std::string& file, std::string&) { file[SectionTable(file) + 39] = static_cast<char>(0xe0); }, false},
      {"the file cut short", [](std::string& file, std::string&) { file.resize(0x500); }, false},
      {"no program at all", [](std::string& file, std::string&) { file = std::string(0x800, 'x'); }, false},
      {"a certificate after it (a signed program)",
       [](std::string& file, std::string&) { file += "certificate table"; }, true},
  };
  for (const bool pe32Plus : {true, false}) {
    for (const std::uint64_t base : {PreferredBase(pe32Plus), PreferredBase(pe32Plus) + 0x3450000}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (pe32Plus ? ", PE32+" : ", PE32") +
                     (base == PreferredBase(pe32Plus) ? ", where it asked" : ", moved"));
        std::string file = ProgramFile(pe32Plus);
        std::string image = MappedImage(file, base, pe32Plus);
        c.change(file, image);
        EXPECT_EQ(FileMatchesImage(file, image, base), c.matches);
      }
    }
  }
}

// Whatever a file or an image holds, the parsers read only inside it and
// never throw.
TEST(FileMatchesImage, ASectionPastTheEndDoesNotThrow) {
  std::string file = ProgramFile();
  const std::size_t table = SectionTable(file);
  // .data: no raw data, at an offset far past the end.
  for (int i = 0; i < 4; ++i) file[table + 40 + 16 + static_cast<std::size_t>(i)] = 0;
  for (int i = 0; i < 4; ++i) file[table + 40 + 20 + static_cast<std::size_t>(i)] = static_cast<char>(0xff);
  EXPECT_NO_THROW(std::ignore = FileMatchesImage(file, MappedImage(file, PreferredBase()), PreferredBase()));
  EXPECT_NO_THROW(std::ignore = FileMatchesImage(file, file, PreferredBase()));
  EXPECT_NO_THROW(std::ignore = WithoutSignature(file));
}

TEST(FileMatchesImage, TheRelocationsAreApplied) {
  const std::string file = ProgramFile();
  const std::uint64_t moved = PreferredBase() + 0x10000;
  EXPECT_TRUE(FileMatchesImage(file, MappedImage(file, moved), moved));
  EXPECT_FALSE(FileMatchesImage(file, MappedImage(file, PreferredBase()), moved))
      << "an address not moved where the image was";
}

// The file version comes from the bytes alone; damage anywhere on the way to
// it gives none, never a wrong one or a crash.
TEST(FileVersionOf, ReadsTheFixedInfoOfTheVersionResource) {
  for (const bool pe32Plus : {true, false}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    const std::string file = testing_support::ProgramFileWithVersion({2, 10, 3, 40000}, pe32Plus);
    const std::optional<FileVersion> version = FileVersionOf(file);
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->Text(), "2.10.3.40000");
    EXPECT_FALSE(FileVersionOf(ProgramFile(pe32Plus)).has_value()) << "no resource directory";
  }
  const std::string file = testing_support::ProgramFileWithVersion({1, 0, 0, 0});
  constexpr std::size_t kRsrc = 0xa00;
  const std::pair<const char*, std::function<void(std::string&)>> damaged[] = {
      {"no program", [](std::string& f) { f[0] = 'X'; }},
      {"the type is not RT_VERSION", [](std::string& f) { f[kRsrc + 16] = 3; }},
      {"a directory offset past the section", [](std::string& f) { f[kRsrc + 21] = 0x7f; }},
      {"the data entry points outside", [](std::string& f) { f[kRsrc + 0x4b] = 0x7f; }},
      {"a data entry where a directory should be", [](std::string& f) { f[kRsrc + 23] = 0; }},
      {"not VS_VERSION_INFO", [](std::string& f) { f[kRsrc + 0x66] = 'W'; }},
      {"a wrong signature", [](std::string& f) { f[kRsrc + 0x88] ^= 1; }},
      {"a length too short for the fixed info", [](std::string& f) { f[kRsrc + 0x60] = 20; }},
      {"cut in the middle of the resource", [](std::string& f) { f.resize(kRsrc + 0x70); }},
      {"an entry count past the end", [](std::string& f) { f[kRsrc + 15] = 0x7f; f[kRsrc + 16] = 9; }},
  };
  for (const auto& [name, damage] : damaged) {
    SCOPED_TRACE(name);
    std::string bad = file;
    damage(bad);
    EXPECT_FALSE(FileVersionOf(bad).has_value());
  }
  EXPECT_TRUE((FileVersion{{2, 9, 0, 0}} < FileVersion{{2, 10, 0, 0}}));
}

// The header checksum worked out over a file given in pieces is the one
// worked out over it whole, wherever the pieces split it (an odd offset,
// the field itself).
TEST(PeChecksum, InPiecesAsWhole) {
  std::string file = testing_support::ProgramFileWithVersion({1, 2, 3, 4});
  std::uint32_t seed = 7;
  for (int i = 0; i < 5001; ++i) file.push_back(static_cast<char>((seed = seed * 1103515245 + 12345) >> 16));
  const std::optional<ChecksumField> whole = ChecksumOf(file);
  ASSERT_TRUE(whole);
  ASSERT_EQ(ChecksumFieldOf(file), whole->offset);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{4097}, file.size()}) {
    SCOPED_TRACE(piece);
    PeChecksum checksum(whole->offset);
    for (std::size_t at = 0; at < file.size(); at += piece) checksum.Add(std::string_view(file).substr(at, piece));
    EXPECT_EQ(checksum.Value(), whole->value);
  }
  EXPECT_FALSE(ChecksumFieldOf("no program"));
}

// Where a file's signature starts: at its certificate table, else its end.
TEST(SignatureStart, TheCertificateTableOrTheEnd) {
  const std::string plain = ProgramFile(true);
  EXPECT_EQ(SignatureStart(plain, plain.size()), plain.size());
  const std::string signed_ = testing_support::Signed(plain + "kit bytes", "a signature");
  EXPECT_EQ(SignatureStart(signed_, signed_.size()), plain.size() + 9);
  EXPECT_EQ(SignatureStart(signed_, signed_.size() - 1), signed_.size() - 1) << "a table past the end is none";
  std::string cleared = signed_;
  ClearSignatureEntry(&cleared);
  EXPECT_EQ(SignatureStart(cleared, cleared.size()), cleared.size());
}

// The programs the cross toolchain built, as the Windows loader maps them
// below and above the base they ask for: the check that a kept copy is the
// program that runs, and the signature strip, work on each. A change of
// toolchain that breaks either for the 32-bit exe, which no machine of ours
// runs, fails here.
TEST(BuiltPrograms, PassTheImageCheckWhereverTheyAreMapped) {
  for (const char* preset : {"windows-x86", "windows-x64"}) {
    SCOPED_TRACE(preset);
    // The copy the build puts in place whole once the link is done: the
    // linker writes LinkSetup.exe itself in place, while a build of another
    // preset may run beside this test.
    std::ifstream in(std::string(LINKSETUP_BUILD_TOP) + "/" + preset + "/LinkSetup.exe.linked", std::ios::binary);
    if (!in) {
      std::cout << "  " << preset << "'s LinkSetup.exe is not built: not checked\n";
      continue;
    }
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::uint64_t preferred = testing_support::ImageBaseOf(file);
    ASSERT_NE(preferred, 0u);
    // A byte of the code: the first section's raw data, which holds .text.
    const std::size_t table = SectionTable(file);
    const std::size_t codeAt = (static_cast<unsigned char>(file[table + 20]) |
                                static_cast<unsigned char>(file[table + 21]) << 8) + 0x10;
    for (const std::uint64_t base : {preferred - 0x10000 * 16, preferred, preferred + 0x10000 * 64}) {
      SCOPED_TRACE(base);
      const std::optional<std::string> image = testing_support::LoaderImage(file, base);
      ASSERT_TRUE(image.has_value());
      EXPECT_TRUE(FileMatchesImage(file, *image, base));
      std::string changed = file;
      changed[codeAt] ^= 1;
      EXPECT_FALSE(FileMatchesImage(changed, *image, base)) << "one changed byte of the program";
    }
    const std::optional<FileVersion> version = FileVersionOf(file);
    ASSERT_TRUE(version.has_value()) << "the version resource of linksetup.rc";
    EXPECT_EQ(version->Text(), std::string(LINKSETUP_VERSION) + ".0");
    // Signed (a certificate table at the end), then stripped: the program as it was.
    EXPECT_EQ(WithoutSignature(file), file);
    std::string signedFile = file;
    const std::size_t certificates = signedFile.size();
    signedFile += std::string(16, 'c');
    const std::size_t pe = static_cast<unsigned char>(file[0x3c]) | static_cast<unsigned char>(file[0x3d]) << 8;
    const bool plus = file[pe + 24] == 0x0b && file[pe + 25] == 0x02;
    const std::size_t security = pe + 24 + (plus ? 112 : 96) + 4 * 8;
    for (int i = 0; i < 4; ++i) {
      signedFile[security + i] = static_cast<char>(certificates >> (8 * i));
      signedFile[security + 4 + i] = static_cast<char>(16 >> (8 * i));
    }
    EXPECT_EQ(WithoutSignature(signedFile), file);
  }
}

}  // namespace
}  // namespace kit
