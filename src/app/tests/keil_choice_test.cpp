// Which Keil a link section serves when the uninstall list has none with
// C51\BIN: Keil's own key, a per-user entry, a usual folder, in this order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/run/run_state.h"
#include "app/script_runner.h"
#include "app/run/sections.h"
#include "discovery/keil_search.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform_fake.h"
#include "test_support/english_check.h"
#include "test_support/message_bytes.h"
#include "test_support/temp_dir.h"

namespace app {
namespace {

using testing_support::EnglishCheck;

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;
using namespace testing_support::bytes;  // NOLINT(google-build-using-namespace): the messages

const std::string kHint = kKeilHint;
const std::string kUninstall = discovery::kUninstallRoot;
const std::string kKeilKey64 = discovery::kKeilC51Key;
// The 32-bit view is seeded under its Wow6432Node path. The log names the same key without that
// part and adds "(32-bit view)", which CheckAndTheLogNameTheSource relies on.
const std::string kKeilKey32 = "SOFTWARE\\Wow6432Node\\Keil\\Products\\C51";
// The two keys above carry no hive and so stand for HKEY_LOCAL_MACHINE. Only the per-user key
// needs its hive written in front.
const std::string kKeilKeyUser = std::string("HKEY_CURRENT_USER\\") + discovery::kKeilC51Key;

// A Keil folder below the working directory (a drive "C:" is its folder
// "C:"), with TOOLS.INI and, unless told otherwise, C51\BIN.
void MakeKeil(const std::string& root, bool withBin = true) {
  // Where a backslash is an ordinary character in a file name, C:\K32 would become one oddly named
  // folder. With slashes it is K32 inside the folder "C:", which the usual-folder search can walk
  // into.
  std::string native = root;
  std::replace(native.begin(), native.end(), '\\', '/');
  WriteBytes(fs::path(native) / "TOOLS.INI", "[C51]\r\n");
  // HLP stands in for BIN so that C51 itself still exists. A case that passes false therefore
  // tests the missing BIN and not a missing C51.
  fs::create_directories(fs::path(native) / "C51" / (withBin ? "BIN" : "HLP"));
}

// An uninstall entry whose own location value is `location`, under HKLM or
// (with the prefix) HKCU.
void AddEntry(const std::string& tree, const std::string& name, const std::string& location) {
  // The key is named after the display name on purpose: the scan of the list looks for a product
  // key of that name, and an entry keyed otherwise would not be reported as a record.
  fake::SetString(tree + kUninstall + "\\" + name, "DisplayName", name);
  fake::SetString(tree + kUninstall + "\\" + name, "InstallLocation", location);
}

// Pairs the fake registry and drives with a temporary working directory, in which the relative
// "C:" and "D:" folders are made. SetUp renews only the fake. A test that walks a table of cases
// has to call it again for each case and also empty the directory itself.
class KeilChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    // Both machine-wide roots exist but are empty, so a case starts from a list without records
    // and not from roots that are absent.
    fake::AddKey(discovery::kUninstallRoot);
    fake::AddKey(discovery::kUninstallRoot32);
  }
  TempWorkDir dir;
};

