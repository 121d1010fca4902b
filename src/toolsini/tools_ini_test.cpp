#include "toolsini/tools_ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform_fake.h"
#include "test_support/temp_dir.h"

namespace toolsini {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;

constexpr std::string_view kEntry = "TDRV8=BIN\\SAMPLE51.DLL #SAMPLE51";
constexpr std::string_view kBefore = "[C51]\nTDRV0=BIN\\A.DLL\n";
constexpr std::string_view kAfter = "[C51]\r\nTDRV8=BIN\\SAMPLE51.DLL #SAMPLE51\r\nTDRV0=BIN\\A.DLL\r\n";

class EditToolsIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    fs::create_directories(dir.Path() / "Keil");
  }

  // Keil's folder as the Windows side would name it.
  std::string ToolsIni() const { return dir / "Keil" + "\\TOOLS.INI"; }
  fs::path ToolsIniOnDisk() const { return dir.Path() / "Keil" / "TOOLS.INI"; }
  fs::path Scratch() const { return dir.Path() / "_temp_file.ini"; }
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
  EditToolsIni(false, ToolsIni(), std::string(kEntry));
  EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), kAfter);
  EXPECT_FALSE(fs::exists(Scratch()));
  EXPECT_TRUE(KeilFolderHoldsOnlyToolsIni());

  EditToolsIni(false, ToolsIni(), std::string(kEntry));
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
    fake::Reset();
    EditToolsIni(false, c.path, c.line);
    EXPECT_EQ(fake::CallCount(), 0);
    EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), kBefore);
    EXPECT_FALSE(fs::exists(Scratch()));
  }
}

TEST_F(EditToolsIniTest, MissingToolsIniWithItsFolderBecomesEmpty) {
  EditToolsIni(false, ToolsIni(), std::string(kEntry));
  ASSERT_TRUE(fs::exists(ToolsIniOnDisk()));
  EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), "");
  EXPECT_FALSE(fs::exists(Scratch()));
}

TEST_F(EditToolsIniTest, MissingFolderCreatesNothingAndKeepsTheEmptyScratch) {
  const std::string path = dir / "NoSuchKeil" + "\\TOOLS.INI";
  EditToolsIni(false, path, std::string(kEntry));
  EXPECT_FALSE(fs::exists(dir.Path() / "NoSuchKeil"));
  ASSERT_TRUE(fs::exists(Scratch()));
  EXPECT_EQ(ReadBytes(Scratch()), "");
}

TEST_F(EditToolsIniTest, UnreadableToolsIniIsLeftAlone) {
  WriteBytes(ToolsIniOnDisk(), kBefore);
  fake::FailOperation(fake::Op::kReadWholeFile);
  EditToolsIni(false, ToolsIni(), std::string(kEntry));
  EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), kBefore);
  EXPECT_FALSE(fs::exists(Scratch()));
  EXPECT_TRUE(KeilFolderHoldsOnlyToolsIni());
}

TEST_F(EditToolsIniTest, ToolsIniThatIsAFolderIsLeftAlone) {
  fs::create_directories(ToolsIniOnDisk());
  EditToolsIni(false, ToolsIni(), std::string(kEntry));
  EXPECT_TRUE(fs::is_directory(ToolsIniOnDisk()));
  EXPECT_FALSE(fs::exists(Scratch()));
}

TEST_F(EditToolsIniTest, ScratchFileThatCannotBeWrittenLeavesToolsIniUnchanged) {
  // As in a read-only working directory.
  WriteBytes(ToolsIniOnDisk(), kBefore);
  fake::FailOperation(fake::Op::kWriteWholeFile);
  EditToolsIni(false, ToolsIni(), std::string(kEntry));
  EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), kBefore);
  EXPECT_TRUE(KeilFolderHoldsOnlyToolsIni());
}

// Every file step failing in turn: TOOLS.INI is the old or the new text,
// whole, and nothing is left beside it.
TEST_F(EditToolsIniTest, EachFileStepFailingKeepsToolsIniWhole) {
  WriteBytes(ToolsIniOnDisk(), kBefore);
  EditToolsIni(false, ToolsIni(), std::string(kEntry));
  const long calls = fake::CallCount();
  ASSERT_GE(calls, 4);

  for (long n = 1; n <= calls; ++n) {
    WriteBytes(ToolsIniOnDisk(), kBefore);
    fs::remove(Scratch());
    fake::Reset();
    fake::FailCall(n);
    EditToolsIni(false, ToolsIni(), std::string(kEntry));
    const fake::Op failed = fake::CallLog().at(static_cast<std::size_t>(n - 1));
    SCOPED_TRACE(fake::OpName(failed));
    const std::string now = ReadBytes(ToolsIniOnDisk());
    EXPECT_TRUE(now == kBefore || now == kAfter) << now;
    EXPECT_TRUE(KeilFolderHoldsOnlyToolsIni());
    if (now == kBefore && failed != fake::Op::kReadWholeFile && failed != fake::Op::kWriteWholeFile) {
      // The replacement failed: its scratch copy stays with the edited text.
      EXPECT_EQ(ReadBytes(Scratch()), kAfter);
    }
  }
}

TEST_F(EditToolsIniTest, FailedReplacementKeepsTheScratchCopy) {
  WriteBytes(ToolsIniOnDisk(), kBefore);
  fake::FailOperation(fake::Op::kReplaceFileWith);
  EditToolsIni(false, ToolsIni(), std::string(kEntry));
  EXPECT_EQ(ReadBytes(ToolsIniOnDisk()), kBefore);
  EXPECT_EQ(ReadBytes(Scratch()), kAfter);
  EXPECT_TRUE(KeilFolderHoldsOnlyToolsIni());
}

TEST_F(EditToolsIniTest, StaleScratchFileIsOverwritten) {
  WriteBytes(ToolsIniOnDisk(), kBefore);
  WriteBytes(Scratch(), "stale text that is longer than the new one, by far, really\n");
  fake::FailOperation(fake::Op::kReplaceFileWith);
  EditToolsIni(false, ToolsIni(), std::string(kEntry));
  EXPECT_EQ(ReadBytes(Scratch()), kAfter);
}

}  // namespace
}  // namespace toolsini
