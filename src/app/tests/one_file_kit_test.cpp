// A one-file kit: packing, unpacking, and a run that takes its script and
// driver files from the program's own file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/words/say.h"
#include "app/script_runner.h"
#include "kit/kit.h"
#include "kit/program_file.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "test_support/kit_payload.h"
#include "test_support/message_bytes.h"
#include "test_support/program_image.h"
#include "test_support/temp_dir.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::DriverFiles;
using testing_support::KitOf;
using testing_support::KitParts;
using testing_support::LaidOut;
using testing_support::PartsOf;
using testing_support::WithKit;
using testing_support::WithoutChecksum;
using testing_support::Files;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;
using namespace testing_support::bytes;  // NOLINT(google-build-using-namespace): the messages

// Listed out of name order on purpose of the checks: writing, packing and listing are expected in
// name order, Z0.CHM, ZA.DLL, ZB.DLL, as in kAll.
DriverFiles Driver() { return {{"ZB.DLL", "b2"}, {"Z0.CHM", "help"}, {"ZA.DLL", "a2"}}; }

using testing_support::ProgramFile;

// The sample layout of the other tests: a Keil installation with an older
// driver, the program at C:\Kit\LinkSetup.exe below the working directory.
class OneFileKitTest : public ::testing::Test {
 public:
  // Tests also call this in mid-test to start afresh, once per table row for instance. It must
  // therefore undo whatever a former run left, both in the fake and on disk.
  void SetUp() override {
    fake::Reset();
    // Empties the folder but keeps the folder itself, which is the working directory of the test.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
    testing_support::RegisterKeil(root, "Keil");
    WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
    for (const auto& [name, bytes] : kBefore) WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / name, bytes);
    // "C:" is an ordinary folder name here, so that the path C:\Kit\LinkSetup.exe in the messages
    // leads to a file below the working directory.
    WriteBytes(dir.Path() / "C:" / "Kit" / "LinkSetup.exe", ProgramFile(true));
  }
  // The program holds the kit (a script with one link section).
  void HoldKit(DriverFiles files = Driver()) { HoldKit(kScript, std::move(files)); }
  // This sets what the fake hands out as the program's own file; the file on disk keeps no kit. A
  // Reset drops it, so tests that reset or call SetUp must hold the kit again before the next run.
  static void HoldKit(const std::string& script, DriverFiles files) {
    fake::SetOwnFile(WithKit(ProgramFile(true), script, std::move(files)));
  }
  // The default is a silent install. Run({}) passes an empty list instead of the default and so
  // gives a run with pauses.
  int Run(const std::vector<std::string_view>& arguments = {"/S"}) { return RunScript(ParseArguments(arguments)); }
  Files Bin() const { return testing_support::ReadFiles(dir.Path() / "Keil" / "C51" / "BIN"); }
  // The Windows form of the path, for messages and for the fake's HoldFile; checks on the disk go
  // through dir.Path() instead.
  std::string BinPath(const std::string& name) const { return root + "\\C51\\BIN\\" + name; }
  // What an install prints once it has found the installation. A run that fails earlier, as with a
  // damaged kit, must not show it.
  std::string Report() const { return kRecords + kName + "Keil\n" + kLocation + root + "\n"; }
  // One line for each name, in the order given. A shorter list tells how far the writing came
  // before it failed.
  std::string Writes(const std::vector<std::string>& names) const {
    std::string said;
    for (const std::string& name : names) said += kWritingDriverFile + BinPath(name) + "\n";
    return said;
  }
  // The working directory's own kit, which a one-file kit passes over.
  void FolderKitBeside() {
    // A run that took this kit by mistake would print the script's text and copy OTHER.DLL, so the
    // exact comparisons of transcript and folder would catch it.
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[PRINTF_BEGIN]\nthe folder's script\n[PRINTF_END]\n");
    WriteBytes(dir.Path() / "DLL" / "OTHER.DLL", "other");
  }

  static constexpr const char* kToolsIni = "[C51]\r\nTDRV0=BIN\\A.DLL\r\n";
  // The new line goes directly below the section's heading, before the entries already there.
  static constexpr const char* kLinked = "[C51]\r\nTDRV8=BIN\\ZA.DLL #ZA51\r\nTDRV0=BIN\\A.DLL\r\n";
  const std::string kScript = "[LINK_BEGIN]\nTDRV8=BIN\\ZA.DLL #ZA51\n[LINK_END]\n";
  // Covers the three situations of an install: MON51.DLL belongs to no kit and must stay, ZA.DLL
  // and ZB.DLL have older namesakes to replace, and Z0.CHM is absent and will be new.
  const Files kBefore = {{"MON51.DLL", "keil"}, {"ZA.DLL", "a1"}, {"ZB.DLL", "b1"}};
  const Files kAfter = {{"MON51.DLL", "keil"}, {"Z0.CHM", "help"}, {"ZA.DLL", "a2"}, {"ZB.DLL", "b2"}};
  const std::vector<std::string> kAll = {"Z0.CHM", "ZA.DLL", "ZB.DLL"};

  TempWorkDir dir;
  // Must stay declared after dir, since members are initialized in order of declaration and this
  // one is computed from it.
  const std::string root = dir / "Keil";
};