TEST_F(KeilChoiceTest, SourcesInTheirOrder) {
  struct Case {
    const char* name;
    // Kept as a function because the whole table is built before the first case runs. Folders and
    // keys made at that point would be wiped by the reset at the head of each case.
    std::function<void()> arrange;
    std::string report;                // what is said before the copy
    std::optional<std::string> root;  // nullopt: no Keil, the walk ends
    // One letter for each fixed drive, so "CD" makes C: and D: fixed. It comes last so that rows
    // content with C alone can leave it out.
    std::string fixedDrives = "C";
  };
  const std::string used = kInstallLocation;
  const Case cases[] = {
      {"Keil's key, 32-bit view, trailing backslash",
       [] { MakeKeil("C:\\K32"); fake::SetString(kKeilKey32, "Path", "C:\\K32\\C51\\"); },
       used + "C:\\K32\n", "C:\\K32"},
      {"Keil's key, 64-bit view, no trailing backslash",
       [] { MakeKeil("C:\\K64"); fake::SetString(kKeilKey64, "Path", "C:\\K64\\C51"); },
       used + "C:\\K64\n", "C:\\K64"},
      {"Keil's key of the current user",
       [] { MakeKeil("C:\\KU"); fake::SetString(kKeilKeyUser, "Path", "C:\\KU\\C51\\\\"); },
       used + "C:\\KU\n", "C:\\KU"},
      {"the 32-bit view before the 64-bit view before the user",
       [] {
         // All three folders are complete, so nothing but the order of the keys can decide, and
         // C:\K32 must win.
         for (const char* root : {"C:\\K32", "C:\\K64", "C:\\KU"}) MakeKeil(root);
         fake::SetString(kKeilKey32, "Path", "C:\\K32\\C51\\");
         fake::SetString(kKeilKey64, "Path", "C:\\K64\\C51\\");
         fake::SetString(kKeilKeyUser, "Path", "C:\\KU\\C51\\");
       },
       used + "C:\\K32\n", "C:\\K32"},
      {"a key whose folder has no BIN is passed over",
       [] {
         // The folder named by the key has C51\HLP only, while C:\Keil_v5 is whole. Ending at
         // C:\Keil_v5 shows that an unusable key lets the search go on to the later sources
         // instead of stopping it.
         MakeKeil("C:\\K32", false);
         MakeKeil("C:\\Keil_v5");
         fake::SetString(kKeilKey32, "Path", "C:\\K32\\C51\\");
       },
       used + "C:\\Keil_v5\n", "C:\\Keil_v5"},
      {"a key with no folder above C51 is passed over",
       [] { MakeKeil("C51"); fake::SetString(kKeilKey32, "Path", "C51"); }, kNoKeil + kHint, std::nullopt},
      {"a per-user uninstall entry",
       [] { MakeKeil("C:\\Mine"); AddEntry("HKEY_CURRENT_USER\\", "Keil uVision5", "C:\\Mine"); },
       used + "C:\\Mine\n", "C:\\Mine"},
      {"Keil's key before a per-user entry before a usual folder",
       [] {
         for (const char* root : {"C:\\K64", "C:\\Mine", "C:\\Keil_v5"}) MakeKeil(root);
         fake::SetString(kKeilKey64, "Path", "C:\\K64\\C51\\");
         AddEntry("HKEY_CURRENT_USER\\", "Keil uVision5", "C:\\Mine");
       },
       used + "C:\\K64\n", "C:\\K64"},
      {"a per-user entry before a usual folder",
       [] {
         MakeKeil("C:\\Mine");
         MakeKeil("C:\\Keil_v5");
         AddEntry("HKEY_CURRENT_USER\\", "Keil uVision5", "C:\\Mine");
       },
       used + "C:\\Mine\n", "C:\\Mine"},
      {"usual folders: Keil_v5 before Keil, C before D",
       [] { MakeKeil("C:\\Keil"); MakeKeil("D:\\Keil_v5"); MakeKeil("D:\\Keil"); }, used + "C:\\Keil\n", "C:\\Keil",
       "CD"},
      {"a usual folder on the second fixed drive",
       [] { MakeKeil("D:\\Keil"); }, used + "D:\\Keil\n", "D:\\Keil", "CD"},
      {"a usual folder without C51\\BIN is passed over", [] { MakeKeil("C:\\Keil_v5", false); }, kNoKeil + kHint,
       std::nullopt},
      {"a usual folder without TOOLS.INI is passed over",
       [] { fs::create_directories("C:/Keil_v5/C51/BIN"); }, kNoKeil + kHint, std::nullopt},
      {"a usual folder that is a link is passed over",
       [] {
         // The target is a complete Keil, so being a link is the only thing that can rule
         // C:\Keil_v5 out.
         MakeKeil("elsewhere");
         // Creating a link does not create its parent folder, so "C:" must be there first.
         fs::create_directories("C:");
         // The target is made absolute because a relative one would be resolved from the link's
         // own folder, "C:", where there is no "elsewhere". The link would then dangle and the
         // case would pass for the wrong reason.
         fs::create_directory_symlink(fs::absolute("elsewhere"), "C:/Keil_v5");
       },
       kNoKeil + kHint, std::nullopt},
      {"a drive that is not fixed is never looked at", [] { MakeKeil("E:\\Keil_v5"); }, kNoKeil + kHint,
       std::nullopt, "CD"},
      {"nothing anywhere: the hint", [] {}, kNoKeil + kHint, std::nullopt},
      {"a list record with C51\\BIN wins, said as today",
       [] {
         MakeKeil("C:\\Keil_v5");
         MakeKeil("C:\\K32");
         fake::SetString(kKeilKey32, "Path", "C:\\K32\\C51\\");
         AddEntry("", "Keil uVision5", "C:\\Keil_v5");
       },
       kRecords + kName + "Keil uVision5\n" + kLocation + "C:\\Keil_v5\n", "C:\\Keil_v5"},
      {"list records without C51\\BIN and nothing further: the last record, as today",
       [] {
         // The only record lacks C51\BIN and no other source has a folder. The record is still
         // taken and the section goes on, unlike the cases with no record at all, which end with
         // the hint.
         MakeKeil("C:\\Old", false);
         AddEntry("", "Keil uVision5", "C:\\Old");
       },
       kRecords + kName + "Keil uVision5\n" + kLocation + "C:\\Old\n", "C:\\Old"},
      {"list records without C51\\BIN, then a root found further, said after them",
       [] {
         MakeKeil("C:\\Old", false);
         MakeKeil("C:\\Keil_v5");
         AddEntry("", "Keil uVision5", "C:\\Old");
       },
       kRecords + kName + "Keil uVision5\n" + kLocation + "C:\\Old\n" + used + "C:\\Keil_v5\n", "C:\\Keil_v5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework calls SetUp once for the whole test, not once for each row. Without this call,
    // keys and transcript text of one case would leak into the next.
    SetUp();
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
    fake::SetFixedDrives(c.fixedDrives);
    c.arrange();
    const ScriptLines script;
    RunState state(Mode::kCheck, script);
    // No lines are passed as the section body, so the result depends on the choice of folder
    // alone: true where one was chosen, false where the walk ends.
    EXPECT_EQ(RunLinkSection({}, state), c.root.has_value());
    const std::string transcript = fake::Transcript();
    // Only the start is compared, because a run that found a Keil goes on to report the copy.
    // Without a Keil nothing may follow, so the branch below compares the whole transcript.
    EXPECT_EQ(transcript.substr(0, c.report.size()), c.report) << transcript;
    if (c.root) {
      EXPECT_EQ(state.keilRoot, *c.root);
    } else {
      EXPECT_EQ(transcript, c.report);
      EXPECT_TRUE(state.noKeil);
    }
  }
}

// An install chooses a folder that can take the driver: C51\BIN there and a
// place in TOOLS.INI for every line of the link section. /check says why
// where more than one could, or where it passed a later record over.
TEST_F(KeilChoiceTest, AnInstallChoosesAFolderThatCanTakeTheDriver) {
  const std::string entry = "TDRV9=BIN\\Z.DLL #Z51";
  const std::string real = "[C51]\r\nTDRV0=BIN\\A.DLL\r\n";
  // This one has a TDRV line but no [C51] section, so a link entry finds no place in it even when
  // the folder has C51\BIN.
  const std::string mdk = "[ARM]\r\nTDRV0=BIN\\ULP2CM3.DLL\r\n";
  // A folder: its TOOLS.INI (empty: none) and whether it holds C51\BIN.
  struct Folder {
    std::string root;
    std::string toolsIni;
    bool bin = true;
  };
  struct Case {
    const char* name;
    std::vector<Folder> listed;  // in the uninstall list's order
    std::string chosen;
    // Compared as a prefix together with the report. An empty text, as in the /uninstall case,
    // therefore checks nothing beyond the records, and the chosen folder carries that case.
    std::string said;  // /check's lines after the report, before the copy
    bool uninstall = false;
    std::string keilKey;  // where Keil's own key says C51 is
  };
  const std::string location = "Keil installation: ";
  const Case cases[] = {
      {"a real C51 listed before an MDK without [C51]",
       {{"C:\\Keil_C51", real}, {"C:\\Keil_v5", mdk}},
       "C:\\Keil_C51",
       "passed over C:\\Keil_v5: an entry of the link section finds no place in its TOOLS.INI (no [C51] section or "
       "TDRV line)\n" + location + "C:\\Keil_C51\n"},
      {"two that can: the last, said",
       {{"C:\\A", real}, {"C:\\B", real}},
       "C:\\B",
       "chose C:\\B: the last listed of the 2 Keil folders that can take the driver (/keil= names another)\n"},
      {"a later one without C51\\BIN",
       {{"C:\\A", real}, {"C:\\Old", real, false}},
       "C:\\A",
       "passed over C:\\Old: no C51\\BIN folder\n" + location + "C:\\A\n"},
      {"a later one without TOOLS.INI",
       {{"C:\\A", real}, {"C:\\Gone", ""}},
       "C:\\A",
       "passed over C:\\Gone: no TOOLS.INI\n" + location + "C:\\A\n"},
      {"none can: the last with C51\\BIN, as before",
       {{"C:\\Old", real, false}, {"C:\\Keil_v5", mdk}, {"C:\\Older", mdk, false}},
       "C:\\Keil_v5",
       location + "C:\\Keil_v5\n"},
      {"none listed can, Keil's key names one that can",
       {{"C:\\Keil_v5", mdk}},
       "C:\\Keil_C51",
       location + "C:\\Keil_C51\nKeil found through Keil's own key",
       false,
       "C:\\Keil_C51\\C51\\"},
      {"/uninstall chooses as before", {{"C:\\A", real}, {"C:\\Keil_v5", mdk}}, "C:\\Keil_v5", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const fs::directory_entry& existing : fs::directory_iterator(dir.Path())) fs::remove_all(existing.path());
    // With no fixed drive the usual folders drop out. Otherwise C:\Keil_v5, which several cases
    // list, could also be found that way.
    fake::SetFixedDrives("");
    std::string report = "Keil installation records:\n";
    int n = 0;
    for (const Folder& folder : c.listed) {
      std::string native = folder.root;
      std::replace(native.begin(), native.end(), '\\', '/');
      if (!folder.toolsIni.empty()) WriteBytes(fs::path(native) / "TOOLS.INI", folder.toolsIni);
      fs::create_directories(fs::path(native) / "C51" / (folder.bin ? "BIN" : "HLP"));
      // The numbers rise in the order of the table, so "Keil 1" comes before "Keil 2" whether the
      // entries are read in order of creation or of name. The cases about the last listed folder
      // depend on that.
      const std::string name = "Keil " + std::to_string(++n);
      AddEntry("", name, folder.root);
      report += "    name: " + name + "\n    folder: " + folder.root + "\n";
    }
    // This folder is whole but is not added to the uninstall list, so it can be reached only
    // through Keil's own key.
    if (!c.keilKey.empty()) {
      WriteBytes(fs::path("C:/Keil_C51/TOOLS.INI"), real);
      fs::create_directories("C:/Keil_C51/C51/BIN");
      fake::SetString(kKeilKey32, "Path", c.keilKey);
    }
    RunOptions options = testing_support::EnglishCheck();
    options.uninstall = c.uninstall;
    const ScriptLines script = {"[LINK_BEGIN]", entry, "[LINK_END]"};
    RunState state(options, script);
    // The section takes its body without the tags: of the three script lines, subspan(1, 1) passes
    // just the one at index 1, the TDRV9 entry.
    EXPECT_TRUE(RunLinkSection(ScriptBody(script).subspan(1, 1), state));
    EXPECT_EQ(state.keilRoot, c.chosen);
    const std::string transcript = fake::Transcript();
    EXPECT_EQ(transcript.substr(0, report.size() + c.said.size()), report + c.said) << transcript;
  }
}

TEST_F(KeilChoiceTest, NamedFolderWinsOverEverySource) {
  MakeKeil("C:\\Keil_v5");
  MakeKeil("C:\\K32");
  MakeKeil("Named");
  fake::SetFixedDrives("C");
  fake::SetString(kKeilKey32, "Path", "C:\\K32\\C51\\");
  RunOptions options(Mode::kCheck);
  // The key and the usual folder both lead to a whole Keil, so either would be chosen if the named
  // folder did not come first. The name is kept as given, relative, and is not turned into a full
  // path.
  options.keilRoot = "Named";
  const ScriptLines script;
  RunState state(options, script);
  ASSERT_TRUE(RunLinkSection({}, state));
  EXPECT_EQ(state.keilRoot, "Named");
  EXPECT_TRUE(fake::Transcript().starts_with(kInstallLocation + "Named\n"));
}

TEST_F(KeilChoiceTest, WhereTheListServesNothingMoreIsRead) {
  MakeKeil("C:\\Keil_v5");
  fake::SetFixedDrives("C");
  AddEntry("", "Keil uVision5", "C:\\Keil_v5");
  const ScriptLines script;
  RunState state(Mode::kCheck, script);
  ASSERT_TRUE(RunLinkSection({}, state));
  // The call log proves what the chosen root cannot: that the later sources were not even
  // consulted. Asking for the drive letters would mean the usual folders were being searched, and
  // a look at Keil's own key would add to the opened keys.
  const std::vector<fake::Op> calls = fake::CallLog();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), fake::Op::kFixedDriveLetters), 0);
  // The two uninstall roots and the entry's product key.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), fake::Op::kOpenKey), 3);
}

