// A link section's driver files and its TOOLS.INI change together, or not
// at all: nothing starts while another program holds a namesake, and a
// copy or an edit that fails puts C51\BIN back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "test_support/message_bytes.h"
#include "test_support/temp_dir.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;
using namespace testing_support::bytes;  // NOLINT(google-build-using-namespace): the messages

using testing_support::Files;

const std::string kToolsIni = "[C51]\r\nTDRV0=BIN\\A.DLL\r\n";
const std::string kEntry = "TDRV8=BIN\\ZA.DLL #ZA51";
const std::string kLinked = "[C51]\r\nTDRV8=BIN\\ZA.DLL #ZA51\r\nTDRV0=BIN\\A.DLL\r\n";
// Version 1 of a three-file driver beside Keil's own; the kit brings
// version 2 and a help file that is not there yet (listed first).
const Files kBefore = {{"MON51.DLL", "keil"}, {"ZA.DLL", "a1"}, {"ZB.DLL", "b1"}, {"ZC.DLL", "c1"}};
const Files kKit = {{"Z0.CHM", "help"}, {"ZA.DLL", "a2"}, {"ZB.DLL", "b2"}, {"ZC.DLL", "c2"}};
const Files kAfter = {{"MON51.DLL", "keil"}, {"Z0.CHM", "help"}, {"ZA.DLL", "a2"}, {"ZB.DLL", "b2"}, {"ZC.DLL", "c2"}};

class PutBackTest : public ::testing::Test {
 public:
  void SetUp() override {
    fake::Reset();
    testing_support::RegisterKeil(root, "Keil");
    fs::remove_all(dir.Path() / "Keil");
    fs::remove_all(dir.Path() / "DLL");
    fs::remove(dir.Path() / "_temp_file.ini");
    WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
    for (const auto& [name, bytes] : kBefore) WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / name, bytes);
    for (const auto& [name, bytes] : kKit) WriteBytes(dir.Path() / "DLL" / name, bytes);
  }
  int Run(const std::vector<std::string_view>& arguments = {"/S"}) {
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n");
    return RunScript(ParseArguments(arguments));
  }
  Files Bin() const { return testing_support::ReadFiles(dir.Path() / "Keil" / "C51" / "BIN"); }
  std::string BinPath(const std::string& name) const { return root + "\\C51\\BIN\\" + name; }
  std::string Report() const { return kRecords + kName + "Keil\n" + kLocation + root + "\n"; }
  std::string Copy() const {
    return "copy .\\DLL\\* \"" + root + "\\C51\\BIN\"\n";
  }
  // The copy writes every file new beside its namesake, flushes them all,
  // then moves them into place one by one, in the kit's order: the first
  // `files` arrive, then the next one's move fails. Each file is a new file
  // and a move, before any step of TOOLS.INI.
  static void CopyStopsAfter(long files) { fake::FailOperation(fake::Op::kReplaceFileWith, files + 1, 1); }
  // The third file's new file cannot be written, as on a full disk: before
  // any file moved.
  static void WriteFails() { fake::FailOperation(fake::Op::kAppend, 3, 1); }
  // The n-th move of the run over a file of C51\BIN or TOOLS.INI: the
  // driver files' come first, then the scratch copy's, then TOOLS.INI's.
  static long ToolsIniMove() { return static_cast<long>(kKit.size()) + 2; }

  TempWorkDir dir;
  const std::string root = dir / "Keil";
};

