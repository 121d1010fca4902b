#include "app/run/sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/plan.h"
#include "app/script_runner.h"
#include "discovery/uninstall_scan.h"
#include "kit/kit.h"
#include "platform/platform.h"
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

const std::string kEnd = "\n\n{run pause}";
// The end of a run that failed: it says so last.
const std::string kFailedEnd = kInstallFailed + kEnd;
const std::string kToolsIni = "[C51]\nTDRV0=BIN\\A.DLL\n";
const std::string kEntry = "TDRV8=BIN\\S51.DLL #S51";
const std::string kLinked = "[C51]\r\nTDRV8=BIN\\S51.DLL #S51\r\nTDRV0=BIN\\A.DLL\r\n";
const std::string kUnlinked = "[C51]\r\nTDRV0=BIN\\A.DLL\r\n";

std::string Report(const std::vector<std::pair<std::string, std::string>>& records) {
  std::string text = kRecords;
  for (const auto& [name, location] : records) text += kName + name + "\n" + kLocation + location + "\n";
  return text;
}

std::string Copy(const std::string& root) {
  return CopyLine(root) + "\n";
}

class LinkSectionTest : public ::testing::Test {
 protected:
  // The kit in the working directory has one driver file.
  void SetUp() override {
    fake::Reset();
    WriteBytes(dir.Path() / "DLL" / "S51.DLL", "driver");
  }

  // A Keil entry in the native uninstall root whose installation is the
  // folder `folder` of the test's working directory, with a TOOLS.INI and,
  // unless told, a C51\BIN folder.
  std::string AddKeil(const std::string& displayName, const std::string& folder, bool withBin = true) {
    const std::string root = dir / folder;
    fake::SetString(std::string(discovery::kUninstallRoot) + "\\" + folder, "DisplayName", displayName);
    fake::SetString(std::string(discovery::kUninstallRoot) + "\\" + displayName + "\\C51", "Directory", root);
    WriteBytes(fs::path(root) / "TOOLS.INI", kToolsIni);
    if (withBin) fs::create_directories(fs::path(root) / "C51" / "BIN");
    return root;
  }
  std::string Bin(const std::string& folder, const std::string& name) {
    return ReadBytes(dir.Path() / folder / "C51" / "BIN" / name);
  }
  std::string ToolsIni(const std::string& folder) { return ReadBytes(dir.Path() / folder / "TOOLS.INI"); }
  void Run(const std::string& script, int exitCode = 0) {
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", script);
    EXPECT_EQ(RunScript(Mode::kInstall), exitCode);
  }

  TempWorkDir dir;
};

TEST_F(LinkSectionTest, TwoRecordsBothReportedOnlyTheLastUsed) {
  const std::string a = AddKeil("Keil A", "KeilA");
  const std::string b = AddKeil("Keil B", "KeilB");
  Run("[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n");
  EXPECT_EQ(fake::Transcript(), "error\n" + Report({{"Keil A", a}, {"Keil B", b}}) + Copy(b) + kEnd)
      << "the fake registry has no 32-bit root, hence error";
  EXPECT_EQ(ToolsIni("KeilA"), kToolsIni);
  EXPECT_EQ(ToolsIni("KeilB"), kLinked);
  EXPECT_TRUE(fs::is_empty(dir.Path() / "KeilA" / "C51" / "BIN"));
  EXPECT_EQ(Bin("KeilB", "S51.DLL"), "driver");
}

TEST_F(LinkSectionTest, LinkThenRemoveThenRelink) {
  fake::AddKey(discovery::kUninstallRoot32);
  const std::string k = AddKeil("Keil", "Keil");
  Run("[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n[REMOVE_BEGIN]\n" + kEntry + "\n[REMOVE_END]\n" +
      "[LINK_BEGIN]\n\n#comment\n" + kEntry + "\n[LINK_END]\n");
  const std::string once = Report({{"Keil", k}}) + Copy(k);
  EXPECT_EQ(fake::Transcript(), once + once + kEnd) << "the second link section scans, reports and copies again";
  EXPECT_EQ(ToolsIni("Keil"), kLinked);
  EXPECT_FALSE(fs::exists(dir.Path() / "_temp_file.ini"));
}

