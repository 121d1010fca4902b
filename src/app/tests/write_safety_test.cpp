// An elevated run writes only where it means to: nothing through a link
// below the Keil root, no interpreter found in the working directory, and
// every file it makes created new.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/run/interpreter.h"
#include "app/script_runner.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "test_support/message_bytes.h"
#include "test_support/temp_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::Files;
using testing_support::ReadBytes;
using testing_support::ReadFiles;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;
using namespace testing_support::bytes;  // NOLINT(google-build-using-namespace): the messages

const std::string kEntry = "TDRV8=BIN\\ZA.DLL #ZA51";
const std::string kToolsIni = "[C51]\r\n" + kEntry + "\r\nTDRV0=BIN\\A.DLL\r\n";
const std::string kOutside = "a file of someone else's";

class WriteSafetyTest : public ::testing::Test {
 public:
  void SetUp() override {
    fake::Reset();
    for (const char* folder : {"Keil", "Outside", "DLL", "C:"}) fs::remove_all(dir.Path() / folder);
    fs::remove(dir.Path() / "_temp_file.ini");
    testing_support::RegisterKeil(root, "Keil");
    WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
    WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL", "a1");
    WriteBytes(dir.Path() / "DLL" / "ZA.DLL", "a2");
    WriteBytes(dir.Path() / "DLL" / "ZB.DLL", "b2");
    WriteBytes(dir.Path() / "Outside" / "target.txt", kOutside);
    fs::create_directories(dir.Path() / "Outside" / "BIN");
  }
  // Puts a symbolic link at `below` (relative to the work folder) to `to`.
  void Link(const std::string& below, const fs::path& to) {
    fs::remove_all(dir.Path() / below);
    fs::create_directories((dir.Path() / below).parent_path());
    fs::create_symlink(to, dir.Path() / below);
  }
  int Run(const std::string& script, std::vector<std::string_view> arguments = {"/S"}) {
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", script);
    return RunScript(ParseArguments(arguments));
  }
  std::string Report() const { return kRecords + kName + "Keil\n" + kLocation + root + "\n"; }
  Files Outside() const { return ReadFiles(dir.Path() / "Outside"); }

  TempWorkDir dir;
  const std::string root = dir / "Keil";
  const std::string link = "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n";
  const std::string remove = "[REMOVE_BEGIN]\n" + kEntry + "\n[REMOVE_END]\n";
};

// Each place below the root that could send a write elsewhere, for each
// kind of section: the section changes nothing and says which link.
TEST_F(WriteSafetyTest, NothingIsWrittenThroughALinkBelowTheKeilRoot) {
  struct Place {
    const char* name;
    std::string below;  // the link, relative to the work folder
    fs::path to;
    std::string said;   // the path said, below the root
  };
  const fs::path outside = dir.Path() / "Outside";
  const Place places[] = {
      {"C51", "Keil/C51", outside, "\\C51"},
      {"C51\\BIN", "Keil/C51/BIN", outside / "BIN", "\\C51\\BIN"},
      {"TOOLS.INI", "Keil/TOOLS.INI", outside / "target.txt", "\\TOOLS.INI"},
      {"a namesake of a kit file", "Keil/C51/BIN/ZB.DLL", outside / "target.txt", "\\C51\\BIN\\ZB.DLL"},
  };
  struct Section {
    const char* name;
    std::string script;
    std::vector<std::string_view> arguments;
    bool linkSectionRuns;  // the link section is what writes, else the remove section
  };
  const Section sections[] = {
      {"install", link, {"/S"}, true},
      {"remove", "[LINK_BEGIN]\n[LINK_END]\n" + remove, {"/S"}, false},
      {"uninstall", link, {"/S", "/uninstall"}, true},
  };
  for (const Section& section : sections) {
    for (const Place& place : places) {
      SCOPED_TRACE(std::string(section.name) + ", " + place.name);
      SetUp();
      Link(place.below, place.to);
      const Files outsideBefore = Outside();
      EXPECT_EQ(Run(section.script, section.arguments), 1);
      const std::string refused = kLinkRefused + root + place.said + "\n";
      if (section.linkSectionRuns) {
        EXPECT_EQ(fake::Transcript(), Report() + refused + (section.arguments.size() > 1 ? kUninstallFailed : kInstallFailed) + "\n\n");
      } else {
        EXPECT_NE(fake::Transcript().find(refused), std::string::npos) << fake::Transcript();
      }
      EXPECT_EQ(Outside(), outsideBefore) << "nothing written or deleted where the link points";
      EXPECT_EQ(fake::Transcript().find("copy .\\DLL"), std::string::npos) << "no copy";
      EXPECT_EQ(ReadFiles(dir.Path() / "Outside" / "BIN"), Files{}) << "no driver file through a link";
      if (place.below != "Keil/TOOLS.INI") EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kToolsIni);
    }
  }
}

