/*
 * Runs EditToolsIni on real files in a temporary folder, with the fake platform in between to
 * count, log and fail its file operations. A test writes TOOLS.INI directly to disk, arms a
 * failure if it needs one, makes the edit, then compares the bytes on disk and looks for
 * leftovers. The fake's state outlives a single edit, so it must be reset before a failure is
 * armed or calls are counted. Most expectations rest on one sequence: read, write and move the
 * scratch copy, write the replacement, look at TOOLS.INI again, move the replacement over it.
 */
#include "toolsini/tools_ini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/platform_fake.h"
#include "test_support/temp_dir.h"
#include "toolsini/line_edit.h"

namespace toolsini {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;

constexpr std::string_view kEntry = "TDRV8=BIN\\SAMPLE51.DLL #SAMPLE51";
// Ends its lines in a bare LF while kAfter has CR LF, so comparing with kAfter also shows that
// lines the edit did not add get new line ends.
constexpr std::string_view kBefore = "[C51]\nTDRV0=BIN\\A.DLL\n";
constexpr std::string_view kAfter = "[C51]\r\nTDRV8=BIN\\SAMPLE51.DLL #SAMPLE51\r\nTDRV0=BIN\\A.DLL\r\n";

// One add, as a link section of one line.
EditResult EditOne(const std::string& path, const std::string& line) {
  const std::vector<std::string> lines = {line};
  return EditToolsIni(false, path, lines);
}

class EditToolsIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    fs::create_directories(dir.Path() / "Keil");
  }

  // Keil's folder as the Windows side would name it.
  std::string ToolsIni() const { return dir / "Keil" + "\\TOOLS.INI"; }
  // The same file as ToolsIni(), spelled for std::filesystem: the backslash in the other form is
  // no separator on a POSIX host.
  fs::path ToolsIniOnDisk() const { return dir.Path() / "Keil" / "TOOLS.INI"; }
  // Lies beside the Keil folder, not in it, so KeilFolderHoldsOnlyToolsIni() cannot see it and
  // tests must check it separately.
  fs::path Scratch() const { return dir.Path() / "_temp_file.ini"; }
  // Also true for an empty folder: it finds leftovers of a replacement but does not prove that
  // TOOLS.INI is still there.
  bool KeilFolderHoldsOnlyToolsIni() const {
    for (const auto& entry : fs::directory_iterator(dir.Path() / "Keil")) {
      if (entry.path().filename() != "TOOLS.INI") return false;
    }
    return true;
  }

  TempWorkDir dir;
};

TEST_F(EditToolsIniTest, AddsInPlaceAndRemovesTheScratchFile) {
  WriteBytes(ToolsIniOnDisk(), kBefore);
  EXPECT_EQ(EditOne(ToolsIni(), std::string(kEntry)), EditResult::kUpdated);
  EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), kAfter);
  EXPECT_FALSE(fs::exists(Scratch()));
  EXPECT_TRUE(KeilFolderHoldsOnlyToolsIni());

  EditOne(ToolsIni(), std::string(kEntry));
  EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), kAfter) << "the same add again changes nothing";
}

TEST_F(EditToolsIniTest, NoEntryOrNoPathTouchesNoFile) {
  WriteBytes(ToolsIniOnDisk(), kBefore);
  struct Case {
    const char* name;
    std::string path;
    std::string line;
  };
  const Case cases[] = {
      {"empty line", ToolsIni(), ""},
      {"empty path", "", std::string(kEntry)},
      {"no hash", ToolsIni(), "TDRV8=BIN\\X.DLL"},
      {"hash first", ToolsIni(), "#TDRV8=BIN\\X.DLL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting for each case makes the zero below count this case's calls alone.
    fake::Reset();
    EXPECT_EQ(EditOne(c.path, c.line), EditResult::kNothingToDo);
    // Not even a read is allowed: the arguments alone must settle that there is nothing to do.
    EXPECT_EQ(fake::CallCount(), 0);
    EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), kBefore);
    EXPECT_FALSE(fs::exists(Scratch()));
  }
}

// No edit ever makes a TOOLS.INI where Keil has none, nor a scratch file.
TEST_F(EditToolsIniTest, MissingToolsIniIsNeverMade) {
  EXPECT_EQ(EditOne(ToolsIni(), std::string(kEntry)), EditResult::kMissing);
  EXPECT_FALSE(fs::exists(ToolsIniOnDisk()));
  EXPECT_FALSE(fs::exists(Scratch()));

  const std::string path = dir / "NoSuchKeil" + "\\TOOLS.INI";
  EXPECT_EQ(EditOne(path, std::string(kEntry)), EditResult::kMissing);
  EXPECT_FALSE(fs::exists(dir.Path() / "NoSuchKeil"));
  EXPECT_FALSE(fs::exists(Scratch()));
}