TEST_F(LinkSectionTest, RemoveUsesTheLinkedInstallationWithoutANewScan) {
  fake::AddKey(discovery::kUninstallRoot32);
  AddKeil("Keil", "Keil");
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kLinked);
  const ScriptLines script = {kEntry};
  const kit::Kit kit = kit::LoadFolderKit("");
  RunState state(Mode::kInstall, script, kit);
  RunRemoveSection(script, state);
  EXPECT_EQ(ToolsIni("Keil"), kLinked) << "before any link section nothing changes";

  ASSERT_TRUE(RunLinkSection({}, state));
  EXPECT_EQ(ToolsIni("Keil"), kLinked) << "an empty body touches no TOOLS.INI";
  EXPECT_EQ(Bin("Keil", "S51.DLL"), "driver") << "its copy lands";
  fake::Reset();  // the installation is gone from the registry meanwhile
  RunRemoveSection(script, state);
  EXPECT_EQ(ToolsIni("Keil"), kUnlinked);
  EXPECT_EQ(fake::Transcript(), "");
}

TEST_F(LinkSectionTest, NoKeilEndsTheRunAndKeepsEarlierWork) {
  fake::AddKey(discovery::kUninstallRoot32);
  const std::string k = AddKeil("Keil", "Keil");
  // The second link section finds nothing: the Keil entry goes away once the
  // first link section's copy has run.
  fake::FailOperation(fake::Op::kOpenKey, 4);
  Run("[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n[LINK_BEGIN]\n[LINK_END]\n"
      "[PRINTF_BEGIN]\nnever\n[PRINTF_END]\n", 1);
  EXPECT_EQ(fake::Transcript(), Report({{"Keil", k}}) + Copy(k) + "error\nerror\n" + kNoKeil + kKeilHint + kFailedEnd);
  EXPECT_EQ(ToolsIni("Keil"), kLinked);
}

TEST_F(LinkSectionTest, EmptyLocationStillFormsThePaths) {
  testing_support::RegisterKeil("", "Keil");
  const ScriptLines script;
  const kit::Kit kit = kit::LoadFolderKit("");
  RunState state(Mode::kInstall, script, kit);
  ASSERT_TRUE(RunLinkSection({}, state));
  EXPECT_EQ(state.toolsIniPath, "\\TOOLS.INI");
  EXPECT_TRUE(fake::Transcript().ends_with("copy .\\DLL\\* \"\\C51\\BIN\"\n" + kCopyFailed)) << fake::Transcript();
}