TEST_F(OneFileKitTest, InstallsFromTheImageWithoutAnInterpreter) {
  HoldKit();
  FolderKitBeside();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake::Transcript(), Report() + Writes(kAll) + "\n\n");
  EXPECT_TRUE(fake::Commands().empty()) << "no command interpreter";
  EXPECT_EQ(Bin(), kAfter);
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kLinked);

  // A second, independent case: everything is put back to the older driver before the read-only
  // file is tried.
  SetUp();
  HoldKit();
  fs::permissions(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL", fs::perms::owner_read);
  EXPECT_EQ(Run({}), 0) << "a read-only namesake is replaced, and a run with pauses asks nothing";
  EXPECT_EQ(Bin(), kAfter);
  // Equality with a list of one shows that the pause at the end is the sole command, even in a run
  // with pauses.
  EXPECT_EQ(fake::Commands(), std::vector<std::string>{"pause"});
}

// Checking a big kit's files says so before it starts, on the console
// only; a damaged one is caught by that check.
TEST_F(OneFileKitTest, ALongCheckSaysSoOnTheConsoleOnly) {
  // Exactly kLongStepBytes, so the limit itself already counts as a long step; the message shows
  // it as 100 MB.
  const std::string big(kLongStepBytes, 'b');
  HoldKit(kScript, {{"BIG.DLL", big}});
  EXPECT_EQ(Run({"/S", "/lang=en", "/log=run.log"}), 0);
  EXPECT_TRUE(fake::Transcript().starts_with("Checking the kit's driver files (100 MB)...\n")) << fake::Transcript();
  // The log lies beside the program, not in the working directory, hence the path through C:\Kit.
  EXPECT_EQ(ReadBytes(dir.Path() / "C:" / "Kit" / "run.log").find("Checking"), std::string::npos);
  EXPECT_EQ(fs::file_size(dir.Path() / "Keil" / "C51" / "BIN" / "BIG.DLL"), big.size());

  SetUp();
  // PartsOf works out the kit's table from the good bytes. The byte is changed afterwards and
  // LaidOut writes the parts as they are, so table and file no longer match. The byte lies in the
  // middle, where a check of the beginning alone would miss it.
  KitParts damaged = PartsOf(kScript, {{"BIG.DLL", big}});
  damaged.files[0].second[kLongStepBytes / 2] = 'x';
  fake::SetOwnFile(LaidOut(ProgramFile(true), damaged));
  EXPECT_EQ(Run({"/S", "/lang=en"}), 1);
  EXPECT_NE(fake::Transcript().find("damaged"), std::string::npos) << fake::Transcript();
  EXPECT_EQ(Bin(), kBefore);
}

TEST_F(OneFileKitTest, AHeldNamesakeWithTheKitsBytesNeedsNoWriting) {
  HoldKit();
  WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "ZB.DLL", "b2");
  // A held file normally stops the install. Here its bytes already equal the kit's, so it needs no
  // replacing and the run succeeds.
  fake::HoldFile(BinPath("ZB.DLL"), true);
  EXPECT_EQ(Run(), 0);
  // ZB.DLL still gets its "writing" line: the screen does not tell a file that was left alone from
  // one that was written.
  EXPECT_EQ(fake::Transcript(), Report() + Writes(kAll) + "\n\n");
  EXPECT_EQ(Bin(), kAfter);
}