// Deleted between the read and the move: the move would make it anew.
TEST_F(EditToolsIniTest, ToolsIniDeletedDuringTheEditIsNotMadeAgain) {
  WriteBytes(ToolsIniOnDisk(), kBefore);
  // The first whole-file write is the scratch copy and the second is the replacement, so the file
  // vanishes after it was read but before the last look that precedes the move.
  fake::BeforeCall(fake::Op::kWriteWholeFile, 2, [&] { fs::remove(ToolsIniOnDisk()); });
  EXPECT_EQ(EditOne(ToolsIni(), std::string(kEntry)), EditResult::kMissing);
  EXPECT_FALSE(fs::exists(ToolsIniOnDisk()));
  // An empty folder shows that the replacement, already written there, was cleaned up too.
  EXPECT_TRUE(fs::is_empty(dir.Path() / "Keil"));
  EXPECT_FALSE(fs::exists(Scratch()));
}

TEST_F(EditToolsIniTest, UnreadableToolsIniIsLeftAlone) {
  WriteBytes(ToolsIniOnDisk(), kBefore);
  // The file exists here, so the result must be kFailed and not kMissing.
  fake::FailOperation(fake::Op::kReadWholeFile);
  EXPECT_EQ(EditOne(ToolsIni(), std::string(kEntry)), EditResult::kFailed);
  EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), kBefore);
  EXPECT_FALSE(fs::exists(Scratch()));
  EXPECT_TRUE(KeilFolderHoldsOnlyToolsIni());
}

TEST_F(EditToolsIniTest, ToolsIniThatIsAFolderIsLeftAlone) {
  fs::create_directories(ToolsIniOnDisk());
  EditOne(ToolsIni(), std::string(kEntry));
  EXPECT_TRUE(fs::is_directory(ToolsIniOnDisk()));
  EXPECT_FALSE(fs::exists(Scratch()));
}

TEST_F(EditToolsIniTest, ScratchFileThatCannotBeWrittenLeavesToolsIniUnchanged) {
  // As in a read-only working directory.
  WriteBytes(ToolsIniOnDisk(), kBefore);
  // The scratch copy is the first write, so the edit stops before anything is written in Keil's
  // folder, and with a result of its own.
  fake::FailOperation(fake::Op::kWriteWholeFile);
  EXPECT_EQ(EditOne(ToolsIni(), std::string(kEntry)), EditResult::kScratchFailed);
  EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), kBefore);
  EXPECT_TRUE(KeilFolderHoldsOnlyToolsIni());
}

// Every file step failing in turn: TOOLS.INI is the old or the new text,
// whole, and nothing is left beside it.
TEST_F(EditToolsIniTest, EachFileStepFailingKeepsToolsIniWhole) {
  WriteBytes(ToolsIniOnDisk(), kBefore);
  // A run without failures, to learn how many calls an edit makes and in which order.
  EditOne(ToolsIni(), std::string(kEntry));
  const long calls = fake::CallCount();
  ASSERT_GE(calls, 4);
  // From the first move on, the scratch copy stands in its place.
  const std::vector<fake::Op> steps = fake::CallLog();
  // Adding 1 turns the index into a call number as FailCall() counts them. With the first move at
  // index 2 this gives 3, so the scratch check below starts at n = 4; a failure of call 3 itself
  // leaves no scratch copy in place.
  const long scratchInPlace = std::find(steps.begin(), steps.end(), fake::Op::kReplaceFileWith) - steps.begin() + 1;

  for (long n = 1; n <= calls; ++n) {
    WriteBytes(ToolsIniOnDisk(), kBefore);
    // A copy kept by an earlier round would otherwise satisfy the scratch check of this one.
    fs::remove(Scratch());
    fake::Reset();
    fake::FailCall(n);
    EditOne(ToolsIni(), std::string(kEntry));
    // A failed call is logged as well, so call n is at index n - 1; at() throws if the edit ended
    // before reaching it.
    const fake::Op failed = fake::CallLog().at(static_cast<std::size_t>(n - 1));
    SCOPED_TRACE(fake::OpName(failed));
    const std::string now = ReadBytes(ToolsIniOnDisk());
    EXPECT_TRUE(now == kBefore || now == kAfter) << now;
    EXPECT_TRUE(KeilFolderHoldsOnlyToolsIni());
    if (now == kBefore && n > scratchInPlace) {
      // The replacement failed: its scratch copy stays with the edited text.
      EXPECT_EQ(ReadBytes(Scratch()), kAfter);
    }
  }
}