// An administrator's link to a Keil moved elsewhere (a standard user's is
// refused: held_folder_test).
TEST_F(WriteSafetyTest, ARootThatIsAnAdministratorsLinkInstallsAsUsual) {
  fs::rename(dir.Path() / "Keil", dir.Path() / "Outside" / "Keil");
  Link("Keil", dir.Path() / "Outside" / "Keil");
  fake::SetLinksOwnedByAdministrators(true);
  EXPECT_EQ(Run(link), 0);
  EXPECT_EQ(ReadFiles(dir.Path() / "Outside" / "Keil" / "C51" / "BIN"), (Files{{"ZA.DLL", "a2"}, {"ZB.DLL", "b2"}}));
}

// A link that appears between the copy and the put-back: that file is not
// put back through it, the rest is.
TEST_F(WriteSafetyTest, PutBackStopsAtALink) {
  fake::FailOperation(fake::Op::kReplaceFileWith, 2, 1);  // ZA.DLL arrives, ZB.DLL's move fails
  // After the section's own look at the links (C51, C51\BIN, TOOLS.INI and
  // the two namesakes) and the copy's before each file (C51, C51\BIN and
  // the file), right before the put-back looks.
  constexpr long kPutBackLook = 5 + 2 * 3 + 1;
  fake::BeforeCall(fake::Op::kLinkKindOf, kPutBackLook,
                   [this] { Link("Keil/C51/BIN/ZA.DLL", dir.Path() / "Outside" / "target.txt"); });
  EXPECT_EQ(Run(link), 1);
  const std::string command = "copy .\\DLL\\* \"" + root + "\\C51\\BIN\"";
  EXPECT_EQ(fake::Transcript(), Report() + command + "\n" + kCopyFailed +
                                    kFileNotCopied + "ZB.DLL\n" + kLinkRefused + root + "\\C51\\BIN\\ZA.DLL\n" + kInstallFailed + "\n\n");
  EXPECT_EQ(ReadBytes(dir.Path() / "Outside" / "target.txt"), kOutside);
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kToolsIni);
}

TEST_F(WriteSafetyTest, CheckWarnsForALink) {
  Link("Keil/C51/BIN", dir.Path() / "Outside" / "BIN");
  EXPECT_EQ(Run(link, {"/check", "/lang=en"}), 1);
  EXPECT_NE(fake::Transcript().find("warning: line 1: \"" + root + "\\C51\\BIN\" is a link that points elsewhere: for "
                                    "safety a run would write nothing to this Keil installation\n"),
            std::string::npos)
      << fake::Transcript();
}