// The copy's line shows the destination as it stands: it is never run, so
// no sign of the Keil folder can end it or start another command.
TEST(CopyLine, ShowsTheDestinationInQuotes) {
  struct Case {
    const char* name;
    std::string root;
    std::string line;
  };
  const Case cases[] = {
      {"plain", "C:\\Keil_v5", "copy .\\DLL\\* \"C:\\Keil_v5\\C51\\BIN\""},
      {"blanks", "C:\\Program Files\\Keil v5", "copy .\\DLL\\* \"C:\\Program Files\\Keil v5\\C51\\BIN\""},
      {"trailing backslash kept", "C:\\Keil\\", "copy .\\DLL\\* \"C:\\Keil\\\\C51\\BIN\""},
      {"a double quote and a percent sign are text", "C:\\K\"%PATH%", "copy .\\DLL\\* \"C:\\K\"%PATH%\\C51\\BIN\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CopyLine(c.root), c.line);
  }
}

// A Keil folder whose name could never stand on a command line (a double
// quote, a percent sign) takes the driver like any other: nothing of it is
// run.
TEST_F(LinkSectionTest, ARootOfAnyNameTakesTheDriver) {
  const std::string root = dir / "K%PATH%\" & echo x";
  testing_support::RegisterKeil(root, "Keil");
  WriteBytes(fs::path(root) / "TOOLS.INI", kToolsIni);
  fs::create_directories(fs::path(root) / "C51" / "BIN");
  WriteBytes(dir.Path() / "DLL" / "S51.DLL", "driver");
  Run("[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n", 0);
  EXPECT_EQ(fake::Transcript(), Report({{"Keil", root}}) + CopyLine(root) + "\n\n\n{run pause}");
  EXPECT_EQ(fake::Commands(), std::vector<std::string>{"pause"});
  EXPECT_EQ(ReadBytes(fs::path(root) / "C51" / "BIN" / "S51.DLL"), "driver");
  EXPECT_EQ(ReadBytes(fs::path(root) / "TOOLS.INI"), kLinked);
}

// A run that succeeds prints what it always printed and exits 0; every
// failure adds its line where the run learns of it and makes the exit code 1.
TEST_F(LinkSectionTest, FailuresAreSaidWhereTheyHappenAndSetTheExitCode) {
  const std::string remove = "TDRV0=BIN\\A.DLL #A";
  const std::string script =
      "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n[REMOVE_BEGIN]\n" + remove + "\n[REMOVE_END]\n";
  // "C" stands for the copy's line, "F" for the failed update of TOOLS.INI
  // with its path, "S" for the scratch file that cannot be written, with
  // its path. After a failed link section the remove section keeps the old
  // driver's lines (kOldEntriesKept). The run's file steps, in order: the
  // driver file's new file and its move; the link section's scratch copy
  // (written, moved), TOOLS.INI's replacement (written, moved); the same
  // two for the remove section. Its reads of whole files: the script and
  // the section's looks before the copy, then TOOLS.INI for the edit: the
  // 4th.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> middle;  // between the report and the end of the run
    int exitCode;
    bool driverThere;  // S51.DLL in C51\BIN afterwards
  };
  const Case cases[] = {
      {"none", [] {}, {"C"}, 0, true},
      {"the driver file cannot be written", [] { fake::FailOperation(fake::Op::kCreateToWrite, 1, 1); },
       {"C", kCopyFailed, kOldEntriesKept}, 1, false},
      {"the driver file cannot be moved into place", [] { fake::FailOperation(fake::Op::kReplaceFileWith, 1, 1); },
       {"C", kCopyFailed, kOldEntriesKept}, 1, false},
      {"TOOLS.INI cannot be replaced", [] { fake::FailOperation(fake::Op::kReplaceFileWith, 3); },
       {"C", "F", kInjectedCause, kDriverRestored, kOldEntriesKept}, 1, false},
      {"TOOLS.INI cannot be read", [] { fake::FailOperation(fake::Op::kReadWholeFile, 4); },
       {"C", "F", kInjectedCause, kDriverRestored, kOldEntriesKept}, 1, false},
      {"scratch file cannot be written", [] { fake::FailOperation(fake::Op::kWriteWholeFile, 1); },
       {"C", "S", kInjectedCause, kDriverRestored, kOldEntriesKept}, 1, false},
      {"the remove section's replacement fails", [] { fake::FailOperation(fake::Op::kReplaceFileWith, 5); },
       {"C", "F", kInjectedCause}, 1, true},
      {"uVision runs", [] { fake::SetProcesses({"explorer.exe", "UV4.exe"}); }, {kUvisionRuns, "{run pause}", "C"}, 0,
       true},
      {"uVision 2, any case", [] { fake::SetProcesses({"uV2.EXE"}); }, {kUvisionRuns, "{run pause}", "C"}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    fake::AddKey(discovery::kUninstallRoot32);
    fs::remove_all(dir.Path() / "Keil");
    const std::string k = AddKeil("Keil", "Keil");
    c.arrange();
    Run(script, c.exitCode);
    std::string expected = Report({{"Keil", k}});
    for (const std::string& piece : c.middle) {
      expected += piece == "C"   ? Copy(k)
                  : piece == "F" ? kToolsIniFailed + k + "\\TOOLS.INI\n"
                  : piece == "S" ? kScratchUnwritable + platform::FullPath("./_temp_file.ini") + "\n"
                                 : piece;
    }
    EXPECT_EQ(fake::Transcript(), expected + (c.exitCode == 1 ? kFailedEnd : kEnd));
    EXPECT_EQ(fs::exists(dir.Path() / "Keil" / "C51" / "BIN" / "S51.DLL"), c.driverThere);
  }
}

TEST_F(LinkSectionTest, MissingKeilFolderIsAFailedCopy) {
  fake::AddKey(discovery::kUninstallRoot32);
  const std::string root = dir / "Gone";
  testing_support::RegisterKeil(root, "Keil");
  WriteBytes(dir.Path() / "DLL" / "S51.DLL", "driver");
  Run("[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n[REMOVE_BEGIN]\n\n#only comments\n[REMOVE_END]\n", 1);
  EXPECT_EQ(fake::Transcript(), Report({{"Keil", root}}) + Copy(root) + kCopyFailed + kOldEntriesKept + kFailedEnd)
      << "no lock to take there; the copy fails, and no edit follows it; the remove section keeps what was there";
  EXPECT_FALSE(fs::exists(dir.Path() / "_temp_file.ini"));
  EXPECT_EQ(fake::LocksHeld(), 0);
}

TEST_F(LinkSectionTest, UnattendedRunOverwritesWithoutAskingAndNeverPauses) {
  fake::AddKey(discovery::kUninstallRoot32);
  const std::string k = AddKeil("Keil", "Keil");
  WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "S51.DLL", "old");
  fake::SetProcesses({"UV4.exe"});
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n");
  EXPECT_EQ(RunScript(Mode::kUnattended), 0);
  const std::string command = "copy .\\DLL\\* \"" + k + "\\C51\\BIN\"";
  EXPECT_EQ(fake::Transcript(),
            Report({{"Keil", k}}) + kUvisionRuns + command + "\n\n\n");
  EXPECT_TRUE(fake::Commands().empty()) << "no pause, and no question before the old file goes";
  EXPECT_EQ(Bin("Keil", "S51.DLL"), "driver");
  EXPECT_EQ(ToolsIni("Keil"), kLinked);

  fake::Reset();
  fake::AddKey(discovery::kUninstallRoot32);
  fs::remove_all(dir.Path() / "Keil");
  AddKeil("Keil", "Keil");
  fake::FailOperation(fake::Op::kCreateToWrite, 1, 1);  // the driver file
  EXPECT_EQ(RunScript(Mode::kUnattended), 1);
  EXPECT_TRUE(fake::Commands().empty());
  EXPECT_EQ(ToolsIni("Keil"), kToolsIni);
}

