// Every platform call of a whole run failing in turn: TOOLS.INI is always
// the text before a section or after it, whole, with nothing left beside
// it; C51\BIN holds the driver as it was exactly when the link section's
// edit was not made; and a run that did not get TOOLS.INI to its end result
// says so in its exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <algorithm>

#include "app/script_runner.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "test_support/temp_dir.h"
#include "toolsini/line_edit.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;

const std::string kToolsIni =
    "[UV2]\r\nORG=x\r\n[C51]\r\n#VELMAR_Zantor begin\r\nTDRV7=BIN\\OLD.DLL #OLD\r\n#VELMAR_Zantor end\r\n"
    "TDRV0=BIN\\A.DLL\r\nTDRV8=BIN\\USB.DLL #USB\r\n";
const std::string kLink1 = "TDRV9=BIN\\Z51.DLL (\"Zantor\") #Z51";
const std::string kLink2 = "TDRV6=BIN\\Z51H.DLL (\"Zantor help\") #Z51H";
const std::string kRemove = "TDRV8=BIN\\USB.DLL #USB";
const std::string kScript = "[PRINTF_BEGIN]\nbanner\n[PRINTF_END]\n[LINK_BEGIN]\n" + kLink1 + "\n" + kLink2 +
                            "\n[LINK_END]\n[REMOVE_BEGIN]\n" + kRemove + "\n[REMOVE_END]\n";

using testing_support::Files;
// An older version of the driver beside Keil's own, and the kit's files.
const Files kBinBefore = {{"MON51.DLL", "keil"}, {"Z51.DLL", "old"}};
const Files kKit = {{"Z51.DLL", "new"}, {"Z51H.CHM", "help"}};
const Files kBinAfter = {{"MON51.DLL", "keil"}, {"Z51.DLL", "new"}, {"Z51H.CHM", "help"}};

class FaultSweep : public ::testing::Test {
 protected:
  void Prepare() {
    fake::Reset();
    fake::EchoOutput(false);
    testing_support::RegisterKeil(dir / "Keil");
    fs::remove_all(dir.Path() / "Keil");
    fs::remove_all(dir.Path() / "DLL");
    fs::remove(dir.Path() / "_temp_file.ini");
    WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
    for (const auto& [name, bytes] : kBinBefore) WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / name, bytes);
    for (const auto& [name, bytes] : kKit) WriteBytes(dir.Path() / "DLL" / name, bytes);
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript);
  }
  // C51\BIN but for a file of the run's own that could not be deleted and
  // goes at the next restart.
  Files Bin() const {
    Files bin = testing_support::ReadFiles(dir.Path() / "Keil" / "C51" / "BIN");
    for (const std::string& pending : fake::PendingDeletes()) {
      const std::string name = pending.substr(pending.find_last_of("\\/") + 1);
      if (name.find(".linksetup-new.") != std::string::npos) bin.erase(name);
    }
    return bin;
  }

  TempWorkDir dir;
};

TEST_F(FaultSweep, EveryCallOfAWholeRunFailingInTurn) {
  // Every text TOOLS.INI may hold: each section of the run applied whole to
  // each text reachable before it, as an earlier section may have failed.
  const std::vector<std::string> link = {kLink1, kLink2};
  const std::vector<std::string> remove = {kRemove};
  std::set<std::string> reachable = {kToolsIni};
  for (const auto& [lines, removeMode] : {std::pair{link, false}, {remove, true}}) {
    std::set<std::string> next = reachable;
    for (const std::string& text : reachable) next.insert(*toolsini::EditToolsIniTextLines(text, lines, removeMode));
    reachable = next;
  }
  // The texts with the link section's entries in them go with the new
  // driver files, the others with the old ones.
  const std::string linked = *toolsini::EditToolsIniTextLines(kToolsIni, link, false);
  const std::set<std::string> withDriver = {linked, *toolsini::EditToolsIniTextLines(linked, remove, true)};

  Prepare();
  ASSERT_EQ(RunScript(Mode::kInstall), 0);
  const long calls = fake::CallCount();
  const std::string complete = ReadBytes(dir.Path() / "Keil" / "TOOLS.INI");
  ASSERT_NE(complete, kToolsIni);
  ASSERT_TRUE(reachable.count(complete));
  ASSERT_EQ(Bin(), kBinAfter);

  for (long n = 1; n <= calls; ++n) {
    Prepare();
    fake::FailCall(n);
    const int exitCode = RunScript(Mode::kInstall);
    const fake::Op failed = fake::CallLog().at(static_cast<std::size_t>(n - 1));
    SCOPED_TRACE("call " + std::to_string(n) + ": " + fake::OpName(failed));
    const std::string now = ReadBytes(dir.Path() / "Keil" / "TOOLS.INI");
    EXPECT_TRUE(reachable.count(now));
    EXPECT_EQ(Bin(), withDriver.count(now) ? kBinAfter : kBinBefore) << "the driver files go with TOOLS.INI";
    if (exitCode == 0) EXPECT_EQ(now, complete) << "a failure reported as success";
    // The driver files are the run's first files written, each as a new
    // file, its bytes, its flush and a move: one of those steps failing is
    // a failed copy.
    const std::vector<fake::Op> log = fake::CallLog();
    const bool fileStep = failed == fake::Op::kCreateToWrite || failed == fake::Op::kAppend ||
                          failed == fake::Op::kFlush || failed == fake::Op::kReplaceFileWith;
    const auto nthOfItsOp = std::count(log.begin(), log.begin() + n, failed);
    const bool copyFailed = fileStep && nthOfItsOp <= static_cast<long>(kKit.size());
    if (copyFailed) EXPECT_EQ(exitCode, 1) << "the copy failed";
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path() / "Keil")) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "nothing is left beside TOOLS.INI";
    // A close that fails leaves its key open, and a code page that could not
    // be read or set back is not restored: both are ignored by design.
    if (failed != fake::Op::kCloseKey) EXPECT_EQ(fake::OpenKeyCount(), 0);
    if (failed != fake::Op::kGetOutputCodePage && failed != fake::Op::kSetOutputCodePage) {
      EXPECT_EQ(fake::CurrentCodePage(), 936u);
    }
  }
}

}  // namespace
}  // namespace app
