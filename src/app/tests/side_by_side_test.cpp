// Runs side by side: the lock beside TOOLS.INI, the look before the
// replacement, and the log that unattended runs leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/entry/registration.h"
#include "app/run/run_options.h"
#include "app/script_runner.h"
#include "app/run/sections.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "test_support/message_bytes.h"
#include "test_support/program_image.h"
#include "test_support/temp_dir.h"
#include "toolsini/line_edit.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;
using namespace testing_support::bytes;  // NOLINT(google-build-using-namespace): the messages

const std::string kToolsIni = "[C51]\r\nTDRV0=BIN\\A.DLL\r\n";
const std::string kEntry = "TDRV8=BIN\\S51.DLL #S51";
const std::string kLinked = "[C51]\r\nTDRV8=BIN\\S51.DLL #S51\r\nTDRV0=BIN\\A.DLL\r\n";

class SideBySideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    testing_support::RegisterKeil(root, "Keil");
    WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
    WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "MON51.DLL", "keil");
    WriteBytes(dir.Path() / "DLL" / "S51.DLL", "driver");
  }
  int Run(const std::string& script, RunOptions options = Mode::kUnattended) {
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", script);
    return RunScript(options);
  }
  std::string Lock() const { return root + "\\TOOLS.INI.linksetup-lock"; }
  std::string ToolsIni() const { return ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"); }
  bool Said(const std::string& text) const { return fake::Transcript().find(text) != std::string::npos; }
  std::size_t Count(const std::string& text) const {
    const std::string transcript = fake::Transcript();
    std::size_t count = 0;
    for (std::size_t at = transcript.find(text); at != std::string::npos; at = transcript.find(text, at + 1)) ++count;
    return count;
  }

  TempWorkDir dir;
  const std::string root = dir / "Keil";
  const std::string link = "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n";
};

TEST_F(SideBySideTest, WaitsForAnotherRunThenGoesOn) {
  fake::HoldLock(Lock(), 5000);
  EXPECT_EQ(Run(link + "[REMOVE_BEGIN]\nTDRV0=BIN\\A.DLL #A\n[REMOVE_END]\n"), 0);
  EXPECT_EQ(Count(kWaiting), 1u) << "said once";
  EXPECT_GE(fake::Now(), 5000u);
  EXPECT_LT(fake::Now(), 6000u);
  EXPECT_EQ(ToolsIni(), kLinked);
  EXPECT_EQ(fake::LocksHeld(), 0);
  EXPECT_FALSE(fs::exists(dir.Path() / "Keil" / "TOOLS.INI.linksetup-lock"));
}

TEST_F(SideBySideTest, GivesUpAfterThirtySecondsInAll) {
  fake::HoldLock(Lock());
  EXPECT_EQ(Run(link + "[PRINTF_BEGIN]\nnever\n[PRINTF_END]\n"), kExitBusy);
  EXPECT_TRUE(Said(kWaiting + kBusy + root + "\\TOOLS.INI\n\n\n"));
  EXPECT_FALSE(Said("never")) << "the walk ends there";
  EXPECT_FALSE(Said("copy")) << "nothing copied";
  EXPECT_GE(fake::Now(), kLockWaitMs);
  EXPECT_LT(fake::Now(), kLockWaitMs + 1000);
  EXPECT_EQ(ToolsIni(), kToolsIni);

  // The 30 seconds are the run's, not each section's: a remove section
  // that finds the lock held after the link section waited 20 s waits 10.
  SetUp();
  fake::HoldLock(Lock(), 20000);
  fake::BeforeCall(fake::Op::kReplaceFileWith, 1, [this] { fake::HoldLock(Lock()); });
  EXPECT_EQ(Run(link + "[REMOVE_BEGIN]\n" + kEntry + "\n[REMOVE_END]\n"), kExitBusy);
  EXPECT_GE(fake::Now(), kLockWaitMs);
  EXPECT_LT(fake::Now(), kLockWaitMs + 1000);
  EXPECT_EQ(Count(kWaiting), 1u);
  EXPECT_EQ(ToolsIni(), kLinked) << "the link section's work stays";
}