TEST_F(OneFileKitTest, FailuresLeaveTheDriverAsItWas) {
  struct Case {
    const char* name;
    // Called after SetUp and HoldKit, so a row can also replace the kit, as the one with zero
    // files does.
    std::function<void(OneFileKitTest&)> arrange;
    // A function and not a string, because the texts contain paths that belong to the fixture
    // object of the running test.
    std::function<std::string(OneFileKitTest&)> said;  // after the report
    Files bin;
    std::string toolsIni;
  };
  // FailOperation takes the operation, the number of the call that fails first and how many calls
  // fail. The numbers follow the order of an install: all new files are created, written and
  // flushed, and then they are moved into place one by one. Flush 3 is thus the third driver file,
  // with no move made yet, and move 2 is ZA.DLL, after Z0.CHM is already in place.
  const Case cases[] = {
      {"a namesake held open",
       [](OneFileKitTest& t) { fake::HoldFile(t.BinPath("ZB.DLL"), true); },
       [](OneFileKitTest& t) { return kDriverFileHeld + t.BinPath("ZB.DLL") + "\n"; }, kBefore, kToolsIni},
      {"the second move fails: the first is put back",
       [](OneFileKitTest&) { fake::FailOperation(fake::Op::kReplaceFileWith, 2, 1); },
       [](OneFileKitTest& t) {
         // ZA.DLL failed and ZB.DLL was not reached, so both are named. Z0.CHM is not, since its
         // move worked; it is taken away again when the driver is restored.
         return t.Writes(t.kAll) + kCopyFailed + kFileNotCopied + "ZA.DLL\n" + kFileNotCopied + "ZB.DLL\n" +
                kDriverRestored;
       },
       kBefore, kToolsIni},
      {"the second write fails: nothing has moved yet",
       [](OneFileKitTest&) { fake::FailOperation(fake::Op::kAppend, 2, 1); },
       [](OneFileKitTest& t) { return t.Writes({"Z0.CHM", "ZA.DLL"}) + kCopyFailed; }, kBefore, kToolsIni},
      {"a flush fails: nothing has moved yet",
       [](OneFileKitTest&) { fake::FailOperation(fake::Op::kFlush, 3, 1); },
       [](OneFileKitTest& t) { return t.Writes(t.kAll) + kCopyFailed; }, kBefore, kToolsIni},
      {"the namesake cannot be kept: it is not replaced",
       // ZA.DLL's copy, the first backup, cannot be made.
       [](OneFileKitTest&) { fake::FailOperation(fake::Op::kCreateToWrite, 4, 1); },
       [](OneFileKitTest& t) {
         // Creations 1 to 3 are the new files. Z0.CHM has no namesake and needs no backup, so
         // creation 4 is ZA.DLL's, and the result reads like a failed second move.
         return t.Writes(t.kAll) + kCopyFailed + kFileNotCopied + "ZA.DLL\n" + kFileNotCopied + "ZB.DLL\n" +
                kDriverRestored;
       },
       kBefore, kToolsIni},
      {"the edit fails after the writes: all put back",
       // The three writes, the scratch copy, then every try of the move over
       // TOOLS.INI.
       [](OneFileKitTest&) { fake::FailOperation(fake::Op::kReplaceFileWith, 5, toolsini::kMoveTries); },
       [](OneFileKitTest& t) { return t.Writes(t.kAll) + kToolsIniFailed + t.root + "\\TOOLS.INI\n" + kInjectedCause + kDriverRestored;
       },
       kBefore, kToolsIni},
      {"C51\\BIN is a link",
       [](OneFileKitTest& t) {
         // The real folder moves away and a link takes its name, so Bin() still reads the same
         // files through the link and can show that they are unchanged.
         fs::rename(t.dir.Path() / "Keil" / "C51" / "BIN", t.dir.Path() / "elsewhere");
         fs::create_directory_symlink(t.dir.Path() / "elsewhere", t.dir.Path() / "Keil" / "C51" / "BIN");
       },
       [](OneFileKitTest& t) { return kLinkRefused + t.root + "\\C51\\BIN\n"; }, kBefore, kToolsIni},
      {"a kit of zero files", [](OneFileKitTest&) { HoldKit("[LINK_BEGIN]\nTDRV8=BIN\\ZA.DLL #ZA51\n[LINK_END]\n", {}); },
       [](OneFileKitTest&) { return kCopyFailed + kReasonNoDriverFile; }, kBefore, kToolsIni},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs the older driver again, and any failure still pending in the fake from the
    // last row must be gone.
    SetUp();
    HoldKit();
    c.arrange(*this);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(fake::Transcript(), Report() + c.said(*this) + kInstallFailed + "\n\n");
    EXPECT_EQ(Bin(), c.bin);
    EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), c.toolsIni);
    EXPECT_FALSE(fs::exists(dir.Path() / "_temp_file.ini")) << "nothing in the working directory";
    // When the edit fails, its scratch copy stays beside the program. For rows that leave none,
    // fs::remove simply finds nothing to do.
    fs::remove(dir.Path() / "C:" / "Kit" / "_temp_file.ini");
    // The count includes temporary and backup names, so a file left over under some other name
    // would show.
    EXPECT_EQ(testing_support::ReadFiles(dir.Path() / "Keil" / "C51" / "BIN").size(), c.bin.size())
        << "no new file or backup left in C51\\BIN";
  }
}

