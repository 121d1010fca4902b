/*
 * Runs a kit's script with the uninstall option set against a Keil folder in the fake platform,
 * then compares the whole transcript, the exit code and the bytes left on disk. The fixture lays
 * out a Keil that already holds the kit's TOOLS.INI line, and each test adds the driver file or
 * the failure it needs before it starts the run. The transcripts pin the order of work: the line
 * leaves TOOLS.INI first, and the kit's files go after it. Several tests call SetUp again to start
 * a second scenario in the same work folder, so files that SetUp does not write carry over.
 */
#include "app/run/sections.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "test_support/message_bytes.h"
#include "test_support/temp_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;
using namespace testing_support::bytes;  // NOLINT(google-build-using-namespace): the messages

const std::string kEntry = "TDRV9=BIN\\Z51.DLL (\"Z51\") #Z51";
// The tag also stands under [UV2], ahead of [C51], where an uninstall must leave it; a search of
// the whole file for #Z51 would wrongly take out X=#Z51.
const std::string kInstalled = "[UV2]\r\nX=#Z51\r\n[C51]\r\n" + kEntry + "\r\nTDRV0=BIN\\MON51.DLL\r\n";
const std::string kClean = "[UV2]\r\nX=#Z51\r\n[C51]\r\nTDRV0=BIN\\MON51.DLL\r\n";
// Only the first print section and the link section matter to an uninstall. The remove section
// names a line that is in kInstalled and must survive, and the last print section must stay
// unsaid.
const std::string kScript = "[PRINTF_BEGIN]\nbanner\n[PRINTF_END]\n[LINK_BEGIN]\n" + kEntry +
                            "\n[LINK_END]\n[REMOVE_BEGIN]\nTDRV0=BIN\\MON51.DLL #MON51\n[REMOVE_END]\n"
                            "[PRINTF_BEGIN]\nnow restart Keil\n[PRINTF_END]\n";

class UninstallTest : public ::testing::Test {
 public:
  // Overwrites its own files but deletes nothing else: Z51.DLL in C51\BIN is neither made nor
  // removed here, so a test that needs it there, or needs it absent, must see to that itself.
  void SetUp() override {
    fake::Reset();
    testing_support::RegisterKeil(root, "Keil");
    WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kInstalled);
    WriteBytes(Bin("MON51.DLL"), "keil's own");
    WriteBytes(dir.Path() / "DLL" / "Z51.DLL", "driver");
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript);
  }
  fs::path Bin(const std::string& name) const { return dir.Path() / "Keil" / "C51" / "BIN" / name; }
  std::string BinPath(const std::string& name) const { return root + "\\C51\\BIN\\" + name; }
  // What a run says before its first uninstall step: the banner is printed under code page 65001
  // (UTF-8), then the output goes to 936 for the Chinese messages.
  std::string Start() const {
    return "{cp 65001}banner\n\n\n{cp 936}" + kRecords + kName + "Keil\n" + kLocation + root + "\n";
  }
  std::string EnglishStart() const {
    return "{cp 65001}banner\n\n\n{cp 936}Keil installation records:\n    name: Keil\n    folder: " + root + "\n";
  }
  // Without a language the run is left to choose its own; the expected texts in Chinese rely on
  // that, while the check test asks for English.
  int Uninstall(Mode mode = Mode::kUnattended, std::optional<Language> language = std::nullopt) {
    RunOptions options(mode);
    options.uninstall = true;
    options.askedLanguage = language;
    return RunScript(options);
  }

  // Must stay declared before root, which is built from it: members are initialized in the order
  // of their declaration.
  TempWorkDir dir;
  const std::string root = dir / "Keil";
};

TEST_F(UninstallTest, TakesOutTheLinesThenTheKitsFiles) {
  WriteBytes(Bin("Z51.DLL"), "driver");
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kClean)
      << "only lines at or after [C51]; the remove section's line stays, and so does the later print section";
  EXPECT_FALSE(fs::exists(Bin("Z51.DLL")));
  // MON51.DLL is not in the kit's DLL folder, so it is not the kit's to delete.
  EXPECT_EQ(ReadBytes(Bin("MON51.DLL")), "keil's own");
  EXPECT_EQ(fake::Transcript(), Start() + kRemovedLine + kEntry + "\n" + kFileDeleted + BinPath("Z51.DLL") + "\n\n\n");
  EXPECT_EQ(fake::LocksHeld(), 0);
  EXPECT_FALSE(fs::exists(dir.Path() / "Keil" / "TOOLS.INI.linksetup-lock"));
  EXPECT_TRUE(fake::Commands().empty()) << "no command interpreter";
}