TEST_F(PutBackTest, DriverFilesAndToolsIniChangeTogether) {
  const std::string failed = kToolsIniFailed + root + "\\TOOLS.INI\n" + kInjectedCause;
  struct Case {
    const char* name;
    std::function<void(PutBackTest&)> arrange;
    std::function<std::string(PutBackTest&)> said;  // after the report
    Files bin;
    std::string toolsIni;
    int exitCode;
  };
  const Case cases[] = {
      {"a good copy", [](PutBackTest&) {}, [](PutBackTest& t) { return t.Copy(); }, kAfter, kLinked, 0},
      {"a namesake held open, sharing reads",
       [](PutBackTest& t) { fake::HoldFile(t.BinPath("ZB.DLL"), true); },
       [](PutBackTest& t) { return kDriverFileHeld + t.BinPath("ZB.DLL") + "\n"; }, kBefore, kToolsIni, 1},
      {"two held, one without any sharing",
       [](PutBackTest& t) {
         fake::HoldFile(t.BinPath("ZC.DLL"), true);
         fake::HoldFile(t.BinPath("ZA.DLL"), false);
       },
       [](PutBackTest& t) {
         return kDriverFileHeld + t.BinPath("ZA.DLL") + "\n" + kDriverFileHeld + t.BinPath("ZC.DLL") + "\n";
       },
       kBefore, kToolsIni, 1},
      {"a held namesake with the kit's bytes counts as delivered",
       [](PutBackTest& t) {
         WriteBytes(t.dir.Path() / "Keil" / "C51" / "BIN" / "ZB.DLL", "b2");
         fake::HoldFile(t.BinPath("ZB.DLL"), true);
       },
       [](PutBackTest& t) { return t.Copy(); }, kAfter, kLinked, 0},
      {"the copy stops after two files",
       [](PutBackTest&) { CopyStopsAfter(2); },
       [](PutBackTest& t) {
         return t.Copy() + kCopyFailed + kFileNotCopied + "ZB.DLL\n" + kFileNotCopied + "ZC.DLL\n" + kDriverRestored;
       },
       kBefore, kToolsIni, 1},
      {"no file can be written: the copy changes nothing",
       [](PutBackTest&) { fake::FailOperation(fake::Op::kCreateToWrite); },
       [](PutBackTest& t) { return t.Copy() + kCopyFailed; }, kBefore, kToolsIni, 1},
      {"a write fails after two: nothing has moved yet",
       [](PutBackTest&) { WriteFails(); },
       [](PutBackTest& t) { return t.Copy() + kCopyFailed; }, kBefore, kToolsIni, 1},
      {"TOOLS.INI cannot be replaced after a good copy",
       [](PutBackTest&) { fake::FailOperation(fake::Op::kReplaceFileWith, ToolsIniMove(), toolsini::kMoveTries); },
       [&](PutBackTest& t) { return t.Copy() + failed + kDriverRestored; }, kBefore, kToolsIni, 1},
      {"and one file cannot be put back",
       // The moves over TOOLS.INI, then ZA.DLL's back (Z0.CHM is deleted).
       [](PutBackTest&) { fake::FailOperation(fake::Op::kReplaceFileWith, ToolsIniMove(), toolsini::kMoveTries + 1); },
       [&](PutBackTest& t) { return t.Copy() + failed + kRestoreFailed + t.BinPath("ZA.DLL") + "\n" + kInjectedCause; },
       // ZA.DLL's old bytes stay beside it, the copy the install kept.
       {{"MON51.DLL", "keil"}, {"ZA.DLL", "a2"}, {"ZA.DLL.linksetup-new.0000000000000005", "a1"}, {"ZB.DLL", "b1"},
        {"ZC.DLL", "c1"}},
       kToolsIni, 1},
      {"an entry that finds no place: nothing copied",
       [](PutBackTest& t) { WriteBytes(t.dir.Path() / "Keil" / "TOOLS.INI", "[ARM]\r\n"); },
       [](PutBackTest&) { return kEntryNotWritten + kEntry + "\n"; }, kBefore, "[ARM]\r\n", 1},
      {"TOOLS.INI loses its place while the copy runs: put back",
       [](PutBackTest& t) {
         fake::BeforeCall(fake::Op::kCreateToWrite, 1,  // the first driver file's
                          [&t] { WriteBytes(t.dir.Path() / "Keil" / "TOOLS.INI", "[ARM]\r\n"); });
       },
       [](PutBackTest& t) { return t.Copy() + kEntryNotWritten + kEntry + "\n" + kDriverRestored; }, kBefore,
       "[ARM]\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.arrange(*this);
    const std::string toolsIniBefore = ReadBytes(dir.Path() / "Keil" / "TOOLS.INI");
    EXPECT_EQ(Run(), c.exitCode);
    EXPECT_EQ(fake::Transcript(), Report() + c.said(*this) + (c.exitCode == 1 ? kInstallFailed : "") + "\n\n");
    EXPECT_EQ(Bin(), c.bin);
    EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), c.toolsIni);
    if (c.toolsIni == toolsIniBefore) EXPECT_NE(c.toolsIni, kLinked);
  }
}