TEST_F(OneFileKitTest, ScratchCopyAndLogGoBesideTheProgram) {
  HoldKit();
  // Moves 1 to 3 are the driver files and 4 is the scratch copy. No count is given, so the failing
  // goes on and the retries of the move over TOOLS.INI cannot rescue the edit.
  fake::FailOperation(fake::Op::kReplaceFileWith, 5);  // the move over TOOLS.INI
  EXPECT_EQ(Run({"/S", "/log=run.log"}), 1);
  // The failed edit is what makes the scratch copy stay, and so lets the test see where it was
  // put.
  EXPECT_TRUE(fs::exists(dir.Path() / "C:" / "Kit" / "_temp_file.ini"));
  EXPECT_TRUE(fs::exists(dir.Path() / "C:" / "Kit" / "run.log"));
  EXPECT_FALSE(fs::exists(dir.Path() / "_temp_file.ini"));
  EXPECT_FALSE(fs::exists(dir.Path() / "run.log"));
}

TEST_F(OneFileKitTest, DamageIsCaughtBeforeAnySection) {
  const KitParts good = PartsOf(kScript, Driver());
  // The rows change a part and leave the rest as it was, so a damaged file no longer fits its
  // entry in the table. "CON.CH" has the six characters of "Z0.CHM", so the table keeps its length
  // and the name, a Windows device name, is all that is wrong with it.
  const struct {
    const char* name;
    std::function<void(KitParts&)> damage;
  } cases[] = {
      {"a file cut short", [](KitParts& k) { k.files[1].second.pop_back(); }},
      {"a file longer", [](KitParts& k) { k.files[1].second.push_back('x'); }},
      {"a changed byte", [](KitParts& k) { k.files[2].second[0] ^= 1; }},
      {"a changed byte of the script", [](KitParts& k) { k.script[0] ^= 1; }},
      {"a file missing", [](KitParts& k) { k.files.erase(k.files.begin()); }},
      {"a table that does not parse", [](KitParts& k) { k.toc.pop_back(); }},
      {"a name refused", [](KitParts& k) { k.toc.replace(k.toc.find("Z0.CHM"), 6, "CON.CH"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Works on a copy, so that the damage of one row does not reach the next.
    KitParts parts = good;
    c.damage(parts);
    fake::SetOwnFile(LaidOut(ProgramFile(true), parts));
    // A usable folder kit lies ready, to show that a damaged one-file kit ends the run and is not
    // replaced by it.
    FolderKitBeside();
    EXPECT_EQ(Run(), 1);
    // The list of installations is missing from the expected text: the kit is checked before the
    // run reports what it found.
    EXPECT_EQ(fake::Transcript(), kKitDamaged + "C:\\Kit\\LinkSetup.exe\n" + kInstallFailed + "\n\n");
    EXPECT_EQ(Bin(), kBefore);
    EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kToolsIni);
  }
}

TEST_F(OneFileKitTest, UninstallAndCheck) {
  HoldKit();
  // An assertion that stops the test, since uninstalling proves nothing unless the install worked.
  ASSERT_EQ(Run(), 0);
  fake::Reset();
  testing_support::RegisterKeil(root, "Keil");
  HoldKit();
  // With /check beside it, /uninstall changes nothing: the real uninstall below still finds the
  // driver and the link to remove.
  EXPECT_EQ(Run({"/check", "/uninstall", "/lang=en"}), 0);
  EXPECT_TRUE(fake::Transcript().starts_with("one-file kit C:\\Kit\\LinkSetup.exe:\n"
                                             "    CFG\\Link_Info.ini  " + std::to_string(kScript.size()) + " bytes\n"
                                             "    DLL\\Z0.CHM  4 bytes\n    DLL\\ZA.DLL  2 bytes\n    DLL\\ZB.DLL  2 bytes\n"))
      << fake::Transcript();
  EXPECT_EQ(Run({"/S", "/uninstall"}), 0);
  // Uninstalling removes the kit's files but does not bring back the older ZA.DLL and ZB.DLL that
  // the install replaced.
  EXPECT_EQ(Bin(), (Files{{"MON51.DLL", "keil"}}));
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kToolsIni);
}

TEST_F(OneFileKitTest, PackThenUnpackGivesTheKitBack) {
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript);
  for (const auto& [name, bytes] : Driver()) WriteBytes(dir.Path() / "DLL" / name, bytes);
  fs::create_directories(dir.Path() / "out");
  // No own file is set in the fake and no /base= is given, so the program on disk at
  // C:\Kit\LinkSetup.exe is the one the kit is added to.
  EXPECT_EQ(Run({"/pack=out\\kit.exe"}), 0);
  const std::string packed = ReadBytes(dir.Path() / "out" / "kit.exe");
  EXPECT_EQ(KitOf(packed), PartsOf(kScript, Driver()));
  // Packing rewrites the checksum in the program's header, so that field has to be left out before
  // the rest can be compared byte for byte.
  EXPECT_TRUE(WithoutChecksum(packed).starts_with(ProgramFile(true)));
  // A signature's certificate data must start at a multiple of 8 in the file. Ending on such a
  // boundary keeps the signing tool from putting padding after the kit.
  EXPECT_EQ(packed.size() % 8, 0u) << "a signature follows without padding";
  EXPECT_EQ(fake::Transcript(), kPacked + dir.Path().string() + "\\out\\kit.exe\n" +
                                "    CFG\\Link_Info.ini  " + std::to_string(kScript.size()) + kBytes + "\n" +
                                "    DLL\\Z0.CHM  4" + kBytes + "\n    DLL\\ZA.DLL  2" + kBytes + "\n    DLL\\ZB.DLL  2" +
                                kBytes + "\n");
  EXPECT_EQ(testing_support::ReadFiles(dir.Path() / "out").size(), 1u) << "nothing left beside it";
  EXPECT_EQ(Run({"/pack=out\\again.exe"}), 0);
  EXPECT_EQ(ReadBytes(dir.Path() / "out" / "again.exe"), packed) << "the same kit twice: the same bytes";
  // The base already holds a kit. Packing must take it off before adding the new one, or the
  // result would be longer than the first.
  EXPECT_EQ(Run({"/pack=out\\repacked.exe", "/base=out\\kit.exe"}), 0);
  EXPECT_EQ(ReadBytes(dir.Path() / "out" / "repacked.exe"), packed) << "kits never nest";

  fake::Reset();
  fake::SetOwnFile(packed);
  EXPECT_EQ(Run({"/unpack=back"}), 0);
  EXPECT_EQ(fake::Transcript(), kUnpacked + dir.Path().string() + "\\back\n");
  EXPECT_EQ(ReadBytes(dir.Path() / "back" / "CFG" / "Link_Info.ini"), kScript);
  EXPECT_EQ(testing_support::ReadFiles(dir.Path() / "back" / "DLL"),
            (Files{{"Z0.CHM", "help"}, {"ZA.DLL", "a2"}, {"ZB.DLL", "b2"}}));

  fake::Reset();
  fake::SetOwnFile(packed);
  // The folder is left from the successful unpack above; even with the same kit nothing is merged
  // into it.
  EXPECT_EQ(Run({"/unpack=back"}), 1);
  EXPECT_TRUE(fake::Transcript().starts_with(kUnpackFailed)) << "a folder that exists is refused";
  fake::Reset();
  // The reset has dropped the packed image, so the running program is the one without a kit.
  EXPECT_EQ(Run({"/unpack=elsewhere"}), 1);
  EXPECT_EQ(fake::Transcript(), kUnpackFailed + kNoKitInside + "\n");
  EXPECT_FALSE(fs::exists(dir.Path() / "elsewhere"));

  // A failed /unpack leaves no folder behind, whichever write failed.
  for (const long nth : {1, 2, 3}) {
    SCOPED_TRACE(nth);
    fake::Reset();
    fake::SetOwnFile(packed);
    // The expression turns the row into the call that fails: 1 gives the first kWriteWholeFile
    // (1-1+1), 2 gives the first kAppend (2-1+0) and 3 the second kAppend (3-1+0).
    fake::FailOperation(nth == 1 ? fake::Op::kWriteWholeFile : fake::Op::kAppend, nth - 1 + (nth == 1));
    EXPECT_EQ(Run({"/unpack=half"}), 1);
    EXPECT_TRUE(fake::Transcript().starts_with(kUnpackFailed)) << fake::Transcript();
    // The folder was made by this run, so the failure has to take it away again, with whatever had
    // already been written into it.
    EXPECT_FALSE(fs::exists(dir.Path() / "half"));
  }
}