// An /uninstall of a named kit that finds TOOLS.INI busy says 1618, as an
// install does, so that a deployment tries again; the folder stays listed.
TEST_F(SideBySideTest, ABusyUninstallSaysTryAgain) {
  testing_support::SetUpRunningProgram(dir.Path());
  const std::string named = "[KIT_BEGIN]\nName=Side Driver\nPublisher=Side Ltd\nVersion=1.0\n[KIT_END]\n" + link;
  ASSERT_EQ(Run(named), 0) << fake::Transcript();
  fake::HoldLock(Lock());
  EXPECT_EQ(Run(named, ParseArguments(std::vector<std::string_view>{"/S", "/uninstall"})), kExitBusy);
  EXPECT_TRUE(Said(kBusy)) << fake::Transcript();
  EXPECT_EQ(ToolsIni(), kLinked);
  EXPECT_EQ(ListedFolders(KitIdentity{"Side Driver", "Side Ltd", "1.0"}).size(), 1u);
}

// Where no run can change TOOLS.INI (its Keil folder is gone, or its path is
// too long to open) a section runs without the lock and says what failed as
// it always did; everywhere else the lock comes first.
TEST_F(SideBySideTest, WhenTheSectionTakesTheLock) {
  // A root whose TOOLS.INI path is `length` characters long, its folder made.
  const auto rootOfLength = [this](std::size_t length) {
    const std::string base = dir / "K";
    const std::string made = base + std::string(length - base.size() - std::string("\\TOOLS.INI").size(), 'k');
    fs::create_directories(made);
    return made;
  };
  struct Case {
    const char* name;
    std::function<std::string()> arrange;  // gives the Keil root
    bool locked;                           // TakeLock was called
    bool copied;                           // the copy line was said and the copy tried
    std::string after;                     // what the section says after the copy line
    int exitCode;
  };
  const std::string updateFailed = kToolsIniFailed + "%ROOT%\\TOOLS.INI\n";
  const Case cases[] = {
      {"folder missing", [this] { return dir / "Gone"; }, false, true, kCopyFailed, 1},
      {"a long TOOLS.INI path takes the lock like any other (no C51\\BIN there)",
       [&] { return rootOfLength(platform::kMaxPath + 5); }, true, true, kCopyFailed, 1},
      {"access denied on the lock",
       [this] {
         fake::FailOperation(fake::Op::kTakeLock);
         return root;
       },
       true, false, updateFailed, 1},
      {"held by another run",
       [this] {
         fake::HoldLock(Lock());
         return root;
       },
       true, false, kWaiting + kBusy + "%ROOT%\\TOOLS.INI\n", kExitBusy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    const std::string keilRoot = c.arrange();
    testing_support::RegisterKeil(keilRoot, "Keil");
    EXPECT_EQ(Run(link), c.exitCode);
    const std::vector<fake::Op> calls = fake::CallLog();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), fake::Op::kTakeLock) > 0, c.locked);
    std::string expected = kRecords + kName + "Keil\n" + kLocation + keilRoot + "\n";
    const std::string command = "copy .\\DLL\\* \"" + keilRoot + "\\C51\\BIN\"";
    if (c.copied) expected += command + "\n";
    std::string after = c.after;
    for (std::size_t at; (at = after.find("%ROOT%")) != std::string::npos;) after.replace(at, 6, keilRoot);
    EXPECT_EQ(fake::Transcript(), expected + after + (c.exitCode == 1 ? kInstallFailed : "") + "\n\n");
    EXPECT_EQ(fake::LocksHeld(), 0);
  }
}

TEST_F(SideBySideTest, AnyOtherFailureMakesTheExitCodeOne) {
  fake::FailOperation(fake::Op::kCreateToWrite, 1, 1);  // the first link section's driver file
  fake::BeforeCall(fake::Op::kTakeLock, 2, [this] { fake::HoldLock(Lock()); });
  EXPECT_EQ(Run(link + link), 1);
  EXPECT_TRUE(Said(kCopyFailed));
  EXPECT_TRUE(Said(kBusy));
}

