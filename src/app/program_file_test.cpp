/*
 * Checks signature removal and the comparison of file and image on small program files built in
 * memory, in both the PE32 and the PE32+ format. Each comparison maps a file at a chosen base, may
 * then alter one side, and asks whether the two still match.
 */
#include "app/program_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "test_support/program_image.h"

namespace app {
namespace {

using testing_support::MappedImage;
using testing_support::PreferredBase;
using testing_support::ProgramFile;

TEST(WithoutSignature, DropsTheCertificateTableAndClearsItsDirectory) {
  for (const bool pe32Plus : {true, false}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    EXPECT_EQ(WithoutSignature(ProgramFile(pe32Plus)), ProgramFile(pe32Plus)) << "unsigned: as it is";
    EXPECT_EQ(WithoutSignature(ProgramFile(pe32Plus, "certificate table")), ProgramFile(pe32Plus));
  }
  // Longer than the 64 bytes of a DOS header, so it is refused for its missing MZ and not for its
  // length.
  EXPECT_FALSE(WithoutSignature("not a program at all, but long enough to hold a DOS header's size........").has_value());
  std::string truncated = ProgramFile(true);
  truncated.resize(0x90);  // cut inside the optional header
  EXPECT_FALSE(WithoutSignature(truncated).has_value());
}

TEST(FileMatchesImage, OnlyTheRunningProgramsBytes) {
  struct Case {
    const char* name;
    std::function<void(std::string& file, std::string& image)> change;
    bool matches;
  };
  // Offset 29 of the optional header lies within ImageBase in both formats (bytes 24 to 31 in
  // PE32+, 28 to 31 in PE32), so one case serves both. The appended certificate lies outside the
  // headers and sections, which are all that is compared.
  const Case cases[] = {
      {"as mapped", [](std::string&, std::string&) {}, true},
      {"a byte of code changed in the file", [](std::string& file, std::string&) { file[0x205] ^= 1; }, false},
      {"a byte of the header changed", [](std::string& file, std::string&) { file[0x40] ^= 1; }, false},
      {"the data the program changed as it ran", [](std::string&, std::string& image) { image[0x2003] ^= 1; }, true},
      {"the loader's ImageBase in the header",
       [](std::string&, std::string& image) { image[0x80 + 24 + 29] ^= 1; }, true},
      {"the file cut short", [](std::string& file, std::string&) { file.resize(0x500); }, false},
      {"no program at all", [](std::string& file, std::string&) { file = std::string(0x800, 'x'); }, false},
      {"a certificate after it (a signed program)",
       [](std::string& file, std::string&) { file += "certificate table"; }, true},
  };
  for (const bool pe32Plus : {true, false}) {
    // At the preferred base the difference is 0 and the relocations are skipped; the second base
    // makes every case pass through them as well.
    for (const std::uint64_t base : {PreferredBase(pe32Plus), PreferredBase(pe32Plus) + 0x3450000}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (pe32Plus ? ", PE32+" : ", PE32") +
                     (base == PreferredBase(pe32Plus) ? ", where it asked" : ", moved"));
        std::string file = ProgramFile(pe32Plus);
        // Mapped before the change is made, so that a change to the file does not reach the image
        // too.
        std::string image = MappedImage(file, base, pe32Plus);
        c.change(file, image);
        EXPECT_EQ(FileMatchesImage(file, image, base), c.matches);
      }
    }
  }
}

TEST(FileMatchesImage, TheRelocationsAreApplied) {
  const std::string file = ProgramFile();
  const std::uint64_t moved = PreferredBase() + 0x10000;
  EXPECT_TRUE(FileMatchesImage(file, MappedImage(file, moved), moved));
  // The image still holds addresses for the preferred base while the comparison expects them
  // 0x10000 higher, so a wrongly stated base must not match.
  EXPECT_FALSE(FileMatchesImage(file, MappedImage(file, PreferredBase()), moved))
      << "an address not moved where the image was";
}

}  // namespace
}  // namespace app
