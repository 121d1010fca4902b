// The substitute layer must behave like the 8-bit registry API, or the scan
// tests prove nothing.
#include "platform/platform_fake.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "test_support/temp_dir.h"

namespace {

const std::string kCmd = "C:\\windows\\system32\\cmd.exe";

TEST(FakeRegistry, NamesIgnoreCaseAndEnumerateSorted) {
  fake::Reset();
  // The keys go in unsorted and in mixed case, so the order expected below can't come from
  // insertion. A plain byte sort would give Alpha, GAMMA, beta, since capitals come before small
  // letters.
  fake::AddKey("Root\\beta");
  fake::AddKey("Root\\Alpha");
  fake::AddKey("Root\\GAMMA");
  platform::RegKey root = nullptr;
  ASSERT_EQ(platform::OpenKey(platform::RegistryTree::kMachine, "root", &root), 0);
  std::vector<std::string> names;
  char name[platform::kRegTextSize];
  // Any nonzero result ends the loop, an error as well as the end of the list; the comparison
  // below would catch a list cut short.
  for (unsigned long i = 0; platform::EnumSubKey(root, i, name, sizeof name) == 0; ++i) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "GAMMA"}));

  platform::RegKey sub = nullptr;
  EXPECT_EQ(platform::OpenSubKey(root, "ALPHA", &sub), 0);
  platform::CloseKey(sub);
  platform::CloseKey(root);
  // Keys opened by path and as subkeys share one count, so both closes are needed to bring it back
  // to 0.
  EXPECT_EQ(fake::OpenKeyCount(), 0);
}

TEST(FakeRegistry, ValueSizeRules) {
  fake::Reset();
  fake::SetString("K", "Empty", "");
  fake::SetValue("K", "NoData", "");
  // The stored NUL counts: 259 characters take 260 bytes and just fill the buffer, while 260
  // characters need 261 and fail.
  fake::SetString("K", "Fits", std::string(259, 'a'));
  fake::SetString("K", "TooBig", std::string(260, 'a'));
  platform::RegKey key = nullptr;
  ASSERT_EQ(platform::OpenKey(platform::RegistryTree::kMachine, "K", &key), 0);
  struct Case {
    const char* value;
    bool ok;
    unsigned long size;
  };
  // A value that is too big still reports the size it needs, 261; a missing one leaves the
  // caller's 260 untouched.
  for (const Case& c : {Case{"Empty", true, 1}, Case{"NoData", true, 0}, Case{"Fits", true, 260},
                        Case{"TooBig", false, 261}, Case{"Missing", false, 260}}) {
    SCOPED_TRACE(c.value);
    unsigned char data[platform::kRegTextSize];
    // The size is both input and output, so it must be set to the buffer's capacity again for each
    // case.
    unsigned long size = sizeof data;
    EXPECT_EQ(platform::QueryValue(key, c.value, data, &size) == 0, c.ok);
    EXPECT_EQ(size, c.size);
  }
  platform::CloseKey(key);
}

TEST(FakeFaults, NthCallAndOperationFail) {
  fake::Reset();
  fake::FailCall(2);
  EXPECT_EQ(platform::GetOutputCodePage(), 936u);
  EXPECT_EQ(platform::GetOutputCodePage(), 0u);
  EXPECT_EQ(platform::GetOutputCodePage(), 936u);
  fake::FailOperation(fake::Op::kRunCommand, 2);
  EXPECT_EQ(platform::RunCommand(kCmd, "cmd /d /c a", "a"), 0);
  EXPECT_EQ(platform::RunCommand(kCmd, "cmd /d /c b", "b"), -1);
  EXPECT_EQ(fake::Commands(), std::vector<std::string>{"a"});
}

// A folder lists its files only, sorted without regard to case, as an NTFS
// folder lists them on Windows.
TEST(FakeFiles, ListFilesGivesFilesOnlySorted) {
  testing_support::TempWorkDir dir;
  fake::Reset();
  testing_support::WriteBytes(dir.Path() / "DLL" / "b.dll", "");
  testing_support::WriteBytes(dir.Path() / "DLL" / "A.CHM", "");
  testing_support::WriteBytes(dir.Path() / "DLL" / "sub" / "c.dll", "");
  std::vector<std::string> names;
  ASSERT_TRUE(platform::ListFiles(".\\DLL", &names));
  EXPECT_EQ(names, (std::vector<std::string>{"A.CHM", "b.dll"}));
  // The names still hold two entries from the call above, so this also shows that a failed listing
  // empties them.
  EXPECT_FALSE(platform::ListFiles(".\\None", &names));
  EXPECT_TRUE(names.empty());
}

TEST(FakeConsole, TaggedTranscriptNamesEachTextsCodePage) {
  fake::Reset();
  fake::EchoOutput(false);
  platform::WriteText("a", platform::kCodePageGbk);
  platform::WriteText("b", platform::kCodePageGbk);
  std::ignore = platform::SetOutputCodePage(65001);
  platform::WriteText("c", platform::kCodePageUtf8);
  fake::SetCommandResult("copy", 1);
  EXPECT_EQ(platform::RunCommand(kCmd, "cmd /d /c copy x y", "copy x y"), 1);
  EXPECT_EQ(platform::RunCommand(kCmd, "cmd /d /c pause", "pause"), 0);
  EXPECT_EQ(fake::Transcript(), "ab{cp 65001}c{run copy x y}{run pause}");
  EXPECT_EQ(fake::TaggedTranscript(), "<936>ab{cp 65001}<65001>c{run copy x y}{run pause}");
}

}  // namespace