// /version and /? of a one-file kit speak of the kit inside it, read from
// the program's own file alone; its driver files are not read.
TEST_F(OneFileKitTest, VersionAndUsageOfAOneFileKit) {
  HoldKit("[KIT_BEGIN]\nName=Zantor Driver\nVersion=2.1\n[KIT_END]\n" + kScript, Driver());
  EXPECT_EQ(Run({"/version"}), 0);
  EXPECT_EQ(fake::Transcript(), "LinkSetup " LINKSETUP_VERSION "\nZantor Driver 2.1\n");
  fake::Reset();
  HoldKit();
  EXPECT_EQ(Run({"/version"}), 0);
  EXPECT_EQ(fake::Transcript(), "LinkSetup " LINKSETUP_VERSION "\n") << "no kit section, no name";
  fake::Reset();
  HoldKit();
  EXPECT_EQ(Run({"/?"}), 0);
  // This script has no kit section and no /lang= is given, so the text is Chinese; true asks for
  // the usage of a program with a kit inside.
  EXPECT_EQ(fake::Transcript(), UsageText(Language::kChinese, true));
  const std::vector<fake::Op> calls = fake::CallLog();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), fake::Op::kReadWholeFile), 0) << "no folder kit is read";
  // The exact number is the proof that the driver files are left alone: a read of any of them
  // would raise it above four.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), fake::Op::kReadAt), 4) << "headers, trailer, table, script";
}