TEST_F(LinkSectionTest, EachTextIsWrittenInItsOwnCodePage) {
  fake::AddKey(discovery::kUninstallRoot32);
  const std::string k = AddKeil("Keil", "Keil");
  Run("[PRINTF_BEGIN]\nbanner\n[PRINTF_END]\n[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n");
  const std::string command = "copy .\\DLL\\* \"" + k + "\\C51\\BIN\"";
  EXPECT_EQ(fake::TaggedTranscript(), "{cp 65001}<65001>banner\n\n\n{cp 936}<936>" + kRecords + kName + "<1>Keil\n<936>" +
                                          kLocation + "<1>" + k + "\n" + command + "\n<936>\n\n{run pause}");
}

// A Keil folder any ANSI code page may lack: its path is UTF-8 throughout,
// said as the program's own text (shown as it is, "?" in a pipe that
// cannot spell it), and the install lands.
TEST_F(LinkSectionTest, AChineseFolderRunsThroughTheSameCode) {
  fake::AddKey(discovery::kUninstallRoot32);
  const std::string k = AddKeil("Keil", "\xe8\xbd\xaf\xe4\xbb\xb6");  // 软件
  fs::create_directories(dir.Path() / "\xe8\xbd\xaf\xe4\xbb\xb6" / "C51" / "BIN");
  WriteBytes(dir.Path() / "DLL" / "S51.DLL", "driver");
  Run("[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n");
  EXPECT_EQ(ToolsIni("\xe8\xbd\xaf\xe4\xbb\xb6"), kLinked);
  EXPECT_EQ(ReadBytes(dir.Path() / "\xe8\xbd\xaf\xe4\xbb\xb6" / "C51" / "BIN" / "S51.DLL"), "driver");
  EXPECT_NE(fake::TaggedTranscript().find(kLocation + "<1>" + k + "\n"), std::string::npos) << fake::TaggedTranscript();
  fs::remove_all(dir.Path() / "DLL");
}