// Other reparse points (cloud placeholders, deduplicated files) are
// ordinary files; only a folder on the way may be none.
TEST_F(WriteSafetyTest, OtherReparsePointsAreOrdinaryFiles) {
  fake::MarkOtherReparse(root + "\\TOOLS.INI");
  fake::MarkOtherReparse(root + "\\C51\\BIN\\ZA.DLL");
  EXPECT_EQ(Run(link), 0);
  fake::Reset();
  testing_support::RegisterKeil(root, "Keil");
  fake::MarkOtherReparse(root + "\\C51");
  EXPECT_EQ(Run(link), 1);
  EXPECT_NE(fake::Transcript().find(kLinkRefused + root + "\\C51\n"), std::string::npos);
}

// The interpreter is cmd.exe in the system folder, by its full path,
// whatever COMSPEC says: a standard user sets it, and an elevated uninstall
// would run what it names. An install with uVision running starts it twice:
// the pause until uVision is closed, and the closing pause.
TEST_F(WriteSafetyTest, TheInterpreterIsStartedByItsFullPath) {
  const std::string system = "C:\\windows\\system32\\cmd.exe";
  WriteBytes(dir.Path() / "C:" / "tools" / "cmd.exe", "an interpreter");
  WriteBytes(dir.Path() / "cmd.exe", "planted in the working directory");
  const std::optional<std::string> comspecs[] = {
      std::nullopt, "cmd.exe", "tools\\cmd.exe", "C:\\tools\\gone.exe", "C:\\tools", "\\\\server\\share\\cmd.exe",
      "C:\\tools\\cmd.exe",
  };
  for (const std::optional<std::string>& comspec : comspecs) {
    SCOPED_TRACE(comspec.value_or("unset"));
    fake::Reset();
    fake::SetEnvironment("COMSPEC", comspec);
    EXPECT_EQ(CommandInterpreter(), system);
    testing_support::RegisterKeil(root, "Keil");
    fake::SetProcesses({"UV4.exe"});
    Run(link, {});
    EXPECT_EQ(fake::Interpreters(), (std::vector<std::string>{system, system})) << "the two pauses";
  }
}

// The interpreter runs no AutoRun command first (/d): the user's own is
// one that a standard user sets, and it would run elevated. Each command
// the run gives it goes after "/d /c", as it stands.
TEST_F(WriteSafetyTest, TheInterpreterRunsNoAutoRunCommand) {
  const std::string quoted = "\"C:\\windows\\system32\\cmd.exe\" /d /c ";
  EXPECT_EQ(InterpreterLine("pause"), quoted + "pause");
  fake::SetProcesses({"UV4.exe"});
  EXPECT_EQ(Run(link, {}), 0);
  EXPECT_EQ(fake::Commands(), (std::vector<std::string>{"pause", "pause"})) << "uVision's pause and the closing one";
  EXPECT_EQ(fake::InterpreterLines(), (std::vector<std::string>{quoted + "pause", quoted + "pause"}));
}

