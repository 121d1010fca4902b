// The kit value: a folder kit and a one-file kit read into one shape, and
// where the run's own files go beside it.
#include "kit/kit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/sha256.h"
#include "platform/platform_fake.h"
#include "test_support/kit_payload.h"
#include "test_support/program_image.h"
#include "test_support/temp_dir.h"

namespace kit {
namespace {

namespace fs = std::filesystem;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;

constexpr const char* kScript = "[LINK_BEGIN]\nTDRV8=BIN\\ZA.DLL #ZA51\n[LINK_END]\n";

testing_support::DriverFiles Driver() { return {{"Z0.CHM", "help"}, {"ZA.DLL", "a2"}, {"ZB.DLL", "b2"}}; }

// Each driver file's name, size and bytes, read in pieces.
testing_support::DriverFiles Read(const Kit& kit) {
  testing_support::DriverFiles files;
  for (const DriverFile& file : kit.files) {
    std::string bytes;
    EXPECT_TRUE(ReadDriverFile(file, [&](std::string_view piece) {
      bytes += piece;
      return true;
    }));
    EXPECT_EQ(bytes.size(), file.size);
    files.emplace_back(file.name, bytes);
  }
  return files;
}

// The same script and files give the same kit, whichever kind holds them.
TEST(Kit, AFolderKitAndAOneFileKitOfTheSameFilesAreEqual) {
  TempWorkDir dir;
  fake::Reset();
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript);
  for (const auto& [name, bytes] : Driver()) WriteBytes(dir.Path() / "DLL" / name, bytes);
  const Kit folder = LoadFolderKit("");
  fake::SetOwnFile(testing_support::WithKit(std::string(600, 'p'), kScript, Driver()));
  Kit oneFile;
  ASSERT_EQ(LoadOwnKit(&oneFile), OwnKit::kOneFile);
  EXPECT_TRUE(CheckDriverFiles(oneFile));
  EXPECT_EQ(oneFile.programSize, 600u);