// Which installation a link section serves: the /keil= folder, else the
// last record whose folder holds C51\BIN, else the last record.
TEST_F(LinkSectionTest, ChoosesTheInstallation) {
  struct Case {
    const char* name;
    std::vector<std::string> withBin;  // of "A", "B" (registered in this order), "Own"
    std::vector<std::string> registered;
    std::vector<std::string> arguments;
    std::string expectedRoot;  // "" when the walk ends without one
    std::string extra;         // "L": the installation line, "M": the missing-folder line
    int exitCode;
  };
  const Case cases[] = {
      {"the last has C51\\BIN", {"A", "B"}, {"A", "B"}, {}, "B", "", 0},
      {"only an earlier one has", {"A"}, {"A", "B"}, {}, "A", "L", 0},
      {"none has: the last, as always", {}, {"A", "B"}, {}, "B", "", 1},
      {"/keil= over all of them", {"A", "B", "Own"}, {"A", "B"}, {"/keil=Own"}, "Own", "L", 0},
      {"/keil= to a folder without C51\\BIN", {"A", "B"}, {"A", "B"}, {"--KEIL=Own"}, "Own", "L", 1},
      {"/keil= with no records at all", {"Own"}, {}, {"/keil=Own"}, "Own", "L", 0},
      {"/keil= to a missing folder", {"A"}, {"A"}, {"/keil=Gone"}, "", "M", 1},
  };
  // /keil= is made absolute with backslashes.
  const auto named = [&](const std::string& folder) { return dir.Windows(folder); };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    fs::remove_all(dir.Path() / "A");
    fs::remove_all(dir.Path() / "B");
    fs::remove_all(dir.Path() / "Own");
    fake::AddKey(discovery::kUninstallRoot);
    fake::AddKey(discovery::kUninstallRoot32);
    std::vector<std::pair<std::string, std::string>> records;
    for (const std::string& name : c.registered) {
      records.emplace_back("Keil " + name, AddKeil("Keil " + name, name, false));
    }
    for (const std::string& name : c.withBin) fs::create_directories(dir.Path() / name / "C51" / "BIN");
    fs::create_directories(dir.Path() / "Own");
    WriteBytes(dir.Path() / "Own" / "TOOLS.INI", kToolsIni);
    fs::remove_all(dir.Path() / "DLL");
    WriteBytes(dir.Path() / "DLL" / "S51.DLL", "driver");

    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
      const std::size_t equals = argument.find('=');
      const std::string value = argument.substr(equals + 1);
      arguments.push_back(argument.substr(0, equals + 1) + (value.empty() ? "" : dir / value));
    }
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n");
    EXPECT_EQ(RunScript(ParseArguments(views)), c.exitCode);

    std::string expected = records.empty() ? "" : Report(records);
    const bool isNamed = !c.arguments.empty();
    const std::string root = c.expectedRoot.empty() ? "" : isNamed ? named(c.expectedRoot) : dir / c.expectedRoot;
    if (c.extra == "L") expected += kInstallLocation + root + "\n";
    if (c.extra == "M") expected += kKeilFolderMissing + named("Gone") + "\n";
    if (!root.empty()) {
      expected += Copy(root);
      if (c.exitCode != 0) expected += kCopyFailed;
      // A failed copy (no C51\BIN there) is not followed by the edit.
      EXPECT_EQ(ReadBytes(dir.Path() / c.expectedRoot / "TOOLS.INI"), c.exitCode == 0 ? kLinked : kToolsIni);
    }
    EXPECT_EQ(fake::Transcript(), expected + (c.exitCode == 1 ? kFailedEnd : kEnd));
  }
}