TEST_F(UninstallTest, EachFileByItsBytes) {
  struct Case {
    const char* name;
    std::function<void(UninstallTest&)> arrange;
    // A code for the expected message: D deleted, K kept because the bytes differ, F failed, FC
    // failed with the injected cause on a line of its own, empty for nothing said.
    std::string said;  // after the line taken out
    // True only when the run deleted the file; the absent case has false here, as there was
    // nothing to delete.
    bool gone;
    int exitCode;
  };
  const Case cases[] = {
      {"equal", [](UninstallTest& t) { WriteBytes(t.Bin("Z51.DLL"), "driver"); }, "D", true, 0},
      {"equal and read-only",
       [](UninstallTest& t) {
         WriteBytes(t.Bin("Z51.DLL"), "driver");
         ::chmod(t.Bin("Z51.DLL").c_str(), 0444);
       },
       "D", true, 0},
      {"different", [](UninstallTest& t) { WriteBytes(t.Bin("Z51.DLL"), "another version"); }, "K", false, 0},
      {"absent", [](UninstallTest&) {}, "", false, 0},
      {"unreadable",
       [](UninstallTest& t) {
         WriteBytes(t.Bin("Z51.DLL"), "driver");
         fake::FailOperation(fake::Op::kOpenToRead, 2);  // the kit's driver file, then the one there
       },
       "F", false, 1},
      {"deletion fails",
       [](UninstallTest& t) {
         WriteBytes(t.Bin("Z51.DLL"), "driver");
         fake::FailOperation(fake::Op::kRemoveFile, 2);  // the scratch file, then the driver file
       },
       "FC", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // SetUp leaves the driver file of the case before. Without this, "absent" would find the
    // "another version" file that "different" keeps.
    fs::remove(Bin("Z51.DLL"));
    c.arrange(*this);
    EXPECT_EQ(Uninstall(), c.exitCode);
    const std::string path = BinPath("Z51.DLL") + "\n";
    const std::string said = c.said == "D" ? kFileDeleted + path
                             : c.said == "K" ? kFileDiffers + path
                             : c.said == "F" ? kDeleteFailed + path
                             : c.said == "FC" ? kDeleteFailed + path + kInjectedCause
                                             : "";
    EXPECT_EQ(fake::Transcript(), Start() + kRemovedLine + kEntry + "\n" + said + (c.exitCode == 1 ? kUninstallFailed : "") + "\n\n");
    // For "absent", gone is false and said is empty, so the file is expected not to exist; for
    // "different", gone is false and said is K, so it must still be there.
    EXPECT_EQ(fs::exists(Bin("Z51.DLL")), !c.gone && c.said != "");
    // Holds for the failing cases too: a driver file that cannot be deleted does not bring the
    // line back.
    EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kClean);
  }
}

TEST_F(UninstallTest, NothingOfTheKitThere) {
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kClean);
  // Taken before the run because equal bytes alone would not show that the file was rewritten.
  const fs::file_time_type written = fs::last_write_time(dir.Path() / "Keil" / "TOOLS.INI");
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_EQ(fake::Transcript(), Start() + kNothingOfKit + root + "\n\n\n");
  EXPECT_EQ(fs::last_write_time(dir.Path() / "Keil" / "TOOLS.INI"), written);
  const std::vector<fake::Op> log = fake::CallLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), fake::Op::kWriteWholeFile), 0) << "not even a line-end rewrite";
  EXPECT_FALSE(fs::exists(dir.Path() / "_temp_file.ini"));
}

// A Keil folder that lost its TOOLS.INI still has the kit's files taken
// out; the run says what it could not do and fails. One that holds neither
// TOOLS.INI nor C51\BIN is a Keil that is gone.
TEST_F(UninstallTest, KeilFolderWithoutToolsIni) {
  WriteBytes(Bin("Z51.DLL"), "driver");
  fs::remove(dir.Path() / "Keil" / "TOOLS.INI");
  RunOptions options(Mode::kUnattended);
  options.uninstall = true;
  options.keilRoot = dir.Windows("Keil");
  // Nothing in a missing file to take out: the files go, and that is all.
  EXPECT_EQ(RunScript(options), 0);
  const std::string named = dir.Windows("Keil");
  EXPECT_EQ(fake::Transcript(),
            Start() + kInstallLocation + named + "\n" + kFileDeleted + named + "\\C51\\BIN\\Z51.DLL\n" + "\n\n");
  EXPECT_FALSE(fs::exists(Bin("Z51.DLL")));
  EXPECT_FALSE(fs::exists(dir.Path() / "Keil" / "TOOLS.INI")) << "none is made";

  SetUp();
  // SetUp has just written TOOLS.INI and, with MON51.DLL, the C51\BIN folder. Both must go before
  // the folder counts as no Keil, since either one missing alone is not enough.
  fs::remove(dir.Path() / "Keil" / "TOOLS.INI");
  fs::remove_all(dir.Path() / "Keil" / "C51");
  EXPECT_EQ(RunScript(options), 1) << "gone, and no entry to take along";
  EXPECT_EQ(fake::Transcript(), Start() + kNotKeilFolder + named + "\n" + kUninstallFailed + "\n\n");
}