TEST_F(SideBySideTest, StaleLockIsDeleted) {
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI.linksetup-lock", "");
  EXPECT_EQ(Run(link), 0);
  EXPECT_FALSE(Said(kWaiting));
  EXPECT_EQ(fake::Now(), 0u);
  EXPECT_EQ(ToolsIni(), kLinked);
  EXPECT_FALSE(fs::exists(dir.Path() / "Keil" / "TOOLS.INI.linksetup-lock"));
}

TEST_F(SideBySideTest, NoRightsFailAtOnce) {
  fake::FailOperation(fake::Op::kTakeLock);
  EXPECT_EQ(Run(link), 1);
  EXPECT_TRUE(Said(kToolsIniFailed + root + "\\TOOLS.INI\n"));
  EXPECT_FALSE(Said(kWaiting));
  EXPECT_FALSE(Said("copy")) << "the section stops at once";
  EXPECT_EQ(fake::Now(), 0u);
}

TEST_F(SideBySideTest, CheckTakesNoLock) {
  fake::HoldLock(Lock());
  EXPECT_EQ(Run(link, Mode::kCheck), 0);
  EXPECT_FALSE(Said(kWaiting));
}

// Another program writes TOOLS.INI between our read and our replacement.
TEST_F(SideBySideTest, AChangeAfterOurReadIsNeverOverwritten) {
  const std::string foreign = "[C51]\r\nTDRV0=BIN\\A.DLL\r\nTDRV1=BIN\\UV.DLL\r\n";
  const std::string lines[] = {kEntry};
  const std::string tools = root + "\\TOOLS.INI";
  // Reads 1 and 2 are the section's read and its look before the move.
  fake::BeforeCall(fake::Op::kReadWholeFile, 2, [&] { WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", foreign); });
  EXPECT_EQ(toolsini::EditToolsIni(false, tools, lines), toolsini::EditResult::kUpdated);
  EXPECT_EQ(ToolsIni(), *toolsini::EditToolsIniText(foreign, kEntry, false)) << "the foreign line stays";

  // Each look before the move finds another change: the section is worked
  // out kMaxReads times, then given up.
  SetUp();
  for (long read = 2; read <= 1 + toolsini::kMaxReads; ++read) {
    fake::BeforeCall(fake::Op::kReadWholeFile, read, [this, read] {
      WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni + "X" + std::to_string(read) + "=1\r\n");
    });
  }
  EXPECT_EQ(toolsini::EditToolsIni(false, tools, lines), toolsini::EditResult::kFailed);
  const std::string last = kToolsIni + "X5=1\r\n";
  EXPECT_EQ(ToolsIni(), last) << "changed every time: given up, the other program's text stays";
  EXPECT_EQ(ReadBytes(dir.Path() / "_temp_file.ini"), *toolsini::EditToolsIniText(kToolsIni + "X4=1\r\n", kEntry, false))
      << "the scratch file holds the last application";
  EXPECT_FALSE(fs::exists(dir.Path() / "Keil" / "TOOLS.INI.linksetup-new"));
}

TEST_F(SideBySideTest, TheMoveIsTriedAgainWhileAReaderHoldsTheFile) {
  const std::string lines[] = {kEntry};
  fake::FailOperation(fake::Op::kReplaceFileWith, 2, 5);  // after the scratch copy's move
  EXPECT_EQ(toolsini::EditToolsIni(false, root + "\\TOOLS.INI", lines), toolsini::EditResult::kUpdated);
  EXPECT_EQ(ToolsIni(), kLinked);
  EXPECT_EQ(fake::Now(), 5u * toolsini::kMovePauseMs);

  SetUp();
  fake::FailOperation(fake::Op::kReplaceFileWith, 2);
  EXPECT_EQ(toolsini::EditToolsIni(false, root + "\\TOOLS.INI", lines), toolsini::EditResult::kFailed);
  EXPECT_EQ(ToolsIni(), kToolsIni);
  EXPECT_LE(fake::Now(), 1000u) << "about a second";
}

// Every line of the log came in one write, ends in CR LF and carries the
// process id.
std::string CheckedLog(const fs::path& path) {
  const std::vector<std::string> appends = fake::LogAppends();
  std::string joined;
  for (const std::string& line : appends) {
    EXPECT_TRUE(line.starts_with("[4242] ")) << line;
    EXPECT_TRUE(line.ends_with("\r\n")) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    joined += line;
  }
  EXPECT_EQ(ReadBytes(path), joined);
  return joined;
}

TEST_F(SideBySideTest, LogOfASuccess) {
  RunOptions options = ParseArguments(std::vector<std::string_view>{"/S", "/log=run.log"});
  EXPECT_EQ(Run("[PRINTF_BEGIN]\n\xe4\xbd\xa0\xe5\xa5\xbd\n[PRINTF_END]\n" + link, options), 0);
  const std::string copy = "copy .\\DLL\\* \"" + root + "\\C51\\BIN\"";
  EXPECT_EQ(CheckedLog(dir.Path() / "run.log"),
            "[4242] 2026-12-14 18:03:59 LinkSetup " LINKSETUP_VERSION " /S /log=run.log\r\n"
            "[4242] \xe4\xbd\xa0\xe5\xa5\xbd\r\n[4242] \r\n[4242] \r\n"
            "[4242] Keil\xe5\xae\x89\xe8\xa3\x85\xe8\xae\xb0\xe5\xbd\x95:\r\n"
            "[4242]     \xe5\x90\x8d\xe7\xa7\xb0:Keil\r\n"
            "[4242]     \xe4\xbd\x8d\xe7\xbd\xae:" + root + "\r\n"
            "[4242] " + copy + "\r\n"
            "[4242] \r\n[4242] \r\n"
            "[4242] exit code 0\r\n");
}

TEST_F(SideBySideTest, LogOfAFailedCopy) {
  fake::FailOperation(fake::Op::kCreateToWrite, 1, 1);  // the driver file's new file
  RunOptions options = ParseArguments(std::vector<std::string_view>{"/S", "--LOG=" + (dir / "logs.txt")});
  EXPECT_EQ(Run(link, options), 1);
  const std::string log = CheckedLog(dir.Path() / "logs.txt");
  // "驱动文件复制失败" in UTF-8.
  EXPECT_NE(log.find("[4242] \xe9\xa9\xb1\xe5\x8a\xa8\xe6\x96\x87\xe4\xbb\xb6\xe5\xa4\x8d\xe5\x88\xb6\xe5\xa4\xb1\xe8\xb4\xa5\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("[4242] not written, missing or different: S51.DLL\r\n"), std::string::npos) << log;
  EXPECT_TRUE(log.ends_with("[4242] exit code 1\r\n"));
}

TEST_F(SideBySideTest, ALogThatCannotBeWrittenChangesNothingElse) {
  // "无法写入日志\"": the log cannot be written (its path follows).
  const std::string said = "\xce\xde\xb7\xa8\xd0\xb4\xc8\xeb\xc8\xd5\xd6\xbe\"";
  struct Case {
    const char* name;
    std::string argument;
    std::function<void()> arrange;
    std::string reason;  // the line after it: why, when that is known
  };
  const Case cases[] = {
      {"cannot be opened", "/log=run.log", [] { fake::FailOperation(fake::Op::kOpenLog); }, kInjectedCause},
      {"its folder is missing", "/log=NoSuchFolder\\run.log", [] {}, kReason + kFolderMissing + "\n"},
      {"a write fails", "/log=run.log", [] { fake::FailOperation(fake::Op::kAppendLog, 3); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.arrange();
    EXPECT_EQ(Run(link, ParseArguments(std::vector<std::string_view>{"/S", c.argument})), 0);
    EXPECT_EQ(Count(said), 1u);
    const std::string transcript = fake::Transcript();
    const std::size_t lineEnd = transcript.find('\n', transcript.find(said));
    EXPECT_EQ(transcript.substr(lineEnd + 1, c.reason.size()), c.reason);
    if (c.reason.empty()) EXPECT_FALSE(transcript.substr(lineEnd + 1).starts_with(kReason));
    EXPECT_EQ(ToolsIni(), kLinked);
  }
}

}  // namespace
}  // namespace app