// A run killed at any file step leaves each driver file whole: the old
// bytes or the new, never a part, and never none where there was one. What
// a kill leaves is the files as they stand right before that step.
TEST_F(PutBackTest, AKillAtAnyFileStepLeavesEachDriverFileWhole) {
  ASSERT_EQ(Run(), 0);
  std::map<fake::Op, long> steps;
  for (const fake::Op op : fake::CallLog()) ++steps[op];
  for (const fake::Op op : {fake::Op::kCreateToWrite, fake::Op::kAppend, fake::Op::kFlush, fake::Op::kReplaceFileWith,
                            fake::Op::kRemoveFile}) {
    for (long nth = 1; nth <= steps[op]; ++nth) {
      SCOPED_TRACE(std::string(fake::OpName(op)) + " " + std::to_string(nth));
      SetUp();
      Files atKill;
      fake::BeforeCall(op, nth, [&] { atKill = Bin(); });
      ASSERT_EQ(Run(), 0);
      for (const auto& [name, bytes] : kBefore) {
        const auto there = atKill.find(name);
        ASSERT_NE(there, atKill.end()) << name << " gone";
        const auto kit = kKit.find(name);
        EXPECT_TRUE(there->second == bytes || (kit != kKit.end() && there->second == kit->second)) << name;
      }
      for (const auto& [name, bytes] : kKit) {
        const auto there = atKill.find(name);
        if (there != atKill.end() && !kBefore.count(name)) EXPECT_EQ(there->second, bytes) << name;
      }
    }
  }
}

// Windows ignores case in names: the kit's ZA.DLL is the za.dll there, and
// replaces it under the name it has; a failed install puts that one back.
TEST_F(PutBackTest, ANamesakeInOtherCaseIsTheSameFile) {
  fs::rename(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL", dir.Path() / "Keil" / "C51" / "BIN" / "za.dll");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Bin(), (Files{{"MON51.DLL", "keil"}, {"Z0.CHM", "help"}, {"ZB.DLL", "b2"}, {"ZC.DLL", "c2"}, {"za.dll", "a2"}}));

  SetUp();
  fs::rename(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL", dir.Path() / "Keil" / "C51" / "BIN" / "za.dll");
  CopyStopsAfter(3);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Bin(), (Files{{"MON51.DLL", "keil"}, {"ZB.DLL", "b1"}, {"ZC.DLL", "c1"}, {"za.dll", "a1"}}));
}

TEST_F(PutBackTest, TheLogNamesEachFileKeptPutBackOrDeleted) {
  CopyStopsAfter(2);
  EXPECT_EQ(Run({"/S", "/log=run.log"}), 1);
  const std::string log = ReadBytes(dir.Path() / "run.log");
  for (const std::string& line : {"kept, to put back should the install fail: " + BinPath("ZA.DLL"),
                                  "kept, to put back should the install fail: " + BinPath("ZC.DLL"),
                                  std::string("not written, missing or different: ZB.DLL"),
                                  std::string("not written, missing or different: ZC.DLL"),
                                  "put back: " + BinPath("ZA.DLL"),
                                  "deleted, the copy had added it: " + BinPath("Z0.CHM")}) {
    EXPECT_NE(log.find("[4242] " + line + "\r\n"), std::string::npos) << line;
  }
  EXPECT_EQ(log.find("put back: " + BinPath("ZB.DLL")), std::string::npos) << "the copy never replaced it";
  for (const std::string name : {"Z0.CHM", "ZA.DLL"}) {
    EXPECT_EQ(log.find("not written, missing or different: " + name), std::string::npos) << name << " arrived";
  }
}

TEST_F(PutBackTest, CheckListsWhatTheCopyWouldDoToEachFile) {
  WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "ZC.DLL", "c2");
  fake::HoldFile(BinPath("ZB.DLL"), true);
  EXPECT_EQ(Run({"/check", "/lang=en"}), 1);
  const std::string transcript = fake::Transcript();
  EXPECT_NE(transcript.find("would copy into " + root + "\\C51\\BIN:\n"
                            "    Z0.CHM  (new)\n"
                            "    ZA.DLL  (replaces the file there)\n"
                            "    ZB.DLL  (held open by another program: cannot be replaced)\n"
                            "    ZC.DLL  (the same bytes are there: left as it is)\n"
                            "warning: " + BinPath("ZB.DLL") +
                            " is held open by another program: an install would stop before the copy; close it "
                            "(Keil uVision) first\n"),
            std::string::npos)
      << transcript;
  EXPECT_EQ(Bin(), (Files{{"MON51.DLL", "keil"}, {"ZA.DLL", "a1"}, {"ZB.DLL", "b1"}, {"ZC.DLL", "c2"}}));
}

}  // namespace
}  // namespace app