// An add that writes nothing is said with its script line, and the run
// fails; the rest of the section still lands.
TEST_F(LinkSectionTest, EntriesThatFindNoPlaceAreSaid) {
  const std::string other = "TDRV9=BIN\\Q.DLL #Q51";
  struct Case {
    const char* name;
    std::string toolsIni;
    std::vector<std::string> unplaced;
    std::string after;
  };
  const Case cases[] = {
      {"no [C51] line", "[ARM]\r\nTDRV0=BIN\\A.DLL\r\n", {kEntry, other}, "[ARM]\r\nTDRV0=BIN\\A.DLL\r\n"},
      {"no TDRV after [C51]", "[C51]\r\nLIC0=x\r\n", {kEntry, other}, "[C51]\r\nLIC0=x\r\n"},
      {"missing TOOLS.INI", "", {kEntry, other}, ""},
      {"tag only inside a marker block",
       "[C51]\r\n#VELMAR_Zantor begin\r\nTDRV7=X #S51\r\n#VELMAR_Zantor end\r\nLIC0=x\r\n", {kEntry, other},
       "[C51]\r\n#VELMAR_Zantor begin\r\nTDRV7=X #S51\r\n#VELMAR_Zantor end\r\nLIC0=x\r\n"},
      {"next to an entry that would land: neither is written", "[C51]\r\nLIC0=x #Q51\r\n", {kEntry},
       "[C51]\r\nLIC0=x #Q51\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    fake::AddKey(discovery::kUninstallRoot32);
    const std::string k = AddKeil("Keil", "Keil");
    if (c.toolsIni.empty()) {
      fs::remove(dir.Path() / "Keil" / "TOOLS.INI");
    } else {
      WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", c.toolsIni);
    }
    Run("[LINK_BEGIN]\n" + kEntry + "\n" + other + "\n[LINK_END]\n", 1);
    std::string said;
    for (const std::string& line : c.unplaced) said += kEntryNotWritten + line + "\n";
    EXPECT_EQ(fake::Transcript(), Report({{"Keil", k}}) + said + kFailedEnd) << "known before the copy: none is tried";
    EXPECT_EQ(ToolsIni("Keil"), c.after);
    EXPECT_TRUE(fs::is_empty(dir.Path() / "Keil" / "C51" / "BIN")) << "no driver file written";
    // /check predicts it: no copy, no change.
    const std::size_t mark = fake::Transcript().size();
    EXPECT_EQ(RunScript(ParseArguments(std::vector<std::string_view>{"/check", "/lang=en"})), 1);
    const std::string checked = fake::Transcript().substr(mark);
    EXPECT_NE(checked.find("this link section would write nothing"), std::string::npos) << checked;
    EXPECT_EQ(checked.find("would copy into"), std::string::npos) << checked;
    EXPECT_EQ(checked.find("@@"), std::string::npos) << "no diff: " << checked;
    EXPECT_EQ(fs::exists(dir.Path() / "Keil" / "TOOLS.INI"), !c.toolsIni.empty()) << "no run makes a TOOLS.INI";
    EXPECT_FALSE(fs::exists(dir.Path() / "_temp_file.ini"));
  }

  fake::Reset();
  fake::AddKey(discovery::kUninstallRoot32);
  const std::string k = AddKeil("Keil", "Keil");
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", "[C51]\r\nLIC0=x\r\nTDRV0=BIN\\A.DLL\r\n");
  // The driver file and the scratch copy land, TOOLS.INI's move fails.
  fake::FailOperation(fake::Op::kReplaceFileWith, 3);
  Run("[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n", 1);
  EXPECT_EQ(fake::Transcript(), Report({{"Keil", k}}) + Copy(k) + kToolsIniFailed + k + "\\TOOLS.INI\n" +
                                    kInjectedCause + kDriverRestored + kFailedEnd)
      << "a failed update says only that, and why, and that the driver is as it was";
  EXPECT_TRUE(fs::is_empty(dir.Path() / "Keil" / "C51" / "BIN"));
}

// A folder kit deep down a long path installs as any other: its files were
// read when the kit was loaded, and the copy needs no working directory.
TEST_F(LinkSectionTest, AKitFolderOfAnyLengthInstalls) {
  const std::string k = AddKeil("Keil", "Keil");
  fs::create_directories(dir.Path() / "Keil" / "C51" / "BIN");
  fs::path kitFolder = dir.Path() / "kits";
  while (platform::FullPath(kitFolder.string()).size() <= 300) kitFolder /= std::string(40, 'k');
  WriteBytes(kitFolder / "CFG" / "Link_Info.ini", "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n");
  WriteBytes(kitFolder / "DLL" / "S51.DLL", "driver");
  const fs::path before = fs::current_path();
  fs::current_path(kitFolder);
  const int exitCode = RunScript(Mode::kUnattended);
  fs::current_path(before);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(fake::Transcript(), "error\n" + Report({{"Keil", k}}) + CopyLine(k) + "\n\n\n");
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "C51" / "BIN" / "S51.DLL"), "driver");
  EXPECT_EQ(ToolsIni("Keil"), kLinked);
}