// A folder in DLL is no driver file: /pack warns and packs the files beside it.
TEST_F(OneFileKitTest, PackPassesOverAFolderInDll) {
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript);
  for (const auto& [name, bytes] : Driver()) WriteBytes(dir.Path() / "DLL" / name, bytes);
  // The folder holds a file, so the test would also notice if packing went down into it.
  WriteBytes(dir.Path() / "DLL" / "SUB" / "inner.dll", "x");
  fs::create_directories(dir.Path() / "out");
  EXPECT_EQ(Run({"/pack=out\\kit.exe", "/lang=en"}), 0);
  EXPECT_TRUE(fake::Transcript().starts_with("warning: DLL\\SUB is a folder")) << fake::Transcript();
  const std::optional<KitParts> packed = KitOf(ReadBytes(dir.Path() / "out" / "kit.exe"));
  // Stops here when no kit can be read back, because the next line looks into the optional.
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->files.size(), Driver().size()) << "the three files, not the folder";
}

TEST_F(OneFileKitTest, PackingFailsWholeAndSaysWhy) {
  // Stands at the output's usual place before each row; a failed pack must leave it byte for byte.
  const std::string before = "the file that stood there";
  struct Case {
    const char* name;
    std::function<void(OneFileKitTest&)> arrange;
    // Defaults for the rows whose fault lies elsewhere. A row names its own output or base when
    // that path is the fault.
    std::string output = "out\\kit.exe";
    std::string base = "C:\\Kit\\Base.exe";
  };
  // The rows cover the kit's content, the paths and the writing in turn. ".\dll/Setup.exe" shows
  // that the output is compared with DLL without regard to a leading dot, the kind of slash or the
  // case. The failures of checksum, flush and move come after the kit's bytes are written, so they
  // also show that the half-made file is cleaned up.
  const Case cases[] = {
      {"no script", [](OneFileKitTest& t) { fs::remove(t.dir.Path() / "CFG" / "Link_Info.ini"); }},
      {"a UTF-16 script",
       [](OneFileKitTest& t) { WriteBytes(t.dir.Path() / "CFG" / "Link_Info.ini", std::string("\xff\xfe[\0L\0", 6)); }},
      {"a link section and no driver file", [](OneFileKitTest& t) { fs::remove_all(t.dir.Path() / "DLL"); }},
      {"the output inside DLL", [](OneFileKitTest&) {}, "DLL\\kit.exe"},
      {"the output inside DLL, written otherwise", [](OneFileKitTest&) {}, ".\\dll/Setup.exe"},
      {"a one-file kit in DLL",
       [](OneFileKitTest& t) {
         WriteBytes(t.dir.Path() / "DLL" / "Setup.exe", ReadBytes(t.dir.Path() / "C:" / "Kit" / "Base.exe") +
                                                            "\n1 9\nLinkSetup kit 1\nscript 4 ...\n");
       }},
      {"two names equal without regard to case",
       [](OneFileKitTest& t) { WriteBytes(t.dir.Path() / "DLL" / "za.dll", "x"); }},
      {"a device name", [](OneFileKitTest& t) { WriteBytes(t.dir.Path() / "DLL" / "NUL.DLL", "x"); }},
      {"a name ending in a dot", [](OneFileKitTest& t) { WriteBytes(t.dir.Path() / "DLL" / "X.DLL.", "x"); }},
      {"a file that cannot be opened", [](OneFileKitTest&) { fake::FailOperation(fake::Op::kOpenToRead, 2, 1); }},
      {"a file that cannot be read", [](OneFileKitTest&) { fake::FailOperation(fake::Op::kReadAt, 3, 1); }},
      {"the output is the running program", [](OneFileKitTest&) {}, "C:\\Kit\\LinkSetup.exe"},
      {"the output is the base", [](OneFileKitTest&) {}, "C:\\Kit\\Base.exe"},
      {"the output is a link",
       [](OneFileKitTest& t) {
         // The link's target does not exist, so writing through the link would create it; the link
         // must be refused as such.
         fs::remove(t.dir.Path() / "out" / "kit.exe");
         fs::create_symlink(t.dir.Path() / "target", t.dir.Path() / "out" / "kit.exe");
       }},
      {"the output's folder is a link",
       [](OneFileKitTest& t) {
         // The earlier output is still reachable through the link, so the check that it is
         // unchanged works for this row too.
         fs::rename(t.dir.Path() / "out", t.dir.Path() / "real");
         fs::create_directory_symlink(t.dir.Path() / "real", t.dir.Path() / "out");
       }},
      {"the base is no program", [](OneFileKitTest& t) { WriteBytes(t.dir.Path() / "C:" / "Kit" / "Base.exe", "text"); }},
      {"the base cannot be read", [](OneFileKitTest&) {}, "out\\kit.exe", "C:\\Kit\\None.exe"},
      {"the kit cannot be written",
       [](OneFileKitTest&) { fake::FailOperation(fake::Op::kAppend, 3, 1); }},
      {"the checksum cannot be written", [](OneFileKitTest&) { fake::FailOperation(fake::Op::kWriteAt); }},
      {"the flush fails", [](OneFileKitTest&) { fake::FailOperation(fake::Op::kFlush); }},
      {"the move fails", [](OneFileKitTest&) { fake::FailOperation(fake::Op::kReplaceFileWith); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript);
    for (const auto& [name, bytes] : Driver()) WriteBytes(dir.Path() / "DLL" / name, bytes);
    WriteBytes(dir.Path() / "out" / "kit.exe", before);
    WriteBytes(dir.Path() / "C:" / "Kit" / "Base.exe", ProgramFile(false));
    c.arrange(*this);
    // Read after the row's arrangement, which may itself replace the base; what counts is that the
    // run changes neither file.
    const std::string program = ReadBytes(dir.Path() / "C:" / "Kit" / "LinkSetup.exe");
    const std::string base = ReadBytes(dir.Path() / "C:" / "Kit" / "Base.exe");
    // The arguments are views into strings built in this expression. Those live until the full
    // expression ends, which covers the whole run.
    EXPECT_EQ(Run({"/pack=" + c.output, "/base=" + c.base}), 1);
    const std::string said = fake::Transcript();
    const std::size_t failure = said.find(kPackFailed);
    ASSERT_NE(failure, std::string::npos) << said;
    // The first line end after the failure must be the last character of the output, so the reason
    // fits on one line and nothing follows it.
    EXPECT_EQ(said.find('\n', failure), said.size() - 1) << "the failure is the last line, after the script's findings";
    // symlink_status does not follow a link at the end of the path, so the row that turns the
    // output into a link is passed over here.
    if (fs::is_regular_file(fs::symlink_status(dir.Path() / "out" / "kit.exe"))) {
      EXPECT_EQ(ReadBytes(dir.Path() / "out" / "kit.exe"), before);
    }
    EXPECT_EQ(ReadBytes(dir.Path() / "C:" / "Kit" / "LinkSetup.exe"), program);
    EXPECT_EQ(ReadBytes(dir.Path() / "C:" / "Kit" / "Base.exe"), base);
    if (fs::is_directory(dir.Path() / "out")) {
      // One entry is the earlier output or the link in its place; a second one would be a
      // temporary file left behind.
      EXPECT_LE(std::distance(fs::directory_iterator(dir.Path() / "out"), fs::directory_iterator()), 1)
          << "no new file left beside it";
    }
  }
}

// A failed write says its cause, in the run's language.
TEST_F(OneFileKitTest, PackingFailuresSayTheirCause) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string output;
    std::string reason;  // English, after the output's path
  };
  // The first row fails for real, since no folder can be made where a file stands. The other two
  // make the fake fail and set the cause it reports, because a held file or a full disk cannot be
  // had on demand.
  const Case cases[] = {
      {"a file stands where the output's folder would be", [] { WriteBytes(fs::current_path() / "nowhere", "a file"); }, "nowhere\\kit.exe",
       " cannot be written: the folder does not exist"},
      {"the move is refused while another program holds the output",
       [] {
         // No count is given, so further tries of the move fail as well and the cause reaches the
         // message.
         fake::FailOperation(fake::Op::kReplaceFileWith);
         fake::SetFailureCause({platform::FileCause::kHeld, 32});
       },
       "out\\kit.exe", " cannot be written: another program holds the file open"},
      {"the disk is full",
       [] {
         fake::FailOperation(fake::Op::kAppend);
         fake::SetFailureCause({platform::FileCause::kDiskFull, 112});
       },
       "out\\kit.exe", " cannot be written: the disk is full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript);
    for (const auto& [name, bytes] : Driver()) WriteBytes(dir.Path() / "DLL" / name, bytes);
    fs::create_directories(dir.Path() / "out");
    c.arrange();
    EXPECT_EQ(Run({"/pack=" + c.output, "/lang=en"}), 1);
    // The path is expected in full although the argument was relative, and the comparison of the
    // whole output shows that the cause is said once, on a single line.
    EXPECT_EQ(fake::Transcript(),
              "Making the one-file kit failed: " + platform::FullPath(c.output) + c.reason + "\n");
  }
  // The first row again without /lang=en, to show that the sentence and the cause inside it are
  // both Chinese.
  SetUp();
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript);
  for (const auto& [name, bytes] : Driver()) WriteBytes(dir.Path() / "DLL" / name, bytes);
  WriteBytes(dir.Path() / "nowhere", "a file");
  EXPECT_EQ(Run({"/pack=nowhere\\kit.exe"}), 1);
  // "无法写入": cannot be written.
  EXPECT_EQ(fake::Transcript(), kPackFailed + "\xce\xde\xb7\xa8\xd0\xb4\xc8\xeb" + platform::FullPath("nowhere\\kit.exe") +
                                    ": " + kFolderMissing + "\n");
}

// /pack makes the output's folders where they are missing, and writes the
// header checksum anew, as the signing tool would.
TEST_F(OneFileKitTest, PackMakesItsFoldersAndTheChecksum) {
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript);
  for (const auto& [name, bytes] : Driver()) WriteBytes(dir.Path() / "DLL" / name, bytes);
  // Two folders are missing here, "out" and "deeper", so making just the last one would not be
  // enough.
  EXPECT_EQ(Run({"/pack=out\\deeper\\kit.exe"}), 0) << fake::Transcript();
  const std::string packed = ReadBytes(dir.Path() / "out" / "deeper" / "kit.exe");
  // An empty result would make the comparison below meaningless, so the test stops first.
  ASSERT_FALSE(packed.empty());
  // WithChecksum works the checksum out again and stores it. If that changes nothing, the value in
  // the packed file was already the right one for all its bytes, the kit included.
  EXPECT_EQ(kit::WithChecksum(packed), packed) << "the checksum is the file's own";
}

}  // namespace
}  // namespace app