TEST_F(KeilChoiceTest, CheckAndTheLogNameTheSource) {
  MakeKeil("C:\\Keil_v5");
  fake::SetFixedDrives("C");
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[LINK_BEGIN]\n[LINK_END]\n");
  WriteBytes(dir.Path() / "DLL" / "Z.DLL", "z");
  EXPECT_EQ(RunScript(EnglishCheck()), 0);
  EXPECT_NE(fake::Transcript().find("Keil installation: C:\\Keil_v5\nKeil found through a usual folder, C:\\Keil_v5\n"),
            std::string::npos)
      << fake::Transcript();

  // Only the fake is reset. The Keil folder, the script and the DLL from the first half stay on
  // disk and are used again. C:\Keil_v5 can now be reached both through the key and as a usual
  // folder, and the log must name the key because it comes first.
  SetUp();
  fake::SetFixedDrives("C");
  fake::SetString(kKeilKey32, "Path", "C:\\Keil_v5\\C51\\");
  RunOptions options = ParseArguments(std::vector<std::string_view>{"/S", "/log=run.log"});
  EXPECT_EQ(RunScript(options), 0);
  const std::string log = ReadBytes(dir.Path() / "run.log");
  EXPECT_NE(log.find("Keil found through Keil's own key "
                     "HKEY_LOCAL_MACHINE\\SOFTWARE\\Keil\\Products\\C51 (32-bit view)\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(fake::Transcript().find("found through"), std::string::npos) << "the console does not show it";
}

TEST_F(KeilChoiceTest, UserEntriesLeaveTheMachineListsAlone) {
  AddEntry("", "Keil A", "C:\\A");
  AddEntry("HKEY_CURRENT_USER\\", "Keil B", "C:\\B");
  // Fills the shared keilInstalls from the machine's lists. The scan of the user's entries returns
  // a list of its own, so the shared one must still hold only C:\A afterwards, and no key may be
  // left open.
  discovery::ScanInstalledTools();
  const discovery::InstallList user = discovery::ScanUserKeilEntries();
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0].Location(), "C:\\B");
  ASSERT_EQ(discovery::keilInstalls.size(), 1u);
  EXPECT_EQ(discovery::keilInstalls[0].Location(), "C:\\A");
  EXPECT_EQ(fake::OpenKeyCount(), 0);

  // After the reset not even the user's uninstall root exists. The scan has to return an empty
  // list and write no message.
  fake::Reset();
  EXPECT_TRUE(discovery::ScanUserKeilEntries().empty());
  EXPECT_EQ(fake::Transcript(), "") << "no uninstall key of the user's own is normal";
}

TEST(RootOfC51Folder, DropsTrailingBackslashesThenTheLastPart) {
  EXPECT_EQ(discovery::RootOfC51Folder("C:\\Keil_v5\\C51\\"), "C:\\Keil_v5");
  EXPECT_EQ(discovery::RootOfC51Folder("C:\\Keil_v5\\C51"), "C:\\Keil_v5");
  EXPECT_EQ(discovery::RootOfC51Folder("C:\\Keil_v5\\C51\\\\"), "C:\\Keil_v5");
  // With no folder above C51 the result is empty, not the working directory. This is how a key
  // holding just "C51" comes to be passed over in SourcesInTheirOrder.
  EXPECT_EQ(discovery::RootOfC51Folder("C51"), "");
  EXPECT_EQ(discovery::RootOfC51Folder(""), "");
}

}  // namespace
}  // namespace app