// A TOOLS.INI that cannot even be read says why, as a failed replacement
// does, and keeps the files.
TEST_F(UninstallTest, AToolsIniThatCannotBeReadSaysWhy) {
  WriteBytes(Bin("Z51.DLL"), "driver");
  fs::remove(dir.Path() / "Keil" / "TOOLS.INI");
  // A folder at the file's name exists but cannot be read as a file. That differs from a missing
  // TOOLS.INI, where the kit's files are still deleted.
  fs::create_directories(dir.Path() / "Keil" / "TOOLS.INI");
  EXPECT_EQ(Uninstall(), 1);
  EXPECT_EQ(fake::Transcript(), Start() + kToolsIniFailed + root + "\\TOOLS.INI\n" + kReason + kAccessDenied + "\n" +
                                    kUninstallFailed + "\n\n");
  EXPECT_EQ(ReadBytes(Bin("Z51.DLL")), "driver");
}

TEST_F(UninstallTest, FailuresKeepTheFilesAndSetTheExitCode) {
  WriteBytes(Bin("Z51.DLL"), "driver");
  // No count is given, so the later tries of the move fail as well; a limited number of failures
  // could be outlasted by the retries.
  fake::FailOperation(fake::Op::kReplaceFileWith, 2);  // the scratch copy lands, TOOLS.INI's move fails
  EXPECT_EQ(Uninstall(), 1);
  EXPECT_EQ(fake::Transcript(),
            Start() + kToolsIniFailed + root + "\\TOOLS.INI\n" + kInjectedCause + kUninstallFailed + "\n\n");
  EXPECT_EQ(ReadBytes(Bin("Z51.DLL")), "driver") << "no file goes while its entry stays";
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kInstalled);

  SetUp();
  // The line is taken out before the kit's folder is looked at, so the transcript has the removed
  // line and then the failure.
  fs::remove_all(dir.Path() / "DLL");
  EXPECT_EQ(Uninstall(), 1);
  EXPECT_EQ(fake::Transcript(), Start() + kRemovedLine + kEntry + "\n" + kNoDllFolder + kUninstallFailed + "\n\n");

  SetUp();
  // Drops the Keil that SetUp registered; the two uninstall roots are then added back with nothing
  // under them.
  fake::Reset();
  fake::AddKey(discovery::kUninstallRoot);
  fake::AddKey(discovery::kUninstallRoot32);
  EXPECT_EQ(Uninstall(), 1) << "no Keil";
}

TEST_F(UninstallTest, InstallPausesAsAnInstallDoes) {
  WriteBytes(Bin("Z51.DLL"), "driver");
  // With uVision running, an attended run pauses twice: once until it is closed, and once at the
  // end.
  fake::SetProcesses({"UV4.exe"});
  EXPECT_EQ(Uninstall(Mode::kInstall), 0);
  EXPECT_EQ(fake::Commands(), (std::vector<std::string>{"pause", "pause"}));
}

TEST_F(UninstallTest, CheckShowsThePlanAndChangesNothing) {
  WriteBytes(dir.Path() / "DLL" / "Z51.CHM", "help");
  WriteBytes(dir.Path() / "DLL" / "Z51.INF", "inf");
  WriteBytes(Bin("Z51.DLL"), "driver");
  WriteBytes(Bin("Z51.CHM"), "older help");
  // Carries the section's tag without being one of its lines. A real run would take it out too, so
  // the check warns and exits with 1.
  const std::string shared = "TDRV7=BIN\\OTHER.DLL #Z51";
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kInstalled + shared + "\r\n");
  EXPECT_EQ(Uninstall(Mode::kCheck, Language::kEnglish), 1);
  EXPECT_EQ(fake::Transcript(),
            EnglishStart() + "the kit's files in " + root + "\\C51\\BIN:\n    would keep " + BinPath("Z51.CHM") +
                ": its bytes differ from the kit's\n    would delete " + BinPath("Z51.DLL") + "\n    not there: " +
                BinPath("Z51.INF") + "\nwarning: line 4: the line \"" + shared +
                "\" holds one of this section's tags but is none of its lines: it would be taken out too\n"
                "link section at line 4, " + root + "\\TOOLS.INI:\n--- TOOLS.INI before\n+++ TOOLS.INI after\n"
                "@@ -1,6 +1,4 @@\n [UV2]\n X=#Z51\n [C51]\n-" + kEntry + "\n TDRV0=BIN\\MON51.DLL\n-" + shared + "\n\n\n");
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kInstalled + shared + "\r\n");
  EXPECT_EQ(ReadBytes(Bin("Z51.DLL")), "driver");
  EXPECT_TRUE(fake::Commands().empty());
  EXPECT_EQ(fake::LocksHeld(), 0);

  // Rewrites TOOLS.INI without the shared line, while the differing Z51.CHM and the missing
  // Z51.INF carry over. The exit code of 0 thus shows that files to keep or not there do not fail
  // a check.
  SetUp();
  WriteBytes(Bin("Z51.DLL"), "driver");
  EXPECT_EQ(Uninstall(Mode::kCheck, Language::kEnglish), 0) << "only the kit's own line";
}

}  // namespace
}  // namespace app