  EXPECT_EQ(folder.kind, Kind::kFolder);
  EXPECT_EQ(oneFile.kind, Kind::kOneFile);
  EXPECT_EQ(oneFile.folder, "C:\\Kit") << "it stands beside the program";
  for (const Kit* kit : std::vector<const Kit*>{&folder, &oneFile}) {
    EXPECT_EQ(kit->scriptRead, platform::ReadResult::kRead);
    EXPECT_TRUE(kit->filesListed);
    EXPECT_TRUE(kit->passedOver.empty());
  }
  EXPECT_EQ(folder.script, oneFile.script);
  EXPECT_EQ(Read(folder), Read(oneFile));
  EXPECT_EQ(Read(folder), Driver());
  for (const Kit* kit : std::vector<const Kit*>{&folder, &oneFile}) {
    EXPECT_EQ(Sha256Of(kit->files[1]), PortableSha256Hex("a2")) << "learnt while it was read";
  }
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Z0.CHM", "ZA.DLL", "ZB.DLL"}));
}

// What a folder kit read whole tells of itself: an unreadable file, a
// folder in DLL\, no DLL\ at all, no script.
TEST(Kit, AFolderKitAsItWasRead) {
  TempWorkDir dir;
  fake::Reset();
  WriteBytes(dir.Path() / "Kit" / "CFG" / "Link_Info.ini", kScript);
  WriteBytes(dir.Path() / "Kit" / "DLL" / "A.DLL", "a");
  WriteBytes(dir.Path() / "Kit" / "DLL" / "B.DLL", "b");
  fs::create_directories(dir.Path() / "Kit" / "DLL" / "SUB");
  fake::FailOperation(fake::Op::kOpenToRead, 2, 1);  // A.DLL, then B.DLL
  const Kit kit = LoadFolderKit(dir.Windows("Kit"));
  EXPECT_EQ(kit.script, kScript);
  ASSERT_EQ(kit.files.size(), 2u);
  EXPECT_EQ(kit.Find("A.DLL")->read, platform::ReadResult::kRead);
  EXPECT_EQ(kit.Find("B.DLL")->read, platform::ReadResult::kFailed);
  EXPECT_EQ(kit.Find("C.DLL"), nullptr);
  EXPECT_EQ(kit.passedOver, std::vector<std::string>{"SUB"});
  EXPECT_EQ(kit.PathOf("./CFG/Link_Info.ini"), dir.Windows("Kit") + "\\CFG\\Link_Info.ini");

  fake::Reset();
  const Kit none = LoadFolderKit(dir.Windows("Nowhere"));
  EXPECT_EQ(none.scriptRead, platform::ReadResult::kMissing);
  EXPECT_FALSE(none.filesListed);
  EXPECT_TRUE(none.files.empty());
}

// A driver file passes through in pieces: its bytes whole and in order,
// its SHA-256 learnt on the way; a one-file kit stands before a signature.
TEST(Kit, DriverFilesPassInPieces) {
  TempWorkDir dir;
  fake::Reset();
  std::string big(3 * kPieceSize + 5, 'x');
  for (std::size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>(i);
  const std::size_t spanning = kPieceSize - 7;
  std::string setup = big;
  setup.replace(spanning, kTocStart.size(), kTocStart);
  const testing_support::DriverFiles files = {{"BIG.DLL", big}, {"SETUP.EXE", setup}, {"EMPTY.DLL", ""}};
  const std::string program = testing_support::ProgramFile(false);
  fake::SetOwnFile(testing_support::Signed(testing_support::WithKit(testing_support::ProgramFile(true), kScript, files),
                                           "a signature"));
  Kit kit;
  ASSERT_EQ(LoadOwnKit(&kit), OwnKit::kOneFile);
  EXPECT_EQ(kit.programSize, testing_support::ProgramFile(true).size());
  EXPECT_EQ(kit.DriverBytes(), big.size() + setup.size());
  int pieces = 0;
  std::string read;
  ASSERT_TRUE(ReadDriverFile(*kit.Find("BIG.DLL"), [&](std::string_view piece) {
    EXPECT_LE(piece.size(), kPieceSize);
    ++pieces;
    read += piece;
    return true;
  }));
  EXPECT_EQ(read, big);
  EXPECT_EQ(pieces, 4);
  EXPECT_EQ(kit.Find("BIG.DLL")->sha256, PortableSha256Hex(big)) << "learnt by that pass";
  EXPECT_TRUE(CheckDriverFiles(kit));
  EXPECT_FALSE(ReadDriverFile(*kit.Find("BIG.DLL"), [](std::string_view) { return false; })) << "stopped";
  EXPECT_EQ(ReadSome(*kit.Find("SETUP.EXE"), spanning, kTocStart.size()), kTocStart);
  EXPECT_EQ(ReadSome(*kit.Find("BIG.DLL"), big.size() - 2, 10), big.substr(big.size() - 2));

  // The program part alone, without the signature that signed the kit.
  WriteBytes(dir.Path() / "kit.exe", testing_support::Signed(testing_support::WithKit(program, kScript, files), "sig"));
  std::string part;
  ASSERT_TRUE(ReadProgramPart(dir.Windows("kit.exe"), &part));
  EXPECT_EQ(part, program);
  EXPECT_EQ(WithoutKit(testing_support::WithKit(program, kScript, files)), program);
  EXPECT_EQ(WithoutKit(program), program);
}

// A trailer or table whose parts do not fit together is a damaged kit,
// however large the sizes it gives.
TEST(Kit, PartsThatDoNotFitAreDamage) {
  fake::Reset();
  const std::string program = testing_support::ProgramFile(true);
  const testing_support::KitParts good = testing_support::PartsOf(kScript, Driver());
  const std::string sha(64, 'a');
  const struct {
    const char* name;
    std::function<std::string()> bytes;
  } cases[] = {
      {"the script runs into the table",
       [&] {
         std::string bytes = testing_support::LaidOut(program, good);
         const std::size_t at = bytes.size() - kTrailerSize;
         std::optional<Trailer> trailer = ParseTrailer(std::string_view(bytes).substr(at));
         trailer->kitStart = trailer->tocAt - 1;
         return bytes.replace(at, kTrailerSize, FormatTrailer(*trailer));
       }},
      {"a file of 2^64 - 1 bytes",
       [&] {
         testing_support::KitParts parts = good;
         parts.toc += "file 18446744073709551615 " + sha + " ZZ.DLL\n";
         return testing_support::LaidOut(program, parts);
       }},
      {"two files whose sizes wrap round to the table",
       [&] {
         testing_support::KitParts parts = good;
         parts.toc += "file 18446744073709551610 " + sha + " ZY.DLL\nfile 6 " + sha + " ZZ.DLL\n";
         return testing_support::LaidOut(program, parts);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::SetOwnFile(c.bytes());
    Kit kit;
    EXPECT_EQ(LoadOwnKit(&kit), OwnKit::kDamaged);
    EXPECT_LE(kit.DriverBytes(), kMaxDriverBytes);
  }
}

// The run's own files (the scratch copy, a relative log) stand where the
// kit stands; an absolute path as it is.
TEST(Kit, OwnFilesGoWhereTheKitStands) {
  Kit here;
  EXPECT_EQ(here.OwnFilePath("_temp_file.ini"), "_temp_file.ini");
  Kit beside;
  beside.folder = "C:\\Kit";
  EXPECT_EQ(beside.OwnFilePath("./_temp_file.ini"), "C:\\Kit\\_temp_file.ini");
  EXPECT_EQ(beside.OwnFilePath("logs/run.log"), "C:\\Kit\\logs/run.log");
  EXPECT_EQ(beside.OwnFilePath("D:\\logs\\run.log"), "D:\\logs\\run.log");
  EXPECT_EQ(beside.OwnFilePath("\\\\server\\share\\run.log"), "\\\\server\\share\\run.log");
}

}  // namespace
}  // namespace kit