// A program's argument as the C runtime splits it again: backslashes before
// the closing quote doubled, others as they are.
TEST(ProgramArgument, DoublesTheBackslashesBeforeTheClosingQuote) {
  const std::pair<std::string, std::string> cases[] = {
      {"/keil=D:\\", "\"/keil=D:\\\\\""},
      {"/keil=C:\\Keil_v5", "\"/keil=C:\\Keil_v5\""},
      {"/keil=\\\\server\\share\\\\", "\"/keil=\\\\server\\share\\\\\\\\\""},
      {"/log=C:\\a b\\run.log", "\"/log=C:\\a b\\run.log\""},
      {"", "\"\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(ProgramArgument(text), quoted) << text;
}

// What stands at the name of a file the run makes: a link is replaced or
// deleted, never written through; a stale file is replaced; anything at a
// name of the run's own fails that step, which is said.
TEST_F(WriteSafetyTest, FilesAreCreatedNew) {
  // The fake's random names count up: the copy's new files come first
  // (ZA.DLL's, ZB.DLL's), then the copy of the ZA.DLL it replaces (to put
  // back should the install fail), then in the edit the scratch copy's and
  // the replacement's.
  const std::string newDriverFile = "Keil/C51/BIN/ZA.DLL.linksetup-new.0000000000000001";
  const std::string replacement = "Keil/TOOLS.INI.linksetup-new.0000000000000005";
  const std::string backup = "Keil/C51/BIN/ZA.DLL.linksetup-new.0000000000000003";
  const std::string lock = "Keil/TOOLS.INI.linksetup-lock";
  const std::string unlinked = "[C51]\r\nTDRV0=BIN\\A.DLL\r\n";
  const Files binBefore = {{"ZA.DLL", "a1"}};
  const Files binAfter = {{"ZA.DLL", "a2"}, {"ZB.DLL", "b2"}};
  struct Case {
    const char* name;
    std::string at;
    char what;                // 'L' a link to a file outside, 'F' a stale file, 'E' an empty one, 'D' a folder
    int exitCode;
    std::string said;         // a message the run must say ("" for none)
    std::string toolsIni;
    Files bin;
  };
  const Case cases[] = {
      {"a link at a driver file's new name", newDriverFile, 'L', 1, kCopyFailed, unlinked, binBefore},
      {"a file at a driver file's new name", newDriverFile, 'F', 1, kCopyFailed, unlinked, binBefore},
      {"a folder at a driver file's new name", newDriverFile, 'D', 1, kCopyFailed, unlinked, binBefore},
      {"a link at the scratch file's name", "_temp_file.ini", 'L', 0, "", kToolsIni, binAfter},
      {"a stale scratch file", "_temp_file.ini", 'F', 0, "", kToolsIni, binAfter},
      {"a folder at the scratch file's name", "_temp_file.ini", 'D', 1, kScratchUnwritable, unlinked, binBefore},
      {"a link at the replacement's name", replacement, 'L', 1, kToolsIniFailed, unlinked, binBefore},
      {"a file at the replacement's name", replacement, 'F', 1, kToolsIniFailed, unlinked, binBefore},
      {"a folder at the replacement's name", replacement, 'D', 1, kToolsIniFailed, unlinked, binBefore},
      {"a link at the lock's name: never deleted", lock, 'L', kExitBusy, kBusy, unlinked, binBefore},
      {"a stale lock file: empty, as a run that died leaves it", lock, 'E', 0, "", kToolsIni, binAfter},
      {"a file with bytes at the lock's name: never deleted", lock, 'F', kExitBusy, kBusy, unlinked, binBefore},
      {"a folder at the lock's name: never taken", lock, 'D', kExitBusy, kBusy, unlinked, binBefore},
      // The namesake is never replaced without its copy to put back.
      {"a link at the backup's name", backup, 'L', 1, kCopyFailed, unlinked, binBefore},
      {"a file at the backup's name", backup, 'F', 1, kCopyFailed, unlinked, binBefore},
      {"a folder at the backup's name", backup, 'D', 1, kCopyFailed, unlinked, binBefore},
  };
  const fs::path target = dir.Path() / "Outside" / "target.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", unlinked);
    const fs::path at = dir.Path() / c.at;
    if (c.what == 'L') fs::create_symlink(target, at);
    if (c.what == 'F') WriteBytes(at, "stale");
    if (c.what == 'E') WriteBytes(at, "");
    if (c.what == 'D') fs::create_directories(at);
    EXPECT_EQ(Run(link), c.exitCode);
    EXPECT_EQ(ReadBytes(target), kOutside);
    if (!c.said.empty()) EXPECT_NE(fake::Transcript().find(c.said), std::string::npos) << fake::Transcript();
    EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), c.toolsIni);
    Files bin = ReadFiles(dir.Path() / "Keil" / "C51" / "BIN");
    bin.erase(fs::path(c.at).filename().string());  // what the test put there
    EXPECT_EQ(bin, c.bin);
    if (c.exitCode == 0) EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "_temp_file.ini")));
  }
}

}  // namespace
}  // namespace app