TEST_F(EditToolsIniTest, FailedReplacementKeepsTheScratchCopy) {
  WriteBytes(ToolsIniOnDisk(), kBefore);
  fake::FailOperation(fake::Op::kReplaceFileWith, 2);  // the first move puts the scratch copy in place
  EXPECT_EQ(EditOne(ToolsIni(), std::string(kEntry)), EditResult::kFailed);
  EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), kBefore);
  EXPECT_EQ(ReadBytes(Scratch()), kAfter);
  EXPECT_TRUE(KeilFolderHoldsOnlyToolsIni());
}

TEST_F(EditToolsIniTest, StaleScratchFileIsOverwritten) {
  WriteBytes(ToolsIniOnDisk(), kBefore);
  // At 59 bytes this is one longer than kAfter's 58, so a write that did not truncate would leave
  // a byte behind. Shortening it loses that check.
  WriteBytes(Scratch(), "stale text that is longer than the new one, by far, really\n");
  // A successful edit removes the scratch file; failing the second move keeps it for the
  // comparison.
  fake::FailOperation(fake::Op::kReplaceFileWith, 2);
  EditOne(ToolsIni(), std::string(kEntry));
  EXPECT_EQ(ReadBytes(Scratch()), kAfter);
}

// A section is one edit: its file result is its lines applied one by one,
// for one read, one scratch write and one replacement; no file operation at
// all when no line is an entry.
TEST_F(EditToolsIniTest, ASectionIsOneEdit) {
  const std::string before =
      "[C51]\r\n#VELMAR_Zantor begin\r\nTDRV7=OLD #OLD\r\n#VELMAR_Zantor end\r\nTDRV0=A\r\nTDRV5=U #USB\r\n";
  struct Case {
    const char* name;
    bool removeMode;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"adds", false, {"TDRV9=Z #Z51", "TDRV8=ZH #Z51H"}},
      {"a line replaces an earlier line's own entry", false, {"TDRV9=Z #Z51", "TDRV9=Z2 #Z51"}},
      {"entries and non-entries mixed", false, {"", "no tag", "#comment", "TDRV9=Z #Z51", "[LINK_BEGIN]"}},
      {"removes", true, {"TDRV5=U #USB", "TDRV9=Z #Z51"}},
      {"all non-entries", false, {"", "no tag", "#comment"}},
      {"empty section", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(ToolsIniOnDisk(), before);
    std::string expected = before;
    bool anyEntry = false;
    for (const std::string& line : c.lines) {
      // A line that is no entry gives no value and leaves the expected text as it was.
      if (const auto edited = EditToolsIniText(expected, line, c.removeMode)) {
        expected = *edited;
        anyEntry = true;
      }
    }
    fake::Reset();
    const EditResult result = EditToolsIni(c.removeMode, ToolsIni(), c.lines);
    EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), expected);
    EXPECT_FALSE(fs::exists(Scratch()));
    EXPECT_TRUE(KeilFolderHoldsOnlyToolsIni());
    const std::vector<fake::Op> log = fake::CallLog();
    const auto count = [&](fake::Op op) { return std::count(log.begin(), log.end(), op); };
    if (anyEntry) {
      EXPECT_EQ(result, EditResult::kUpdated);
      // The counts do not grow with the section: "adds" has two entries and still makes two reads,
      // not four.
      EXPECT_EQ(count(fake::Op::kReadWholeFile), 2) << "the read and the look right before the move";
      EXPECT_EQ(count(fake::Op::kWriteWholeFile), 2) << "the scratch copy and the replacement";
      EXPECT_EQ(count(fake::Op::kReplaceFileWith), 2) << "each created new, then moved into place";
    } else {
      EXPECT_EQ(result, EditResult::kNothingToDo);
      EXPECT_TRUE(log.empty());
    }
  }
}

TEST_F(EditToolsIniTest, FailedReplacementOfASectionKeepsItsWholeResultInTheScratchFile) {
  WriteBytes(ToolsIniOnDisk(), kBefore);
  const std::vector<std::string> lines = {std::string(kEntry), "TDRV9=BIN\\B.DLL #B51"};
  // Both lines are entries, so the result holds a value and can be dereferenced.
  const std::string whole = *EditToolsIniTextLines(kBefore, lines, false);
  fake::FailOperation(fake::Op::kReplaceFileWith, 2);
  EXPECT_EQ(EditToolsIni(false, ToolsIni(), lines), EditResult::kFailed);
  EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), kBefore);
  EXPECT_EQ(ReadBytes(Scratch()), whole);
  EXPECT_TRUE(KeilFolderHoldsOnlyToolsIni());
}

}  // namespace
}  // namespace toolsini