// The copy counts by what arrived in C51\BIN: each of the kit's files, with
// the kit's bytes, and nothing of the copy's own beside them.
TEST_F(LinkSectionTest, TheCopyIsCheckedByItsResult) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    std::optional<Files> kit;  // DLL\ files; nullopt: no DLL folder
    Files there;               // C51\BIN files before
    std::function<void(const std::string& bin)> arrange;
    int exitCode;
    Files after;  // C51\BIN files afterwards
  };
  const auto none = [](const std::string&) {};
  const Case cases[] = {
      {"copied", Files{{"S51.DLL", "new"}, {"S51.CHM", "help"}}, {{"S51.DLL", "old"}}, none, 0,
       {{"S51.CHM", "help"}, {"S51.DLL", "new"}}},
      {"no new file can be written", Files{{"S51.DLL", "new"}}, {},
       [](const std::string&) { fake::FailOperation(fake::Op::kCreateToWrite); }, 1, {}},
      {"the move fails: the old file stays", Files{{"S51.DLL", "new"}}, {{"S51.DLL", "old"}},
       [](const std::string&) { fake::FailOperation(fake::Op::kReplaceFileWith); }, 1, {{"S51.DLL", "old"}}},
      {"the same bytes are there, held open: nothing to write", Files{{"S51.DLL", "new"}}, {{"S51.DLL", "new"}},
       [](const std::string& bin) { fake::HoldFile(bin + "\\S51.DLL", true); }, 0, {{"S51.DLL", "new"}}},
      // The entry of a driver that is not there would be written: no copy.
      {"empty DLL folder", Files{}, {}, none, 1, {}},
      {"no DLL folder", std::nullopt, {}, none, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    fake::AddKey(discovery::kUninstallRoot32);
    fs::remove_all(dir.Path() / "Keil");
    const std::string k = AddKeil("Keil", "Keil");
    fs::remove_all(dir.Path() / "DLL");
    if (c.kit) fs::create_directories(dir.Path() / "DLL");
    for (const auto& [name, bytes] : c.kit.value_or(Files{})) WriteBytes(dir.Path() / "DLL" / name, bytes);
    for (const auto& [name, bytes] : c.there) WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / name, bytes);
    c.arrange(k + "\\C51\\BIN");
    Run("[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n", c.exitCode);
    const std::string copy = c.kit && c.kit->empty() ? kCopyFailed + kReasonNoDriverFile
                             : c.exitCode != 0       ? Copy(k) + kCopyFailed
                                                     : Copy(k);
    EXPECT_EQ(fake::Transcript(), Report({{"Keil", k}}) + copy + (c.exitCode ? kFailedEnd : kEnd));
    const testing_support::Files after(c.after.begin(), c.after.end());
    EXPECT_EQ(testing_support::ReadFiles(dir.Path() / "Keil" / "C51" / "BIN"), after);
    EXPECT_EQ(ToolsIni("Keil"), c.exitCode == 0 ? kLinked : kToolsIni) << "an entry only with its driver";
  }
}

// A /keil= folder that holds no TOOLS.INI is no Keil folder: the run says
// so (and where Keil may be, for a user who named ...\C51 or ...\C51\BIN),
// writes nothing and ends, as for a folder that does not exist.
TEST_F(LinkSectionTest, KeilFolderWithoutToolsIniIsRefused) {
  struct Case {
    const char* name;
    std::string named;                // below the working directory
    std::optional<std::string> above;  // the folder named as Keil's
    Mode mode;
    int exitCode;
  };
  const Case cases[] = {
      {"the folder above Keil", "", std::nullopt, Mode::kInstall, 1},
      {"C51", "Keil/C51", "Keil", Mode::kInstall, 1},
      {"C51\\BIN", "Keil/C51/BIN", "Keil", Mode::kInstall, 1},
      {"C51, /check", "Keil/C51", "Keil", Mode::kCheck, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    fake::AddKey(discovery::kUninstallRoot32);
    fs::remove_all(dir.Path() / "Keil");
    const std::string k = AddKeil("Keil", "Keil");
    fs::create_directories(dir.Path() / "Keil" / "C51" / "BIN");
    WriteBytes(dir.Path() / "DLL" / "S51.DLL", "driver");
    const std::string folder = c.named.empty() ? dir.Windows("") : dir.Windows(c.named);
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini",
               "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n[PRINTF_BEGIN]\nnever\n[PRINTF_END]\n");
    RunOptions options(c.mode);
    options.keilRoot = dir.Windows(c.named);
    EXPECT_EQ(RunScript(options), c.exitCode);
    std::string said = Report({{"Keil", k}}) + kNotKeilFolder + KeilFolderOf(folder) + "\n";
    if (c.above) said += kKeilFolderMaybe + dir.Windows(*c.above) + "\n";
    EXPECT_EQ(fake::Transcript(), said + (c.mode == Mode::kInstall ? kFailedEnd : "\n\n"));
    EXPECT_EQ(ToolsIni("Keil"), kToolsIni);
    EXPECT_FALSE(fs::exists(dir.Path() / "TOOLS.INI"));
    EXPECT_FALSE(fs::exists(dir.Path() / "Keil" / "C51" / "TOOLS.INI"));
    EXPECT_TRUE(fs::is_empty(dir.Path() / "Keil" / "C51" / "BIN")) << "nothing copied";
  }
}

// A remove section takes the old driver's lines out only when the latest
// link section before it landed; otherwise uVision would be left with no
// driver of the vendor at all.
TEST_F(LinkSectionTest, RemoveAfterAFailedLinkKeepsTheOldEntries) {
  const std::string old = "TDRV7=BIN\\OLD.DLL #OLD51";
  const std::string withOld = "[C51]\r\n" + old + "\r\nTDRV0=BIN\\A.DLL\r\n";
  const std::string link = "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n";
  const std::string remove = "[REMOVE_BEGIN]\n" + old + "\n[REMOVE_END]\n";
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"files that did not arrive", [] { fake::FailOperation(fake::Op::kCreateToWrite, 1, 1); }},
      {"a held driver file",
       [this] {
         WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "S51.DLL", "other");
         fake::HoldFile(dir / "Keil" + "\\C51\\BIN\\S51.DLL", true);
       }},
      // The driver file's move and the scratch copy's land, TOOLS.INI's does not.
      {"TOOLS.INI not updated", [] { fake::FailOperation(fake::Op::kReplaceFileWith, 3); }},
      {"an entry without a place",
       [this, &old] { WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", "[ARM]\r\n" + old + "\r\n"); }},
      {"a link on the way",
       [this] {
         fs::create_directories(dir.Path() / "Elsewhere");
         fs::remove_all(dir.Path() / "Keil" / "C51");
         fs::create_directory_symlink(dir.Path() / "Elsewhere", dir.Path() / "Keil" / "C51");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    fs::remove_all(dir.Path() / "Keil");
    fs::remove_all(dir.Path() / "Elsewhere");
    fake::AddKey(discovery::kUninstallRoot32);
    AddKeil("Keil", "Keil");
    WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", withOld);
    c.arrange();
    const std::string before = ToolsIni("Keil");
    Run(link + remove + remove, 1);
    const std::string said = fake::Transcript();
    EXPECT_TRUE(said.ends_with(kOldEntriesKept + kOldEntriesKept + kFailedEnd)) << said;
    EXPECT_EQ(ToolsIni("Keil"), before) << "the old driver's line stays";
  }

  // A later link section that lands puts the remove sections after it back to work.
  fake::Reset();
  fs::remove_all(dir.Path() / "Keil");
  fake::AddKey(discovery::kUninstallRoot32);
  AddKeil("Keil", "Keil");
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", withOld);
  fake::FailOperation(fake::Op::kCreateToWrite, 1, 1);  // the first copy cannot write the driver file
  Run(link + remove + link + remove, 1);
  EXPECT_EQ(ToolsIni("Keil"), kLinked) << "the second remove section followed the second link section";
  const std::string said = fake::Transcript();
  EXPECT_EQ(said.find(kOldEntriesKept), said.rfind(kOldEntriesKept)) << "said once, for the first remove section";
}

TEST(IsUvisionRunning, ImageNamesInAnyCase) {
  EXPECT_FALSE(IsUvisionRunning({}));
  EXPECT_TRUE(IsUvisionRunning({"a.exe", "uv3.exe"}));
  EXPECT_TRUE(IsUvisionRunning({"UV4.EXE"}));
  EXPECT_FALSE(IsUvisionRunning({"UV5.exe", "UV4", "UV4.exe "}));
}

}  // namespace
}  // namespace app
