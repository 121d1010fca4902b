// A named kit installed like a program: its uninstall entry, the kept copy
// that Windows runs to take it out again, and what the scan makes of it.
#include "app/words/say.h"
#include "toolsini/tools_ini.h"
#include "app/entry/registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "discovery/install_list.h"
#include "discovery/uninstall_scan.h"
#include "kit/sha256.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "test_support/kit_payload.h"
#include "test_support/message_bytes.h"
#include "test_support/program_image.h"
#include "test_support/temp_dir.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::Files;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;
using namespace testing_support::bytes;  // NOLINT(google-build-using-namespace): the messages

const std::string kEntry = "TDRV8=BIN\\ZA.DLL #ZA51";
const std::string kKitSection = "[KIT_BEGIN]\n Name = Zantor Driver \nPublisher=Zantor GmbH\nVersion=2.1\n[KIT_END]\n";
const std::string kLink = "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n";
const std::string kToolsIni = "[C51]\r\nTDRV0=BIN\\A.DLL\r\n";
const std::string kLinked = "[C51]\r\nTDRV8=BIN\\ZA.DLL #ZA51\r\nTDRV0=BIN\\A.DLL\r\n";
const Files kKit = {{"Z0.CHM", "help"}, {"ZA.DLL", "a2"}};
const KitIdentity kIdentity{"Zantor Driver", "Zantor GmbH", "2.1"};

std::string Str(const std::string& text) { return text + '\0'; }
std::string Dword(std::uint32_t value) { return std::string{static_cast<char>(value), 0, 0, 0}; }

class RegistrationTest : public ::testing::Test {
 public:
  void SetUp() override {
    fake::Reset();
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
    testing_support::RegisterKeil(root, "Keil");
    MakeKeil("Keil");
    for (const auto& [name, bytes] : kKit) WriteBytes(dir.Path() / "DLL" / name, bytes);
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kKitSection + kLink);
    fake::SetString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", "C:\\Program Files");
    fs::create_directories(dir.Path() / "C:" / "Program Files");
    Program(testing_support::ProgramFile());
  }
  void MakeKeil(const std::string& folder) {
    WriteBytes(dir.Path() / folder / "TOOLS.INI", kToolsIni);
    WriteBytes(dir.Path() / folder / "C51" / "BIN" / "MON51.DLL", "keil");
  }
  // The running program: its file, as mapped where it asked to be.
  void Program(const std::string& file) {
    WriteBytes(dir.Path() / "C:" / "Kit" / "LinkSetup.exe", file);
    fake::SetOwnFile(file);
    fake::SetOwnImage(testing_support::MappedImage(file, testing_support::PreferredBase()),
                      testing_support::PreferredBase());
  }
  int Run(const std::vector<std::string_view>& arguments = {"/S"}) { return RunScript(ParseArguments(arguments)); }
  static std::string Key(const KitIdentity& kit = kIdentity) {
    return std::string(discovery::kUninstallRoot) + "\\" + EntryKeyName(kit);
  }
  static std::string KeptWindowsPath(const std::string& version = "2.1") {
    return "C:\\Program Files\\LinkSetup\\" + EntryKeyName(kIdentity) + "\\" + version + "\\LinkSetup.exe";
  }
  fs::path Kept(const std::string& version = "2.1") const {
    return dir.Path() / "C:" / "Program Files" / "LinkSetup" / EntryKeyName(kIdentity) / version / "LinkSetup.exe";
  }
  static std::optional<std::string> Value(const std::string& name) { return fake::ValueOf(Key(), name); }
  // The entry's list of Keil folders as stored: "folder|version" each.
  static std::string Roots(const std::vector<std::string>& listed) {
    std::string bytes;
    for (const std::string& text : listed) bytes += text + '\0';
    return bytes + '\0';
  }
  // The script with another kit section.
  void Script(const std::string& kitSection) { WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kitSection + kLink); }
  Files Bin() const { return testing_support::ReadFiles(dir.Path() / "Keil" / "C51" / "BIN"); }

  TempWorkDir dir;
  const std::string root = dir.Windows("Keil");
};

TEST_F(RegistrationTest, AnInstallWritesTheEntryAndKeepsTheKit) {
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(fake::Transcript().ends_with(kRegistered + "Zantor Driver\n\n\n")) << fake::Transcript();
  const std::string uninstall = "\"" + KeptWindowsPath() + "\" /uninstall";
  const std::vector<std::pair<std::string, std::string>> values = {
      {"DisplayName", Str("Zantor Driver")},
      {"DisplayVersion", Str("2.1")},
      {"Publisher", Str("Zantor GmbH")},
      {"InstallDate", Str("20261214")},
      {"EstimatedSize", Dword(1)},
      {"NoModify", Dword(0)},
      {"NoRepair", Dword(0)},
      {"ModifyPath", Str("\"" + KeptWindowsPath() + "\" /repair")},
      {"UninstallString", Str(uninstall)},
      {"QuietUninstallString", Str(uninstall + " /S")},
      {"LinkSetupKit", Str("Zantor Driver")},
      {"LinkSetupRoots", Roots({root + "|2.1"})},
  };
  for (const auto& [name, bytes] : values) EXPECT_EQ(Value(name), bytes) << name;
  for (const char* never : {"InstallLocation", "LastInstallDir", "Directory"}) EXPECT_FALSE(Value(never)) << never;
  // A folder kit is kept as a one-file kit made of the running program.
  const std::string kept = ReadBytes(Kept());
  EXPECT_TRUE(testing_support::WithoutChecksum(kept).starts_with(testing_support::ProgramFile()));
  EXPECT_EQ(testing_support::KitOf(kept), testing_support::PartsOf(kKitSection + kLink, {{"Z0.CHM", "help"}, {"ZA.DLL", "a2"}}));

  // A reinstall updates the same entry and never renames it.
  fake::SetString(Key(), "DisplayName", "Renamed by hand");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Value("DisplayName"), Str("Renamed by hand"));
  EXPECT_TRUE(fake::Transcript().ends_with(kRegistered + "Renamed by hand\n\n\n"));
}

// One entry per kit, whatever the Keil folders: administrators detect it by
// one key, and Apps & features shows it once.
// Keeping a copy of a big kit says so before it starts, on the console
// only: the log holds what the run did, as for a small kit.
TEST_F(RegistrationTest, KeepingABigKitSaysSoOnTheConsoleOnly) {
  WriteBytes(dir.Path() / "DLL" / "BIG.DLL", std::string(kLongStepBytes, 'b'));
  EXPECT_EQ(Run({"/S", "/lang=en", "/log=run.log"}), 0);
  const std::string said = "Keeping a copy of the kit for repair and removal (101 MB)...\n";  // and its two small files
  EXPECT_NE(fake::Transcript().find(said), std::string::npos) << fake::Transcript();
  EXPECT_EQ(ReadBytes(dir.Path() / "run.log").find("Keeping a copy"), std::string::npos);
  EXPECT_GT(fs::file_size(Kept()), kLongStepBytes);
  SetUp();
  EXPECT_EQ(Run({"/S", "/lang=en"}), 0);
  EXPECT_EQ(fake::Transcript().find("Keeping"), std::string::npos) << "a small kit says nothing of it";
}

// An install that fails after its copy registers nothing and leaves no
// folder of its kept copy behind, though the copy was written beside the
// driver files.
TEST_F(RegistrationTest, AFailedInstallLeavesNoKeptCopy) {
  // The driver files' two moves, the scratch copy's, then every try of the
  // move over TOOLS.INI.
  fake::FailOperation(fake::Op::kReplaceFileWith, 4, toolsini::kMoveTries);
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(fake::HasKey(Key()));
  EXPECT_TRUE(fs::is_empty(dir.Path() / "C:" / "Program Files")) << "no folder of ours";
  EXPECT_EQ(Bin(), (Files{{"MON51.DLL", "keil"}}));
}

TEST_F(RegistrationTest, OneEntryForTwoFolders) {
  ASSERT_EQ(Run(), 0);
  MakeKeil("Other");
  const std::string other = dir.Windows("Other");
  ASSERT_EQ(Run({"/S", "/keil=" + other + "\\"}), 0);
  EXPECT_EQ(Value("DisplayName"), Str("Zantor Driver"));
  EXPECT_EQ(Value("LinkSetupRoots"), Roots({root + "|2.1", other + "|2.1"}));
  ASSERT_EQ(Run({"/S", "/keil=" + root}), 0) << "a reinstall moves its folder to the end, as the latest";
  EXPECT_EQ(Value("LinkSetupRoots"), Roots({other + "|2.1", root + "|2.1"}));
  EXPECT_EQ(EntryKeyName(kIdentity), "LinkSetup_" + kit::Sha256Hex("Zantor GmbH|Zantor Driver").substr(0, 16));

  // Its QuietUninstallString, run from elsewhere: both folders taken out.
  fake::SetProgramPath(KeptWindowsPath());
  EXPECT_EQ(Run({"/uninstall", "/S"}), 0) << fake::Transcript();
  EXPECT_FALSE(fake::HasKey(Key()));
  for (const char* folder : {"Keil", "Other"}) {
    EXPECT_FALSE(fs::exists(dir.Path() / folder / "C51" / "BIN" / "ZA.DLL")) << folder;
    EXPECT_EQ(ReadBytes(dir.Path() / folder / "TOOLS.INI"), kToolsIni) << folder;
  }
}

// Another publisher's kit of the same name is another entry; each
// uninstall takes out only its own.
TEST_F(RegistrationTest, SameNameOtherPublisher) {
  ASSERT_EQ(Run(), 0);
  MakeKeil("Other");
  const KitIdentity rival{"Zantor Driver", "Rival Ltd", "9"};
  Script("[KIT_BEGIN]\nName=Zantor Driver\nPublisher=Rival Ltd\nVersion=9\n[KIT_END]\n");
  ASSERT_EQ(Run({"/S", "/keil=" + dir.Windows("Other")}), 0);
  EXPECT_NE(Key(rival), Key());
  EXPECT_EQ(fake::ValueOf(Key(rival), "LinkSetupRoots"), Roots({dir.Windows("Other") + "|9"}));
  EXPECT_EQ(Value("LinkSetupRoots"), Roots({root + "|2.1"})) << "the first vendor's entry as it was";
  EXPECT_EQ(Run({"/S", "/uninstall"}), 0);
  EXPECT_FALSE(fake::HasKey(Key(rival)));
  EXPECT_TRUE(fake::HasKey(Key()));
  EXPECT_TRUE(fs::exists(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL")) << "the first vendor's driver stays";
  EXPECT_TRUE(fs::exists(Kept()));
}

// Version 2.1 in one folder, 1.0 in another: one kept copy each; the
// uninstall of 1.0 has the 2.1 copy take out its own folder.
TEST_F(RegistrationTest, TwoVersionsTwoKeptCopies) {
  ASSERT_EQ(Run(), 0);
  MakeKeil("Other");
  const std::string other = dir.Windows("Other");
  Script("[KIT_BEGIN]\nName=Zantor Driver\nPublisher=Zantor GmbH\nVersion=1.0\n[KIT_END]\n");
  ASSERT_EQ(Run({"/S", "/keil=" + other}), 0);
  EXPECT_EQ(Value("LinkSetupRoots"), Roots({root + "|2.1", other + "|1.0"}));
  EXPECT_EQ(Value("DisplayVersion"), Str("1.0")) << "the latest install's";
  EXPECT_EQ(Value("UninstallString"), Str("\"" + KeptWindowsPath("1.0") + "\" /uninstall"));
  EXPECT_TRUE(fs::exists(Kept("2.1")));
  EXPECT_TRUE(fs::exists(Kept("1.0")));

  // The 2.1 copy, started as a child, takes its folder out of the list.
  std::vector<std::string> started;
  fake::OnRunProgram([&](const std::string& path, const std::string& arguments) {
    started.push_back(path + " " + arguments);
    fake::SetValue(Key(), "LinkSetupRoots", Roots({other + "|1.0"}));
    return 0;
  });
  fake::SetProgramPath(KeptWindowsPath("1.0"));
  EXPECT_EQ(Run({"/uninstall", "/S"}), 0) << fake::Transcript();
  EXPECT_EQ(started, std::vector<std::string>{KeptWindowsPath("2.1") + " /uninstall /S \"/keil=" + root + "\""});
  EXPECT_FALSE(fake::HasKey(Key()));
  EXPECT_FALSE(fs::exists(dir.Path() / "Other" / "C51" / "BIN" / "ZA.DLL"));
  EXPECT_FALSE(fs::exists(Kept("2.1")));

  // 2.1 in Keil, 1.0 in Other, and the 2.1 copy fails as a child.
  const auto twoVersionsChildFails = [&] {
    SetUp();
    ASSERT_EQ(Run(), 0);
    MakeKeil("Other");
    Script("[KIT_BEGIN]\nName=Zantor Driver\nPublisher=Zantor GmbH\nVersion=1.0\n[KIT_END]\n");
    ASSERT_EQ(Run({"/S", "/keil=" + other}), 0);
    fake::OnRunProgram([](const std::string&, const std::string&) { return 1; });
  };

  // A child that fails leaves its folder listed, and the run fails.
  twoVersionsChildFails();
  EXPECT_EQ(Run({"/uninstall", "/S"}), 1);
  EXPECT_EQ(Value("LinkSetupRoots"), Roots({root + "|2.1"}));
  EXPECT_TRUE(fs::exists(Kept("2.1")));
  EXPECT_FALSE(fs::exists(Kept("1.0"))) << "no listed folder needs 1.0 any more";
  EXPECT_EQ(Value("UninstallString"), Str("\"" + KeptWindowsPath("2.1") + "\" /uninstall"));

  // /uninstall /all leaves that folder to its own version's copy too: it
  // stays listed, with its driver, the entry and the 2.1 copy.
  twoVersionsChildFails();
  EXPECT_EQ(Run({"/uninstall", "/all", "/S", "/lang=en"}), 1);
  EXPECT_EQ(Value("LinkSetupRoots"), Roots({root + "|2.1"}));
  EXPECT_TRUE(fs::exists(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL"));
  EXPECT_TRUE(fs::exists(Kept("2.1")));
  EXPECT_FALSE(fs::exists(dir.Path() / "Other" / "C51" / "BIN" / "ZA.DLL"));
  EXPECT_NE(fake::Transcript().find("not done: " + root + " (failed)"), std::string::npos) << fake::Transcript();
}

// Another version's kept copy, started as a child: it gets the run's /lang=
// and /log= (by its full path), and is started again without them when it
// refuses them (1639, as a release before them does); one that succeeds
// has its folder taken off the list here too, which a copy of the earlier
// form, knowing no list, never does.
TEST_F(RegistrationTest, ChildrenOfOtherVersions) {
  struct Case {
    const char* name;
    std::vector<int> answers;  // the child's exit code, start by start
    int exitCode;
    std::size_t starts;
  };
  const Case cases[] = {
      {"takes the arguments, leaves the list alone", {0}, 0, 1},
      {"refuses them, then succeeds", {1639, 0}, 0, 2},
      {"fails", {1}, 1, 1},
      {"its folder is busy: the run's 1618", {kExitBusy}, kExitBusy, 1},
      {"a newer driver there: the run's 1638", {kExitNewerInstalled}, kExitNewerInstalled, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_EQ(Run(), 0);
    MakeKeil("Other");
    const std::string other = dir.Windows("Other");
    Script("[KIT_BEGIN]\nName=Zantor Driver\nPublisher=Zantor GmbH\nVersion=1.0\n[KIT_END]\n");
    ASSERT_EQ(Run({"/S", "/keil=" + other}), 0);
    std::vector<std::string> started;
    fake::OnRunProgram([&](const std::string& path, const std::string& arguments) {
      started.push_back(path + " " + arguments);
      EXPECT_EQ(platform::GetEnvironmentValue(kStartedByRunVariable), "1") << "the child knows a run started it";
      return c.answers[std::min(started.size(), c.answers.size()) - 1];
    });
    fake::SetProgramPath(KeptWindowsPath("1.0"));
    EXPECT_EQ(Run({"/uninstall", "/S", "/lang=en", "/log=run.log"}), c.exitCode) << fake::Transcript();
    ASSERT_EQ(started.size(), c.starts);
    const std::string plain = KeptWindowsPath("2.1") + " /uninstall /S \"/keil=" + root + "\"";
    EXPECT_EQ(started[0], plain + " /lang=en \"/log=" + platform::FullPath("run.log") + "\"");
    if (c.starts > 1) EXPECT_EQ(started[1], plain);
    EXPECT_EQ(fake::HasKey(Key()), c.exitCode != 0);
    if (c.exitCode != 0) EXPECT_EQ(Value("LinkSetupRoots"), Roots({root + "|2.1"}));
    EXPECT_FALSE(fs::exists(dir.Path() / "Other" / "C51" / "BIN" / "ZA.DLL"));
    EXPECT_EQ(platform::GetEnvironmentValue(kStartedByRunVariable).value_or(""), "") << "and nothing else does";
  }
}

// A Keil folder that lost TOOLS.INI (Keil's uninstaller leaves C51\BIN when
// our files are there): the files go, the folder comes off the list.
TEST_F(RegistrationTest, AnUninstallWithoutToolsIniCompletes) {
  ASSERT_EQ(Run(), 0);
  fs::remove(dir.Path() / "Keil" / "TOOLS.INI");
  EXPECT_EQ(Run({"/S", "/uninstall"}), 0) << fake::Transcript();
  EXPECT_FALSE(fake::HasKey(Key()));
  EXPECT_FALSE(fs::exists(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL"));
  EXPECT_EQ(fake::Transcript().find("TOOLS.INI"), std::string::npos);
}

// An entry of the earlier form, one per kit and Keil folder, is folded in
// by the next install: its folder joins the list, its copy becomes its
// version's, its key goes.
TEST_F(RegistrationTest, AnEntryOfTheEarlierFormIsFoldedIn) {
  const std::string oldKey = FolderEntryKeyName(kIdentity.name, root);
  const std::string oldPath = std::string(discovery::kUninstallRoot) + "\\" + oldKey;
  const std::string oldCopy = "C:\\Program Files\\LinkSetup\\" + oldKey + "\\LinkSetup.exe";
  fake::SetString(oldPath, "DisplayName", "Zantor Driver");
  fake::SetString(oldPath, "DisplayVersion", "2.0");
  fake::SetString(oldPath, "Publisher", "Zantor GmbH");
  fake::SetString(oldPath, "UninstallString", "\"" + oldCopy + "\" /uninstall \"/keil=" + root + "\"");
  fake::SetString(oldPath, "LinkSetupKit", "Zantor Driver");
  WriteBytes(dir.Path() / "C:" / "Program Files" / "LinkSetup" / oldKey / "LinkSetup.exe", "the 2.0 copy");
  // Another vendor's entry of the same name stays as it is.
  const std::string rivalPath = std::string(discovery::kUninstallRoot) + "\\" + FolderEntryKeyName("Zantor Driver", "C:\\X");
  fake::SetString(rivalPath, "LinkSetupKit", "Zantor Driver");
  fake::SetString(rivalPath, "UninstallString", "\"C:\\x.exe\" /uninstall \"/keil=C:\\X\"");

  MakeKeil("Other");
  const std::string other = dir.Windows("Other");
  ASSERT_EQ(Run({"/S", "/keil=" + other}), 0);
  EXPECT_FALSE(fake::HasKey(oldPath));
  EXPECT_TRUE(fake::HasKey(rivalPath));
  EXPECT_EQ(Value("LinkSetupRoots"), Roots({root + "|2.0", other + "|2.1"}));
  EXPECT_EQ(ReadBytes(Kept("2.0")), "the 2.0 copy");
  EXPECT_FALSE(fs::exists(dir.Path() / "C:" / "Program Files" / "LinkSetup" / oldKey));
}

// The earlier form, made as a release before one entry per kit made it:
// a key of the kit's name and the folder (its ANSI bytes when `ansiKey`),
// its UninstallString naming the folder, its kept copy in its own folder.
// `keyFolder`: the folder's bytes that the key was made of, when not its
// UTF-8 form.
struct EarlierEntryMade {
  std::string key;
  std::string path;
  fs::path copy;
};
EarlierEntryMade MakeEarlierEntry(const fs::path& top, const std::string& folder, const std::string& version,
                                  const std::string& keyFolder = {}) {
  EarlierEntryMade made;
  made.key = FolderEntryKeyName(kIdentity.name, keyFolder.empty() ? folder : keyFolder);
  made.path = std::string(discovery::kUninstallRoot) + "\\" + made.key;
  const std::string copy = "C:\\Program Files\\LinkSetup\\" + made.key + "\\LinkSetup.exe";
  fake::SetString(made.path, "DisplayName", "Zantor Driver");
  fake::SetString(made.path, "DisplayVersion", version);
  fake::SetString(made.path, "Publisher", "Zantor GmbH");
  fake::SetString(made.path, "UninstallString", "\"" + copy + "\" /uninstall \"/keil=" + folder + "\"");
  fake::SetString(made.path, "LinkSetupKit", "Zantor Driver");
  made.copy = top / "C:" / "Program Files" / "LinkSetup" / made.key / "LinkSetup.exe";
  WriteBytes(made.copy, "the " + version + " copy");
  return made;
}

// Folding writes the entry first and checks the write: one that fails
// leaves the earlier key and its copy as they were, and no valueless key.
// A folder whose name is not ASCII is folded too: that form hashed its
// ANSI bytes.
TEST_F(RegistrationTest, FoldingWritesTheEntryFirst) {
  const EarlierEntryMade earlier = MakeEarlierEntry(dir.Path(), root, "2.0");
  MakeKeil("Other");
  const std::string other = dir.Windows("Other");
  // The fold's write fails; this install's own registration goes on.
  fake::FailOperation(fake::Op::kSetValue, 1, 1);
  EXPECT_EQ(Run({"/S", "/keil=" + other}), 0);
  EXPECT_TRUE(fake::HasKey(earlier.path));
  EXPECT_EQ(fake::ValueOf(earlier.path, "DisplayVersion"), Str("2.0"));
  EXPECT_TRUE(fs::exists(earlier.copy));
  EXPECT_FALSE(fs::exists(Kept("2.0")));
  EXPECT_EQ(Value("LinkSetupRoots"), Roots({other + "|2.1"}));

  // The next run folds it in.
  ASSERT_EQ(Run({"/S", "/keil=" + other}), 0);
  EXPECT_FALSE(fake::HasKey(earlier.path));
  EXPECT_EQ(Value("LinkSetupRoots"), Roots({root + "|2.0", other + "|2.1"}));
  EXPECT_EQ(ReadBytes(Kept("2.0")), "the 2.0 copy");

  SetUp();
  MakeKeil("\xe9\xa9\xb1\xe5\x8a\xa8");  // 驱动
  const std::string chinese = dir.Windows("\xe9\xa9\xb1\xe5\x8a\xa8");
  std::string gbk = chinese;  // the same folder in code page 936
  gbk.replace(gbk.find("\xe9\xa9\xb1\xe5\x8a\xa8"), 6, "\xc7\xfd\xb6\xaf");
  const EarlierEntryMade ansi = MakeEarlierEntry(dir.Path(), chinese, "2.0", gbk);
  ASSERT_NE(ansi.key, FolderEntryKeyName(kIdentity.name, chinese));
  ASSERT_EQ(Run(), 0);
  EXPECT_FALSE(fake::HasKey(ansi.path));
  EXPECT_EQ(Value("LinkSetupRoots"), Roots({chinese + "|2.0", root + "|2.1"}));
}

// Two versions never share a kept copy's folder, whatever their spelling;
// a copy that a release before kept under its own folder name is found.
TEST_F(RegistrationTest, VersionFoldersNeverCollide) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"2.1 beta", "2.1_beta"}, {"2.1a", "2.1A"}, {"2.1 \xe6\xad\xa3\xe5\xbc\x8f\xe7\x89\x88", "2.1 \xe6\xb5\x8b\xe8\xaf\x95\xe7\x89\x88"},
      {"", "0"}, {"2.1.", "2.1"}, {"con", "con_"},
  };
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(a + " / " + b);
    EXPECT_FALSE(toolsini::EqualsIgnoringCase(VersionFolder(a), VersionFolder(b)));
  }
  for (const std::string plain : {"2.1", "1.0.3-rc1", "2.1_beta", "7+build"}) EXPECT_EQ(VersionFolder(plain), plain);
  EXPECT_TRUE(VersionFolder("2.1 beta").starts_with("2.1_beta~"));
  EXPECT_TRUE(VersionFolder("con").starts_with("con~"));

  // Installed one after the other into two folders: two copies, each found.
  Script("[KIT_BEGIN]\nName=Zantor Driver\nPublisher=Zantor GmbH\nVersion=2.1 beta\n[KIT_END]\n");
  ASSERT_EQ(Run(), 0);
  MakeKeil("Other");
  Script("[KIT_BEGIN]\nName=Zantor Driver\nPublisher=Zantor GmbH\nVersion=2.1_beta\n[KIT_END]\n");
  ASSERT_EQ(Run({"/S", "/keil=" + dir.Windows("Other")}), 0);
  EXPECT_TRUE(fs::exists(Kept(VersionFolder("2.1 beta"))));
  EXPECT_TRUE(fs::exists(Kept("2.1_beta")));
  EXPECT_NE(ReadBytes(Kept(VersionFolder("2.1 beta"))), ReadBytes(Kept("2.1_beta")));

  // A copy kept under the earlier name of its version is still found.
  const KitIdentity beta{"Zantor Driver", "Zantor GmbH", "2.1 Beta"};
  WriteBytes(Kept("2.1_Beta"), "kept by the release before");
  EXPECT_EQ(KeptCopyPath(beta, "2.1 Beta"), KeptWindowsPath("2.1_Beta"));
  fs::remove(Kept("2.1_Beta"));
  EXPECT_EQ(KeptCopyPath(beta, "2.1 Beta"), KeptWindowsPath(VersionFolder("2.1 Beta")));
}

// Order: a failed write of a new entry takes back the key and the copy it
// made; an uninstall deletes the key before the kept copy.
TEST_F(RegistrationTest, WritesAndDeletionsInTheirOrder) {
  fake::FailOperation(fake::Op::kSetValue, 3, 1);
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(fake::HasKey(Key()));
  EXPECT_FALSE(fs::exists(Kept()));

  SetUp();
  ASSERT_EQ(Run(), 0);
  fake::Reset();
  testing_support::RegisterKeil(root, "Keil");
  fake::SetString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", "C:\\Program Files");
  Program(testing_support::ProgramFile());
  fake::SetString(Key(), "LinkSetupKit", "Zantor Driver");
  fake::SetMultiString(Key(), "LinkSetupRoots", {root + "|2.1"});
  ASSERT_EQ(Run({"/S", "/uninstall", "/keil=" + root}), 0) << fake::Transcript();
  const std::vector<fake::Op> calls = fake::CallLog();
  const auto deleteKey = std::find(calls.begin(), calls.end(), fake::Op::kDeleteKey);
  const auto lastRemove = std::find(calls.rbegin(), calls.rend(), fake::Op::kRemoveFile);
  ASSERT_NE(deleteKey, calls.end());
  ASSERT_NE(lastRemove, calls.rend());
  EXPECT_LT(deleteKey - calls.begin(), calls.rend() - lastRemove - 1) << "the key before the kept copy";
  EXPECT_FALSE(fs::exists(Kept()));
}

// /keil= goes into the entry in its one absolute form: the uninstall that
// Windows runs from elsewhere finds the same folder.
TEST_F(RegistrationTest, ARelativeKeilFolderIsRegisteredAbsolute) {
  ASSERT_EQ(Run({"/S", "/keil=.\\Keil\\"}), 0);
  EXPECT_EQ(Value("LinkSetupRoots"), Roots({root + "|2.1"}));
  fs::create_directories(dir.Path() / "elsewhere");
  fs::current_path(dir.Path() / "elsewhere");
  RunOptions uninstall(Mode::kUnattended);
  uninstall.uninstall = true;
  uninstall.keilRoot = root;
  const int exitCode = RunScript(uninstall);
  fs::current_path(dir.Path());
  EXPECT_EQ(exitCode, 1) << "no kit in this working directory";
  EXPECT_TRUE(fake::HasKey(Key())) << "the entry stays while the driver is there";
  EXPECT_TRUE(fs::exists(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL"));
}

// What is kept is what the run loaded, installed and checked: a kit folder
// changed right after the copy changes nothing of the kept copy.
TEST_F(RegistrationTest, TheKeptCopyHoldsWhatWasInstalled) {
  const std::string script = kKitSection + kLink;
  // Another program puts new files in their place (Windows refuses to
  // write over the files the run holds; their names it can take over only
  // where the file system lets it).
  fake::BeforeCall(fake::Op::kReplaceFileWith, 1, [this] {
    fs::remove(dir.Path() / "CFG" / "Link_Info.ini");
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kKitSection + "[LINK_BEGIN]\nTDRV0=BIN\\MON51.DLL #MON51\n[LINK_END]\n");
    fs::remove(dir.Path() / "DLL" / "ZA.DLL");
    WriteBytes(dir.Path() / "DLL" / "ZA.DLL", "swapped");
    WriteBytes(dir.Path() / "DLL" / "MON51.DLL", "keil");
  });
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(testing_support::KitOf(ReadBytes(Kept())), testing_support::PartsOf(script, {{"Z0.CHM", "help"}, {"ZA.DLL", "a2"}}))
      << "the script and the two files installed";
}

TEST_F(RegistrationTest, UninstallRemovesTheEntryOnlyWhenNothingIsLeft) {
  struct Case {
    const char* name;
    std::function<void(RegistrationTest&)> between;
    int exitCode;
    bool entryStays;
  };
  const Case cases[] = {
      {"all taken out", [](RegistrationTest&) {}, 0, false},
      {"a driver file another version's: not the kit's", [](RegistrationTest& t) {
         WriteBytes(t.dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL", "a3");
       }, 0, false},
      {"a driver file that cannot be deleted", [](RegistrationTest&) { fake::FailOperation(fake::Op::kRemoveFile); },
       1, true},
      {"TOOLS.INI that cannot be replaced",
       [](RegistrationTest&) { fake::FailOperation(fake::Op::kReplaceFileWith); }, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_EQ(Run(), 0);
    c.between(*this);
    EXPECT_EQ(Run({"/S", "/uninstall"}), c.exitCode);
    EXPECT_EQ(fake::HasKey(Key()), c.entryStays);
    EXPECT_EQ(fs::exists(Kept()), c.entryStays);
    EXPECT_EQ(fake::Transcript().find(kUnregistered) == std::string::npos, c.entryStays) << fake::Transcript();
    if (!c.entryStays) {
      EXPECT_FALSE(fs::exists(dir.Path() / "C:" / "Program Files" / "LinkSetup")) << "no empty folder left";
    }
  }
}

TEST_F(RegistrationTest, AKeilFolderThatIsGoneTakesItsEntryAlong) {
  ASSERT_EQ(Run(), 0);
  fs::remove_all(dir.Path() / "Keil");
  EXPECT_EQ(Run({"/S", "/uninstall", "/keil=" + root}), 0);
  EXPECT_FALSE(fake::HasKey(Key()));
  EXPECT_FALSE(fs::exists(Kept()));
  EXPECT_TRUE(fake::Transcript().ends_with(kKeilFolderMissing + root + "\n" + kUnregistered + "Zantor Driver\n\n\n"));

  EXPECT_EQ(Run({"/S", "/uninstall", "/keil=" + root}), 1) << "with no entry: a missing folder, as ever";

  // Without /keil=, nobody named the folder: the entry listed it.
  SetUp();
  ASSERT_EQ(Run(), 0);
  fs::remove_all(dir.Path() / "Keil");
  EXPECT_EQ(Run({"/S", "/uninstall"}), 0);
  EXPECT_FALSE(fake::HasKey(Key()));
  EXPECT_TRUE(fake::Transcript().ends_with(kListedKeilFolderGone + root + "\n" + kUnregistered + "Zantor Driver\n\n\n"))
      << fake::Transcript();
  EXPECT_EQ(fake::Transcript().find(kKeilFolderMissing), std::string::npos);
}

// The running copy, its version folder, the entry's folder and
// <Program Files>\LinkSetup go at the next restart, in that order; the last
// only when no other kit keeps a copy there.
TEST_F(RegistrationTest, TheKeptCopyThatRunsGoesAtTheNextRestart) {
  for (const bool otherKit : {false, true}) {
    SCOPED_TRACE(otherKit ? "another kit keeps a copy there" : "the only kit");
    SetUp();
    ASSERT_EQ(Run(), 0);
    if (otherKit) WriteBytes(dir.Path() / "C:" / "Program Files" / "LinkSetup" / "LinkSetup_other" / "1" / "LinkSetup.exe", "x");
    fake::SetProgramPath(KeptWindowsPath());
    EXPECT_EQ(Run({"/S", "/uninstall", "/keil=" + root}), 0);
    EXPECT_FALSE(fake::HasKey(Key()));
    EXPECT_FALSE(fs::exists(Kept())) << "renamed";
    const std::vector<std::string> pending = fake::PendingDeletes();
    const std::string folder = KeptWindowsPath().substr(0, KeptWindowsPath().rfind('\\'));
    const std::string keyFolder = folder.substr(0, folder.rfind('\\'));
    const std::string parent = keyFolder.substr(0, keyFolder.rfind('\\'));
    ASSERT_EQ(pending.size(), otherKit ? 3u : 4u);
    EXPECT_TRUE(pending[0].starts_with(folder + "\\") && pending[0].ends_with(".remove")) << pending[0];
    EXPECT_EQ(pending[1], folder);
    EXPECT_EQ(pending[2], keyFolder);
    if (!otherKit) EXPECT_EQ(pending[3], parent);
    std::string parked = pending[0];
    std::replace(parked.begin(), parked.end(), '\\', '/');
    EXPECT_TRUE(fs::exists(dir.Path() / parked));
  }
}

TEST_F(RegistrationTest, RegistrationThatFailsKeepsTheDriver) {
  struct Case {
    const char* name;
    std::function<void(RegistrationTest&)> arrange;
    std::string reason;  // as the English run says it, but for a leading path
  };
  const std::string replaced = "the program's file is not the program that runs (it was replaced since the run started)";
  const Case cases[] = {
      {"the registry refuses a value", [](RegistrationTest&) { fake::FailOperation(fake::Op::kSetValue); },
       "the registry refused a value"},
      {"the program's file was replaced since the start",
       [](RegistrationTest&) {
         std::string other = testing_support::ProgramFile();
         other[0x205] ^= 1;
         fake::SetOwnFile(other);
       },
       replaced},
      {"the program's file cannot be opened", [](RegistrationTest&) { fake::SetOwnFile(std::nullopt); }, replaced},
      {"no Program Files folder in the registry",
       [](RegistrationTest&) { fake::SetValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", ""); },
       "the Program Files folder is not in the registry"},
      {"the kept copy's folder is a link",
       [](RegistrationTest& t) {
         fs::create_directories(t.dir.Path() / "elsewhere");
         fs::create_directory_symlink(t.dir.Path() / "elsewhere", t.dir.Path() / "C:" / "Program Files" / "LinkSetup");
       },
       "\\LinkSetup is a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.arrange(*this);
    EXPECT_EQ(Run({"/S", "/lang=en"}), 1);
    // The failure, then its reason on screen, then the run's end.
    const std::string transcript = fake::Transcript();
    const std::string failed = "Registering the uninstall information failed: HKEY_LOCAL_MACHINE\\" + Key() + "\n";
    const std::string end = "\nThe install failed, see the messages above\n\n\n";
    ASSERT_NE(transcript.find(failed + "    reason: "), std::string::npos) << transcript;
    const std::string reason = transcript.substr(transcript.find(failed) + failed.size() + 12);
    EXPECT_TRUE(reason.ends_with(c.reason + end)) << reason;
    EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), std::count(end.begin(), end.end(), '\n'));
    EXPECT_EQ(Bin(), (Files{{"MON51.DLL", "keil"}, {"Z0.CHM", "help"}, {"ZA.DLL", "a2"}})) << "the driver stays";
    EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kLinked);
    EXPECT_TRUE(!fs::exists(dir.Path() / "elsewhere") || fs::is_empty(dir.Path() / "elsewhere"));
  }
}

// A Keil folder whose name holds a percent sign takes the driver like any
// other, but is never registered: the kept copy is started for it with the
// folder on its command line.
TEST_F(RegistrationTest, ARootNoCommandLineCanHoldIsNotRegistered) {
  const std::string folder = "K%PATH% & x";
  MakeKeil(folder);
  const std::string keil = "/keil=" + dir.Windows(folder);
  EXPECT_EQ(Run({"/S", keil}), 1);
  EXPECT_NE(fake::Transcript().find(kRegisterFailed + "HKEY_LOCAL_MACHINE\\" + Key() + "\n" + kReasonKeilUnsafe),
            std::string::npos)
      << fake::Transcript();
  EXPECT_EQ(testing_support::ReadFiles(dir.Path() / folder / "C51" / "BIN"),
            (Files{{"MON51.DLL", "keil"}, {"Z0.CHM", "help"}, {"ZA.DLL", "a2"}}))
      << "the driver stays";
  EXPECT_EQ(ReadBytes(dir.Path() / folder / "TOOLS.INI"), kLinked);
  EXPECT_FALSE(fake::HasKey(Key()));
  EXPECT_FALSE(fs::exists(Kept()));
}

TEST_F(RegistrationTest, ProgramFilesNeverComesFromTheEnvironment) {
  fake::SetEnvironment("ProgramFiles", "C:\\Evil");
  fake::SetEnvironment("ProgramW6432", "C:\\Evil");
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(fs::exists(Kept()));
  EXPECT_FALSE(fs::exists(dir.Path() / "C:" / "Evil"));
}

TEST_F(RegistrationTest, AKitWithoutTheSectionRegistersNothing) {
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kLink);
  ASSERT_EQ(Run(), 0);
  const std::vector<fake::Op> calls = fake::CallLog();
  for (const fake::Op op : {fake::Op::kCreateKey, fake::Op::kSetValue, fake::Op::kCreateFolder}) {
    EXPECT_EQ(std::count(calls.begin(), calls.end(), op), 0) << fake::OpName(op);
  }
  EXPECT_EQ(fake::Transcript().find(kRegistered), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir.Path() / "C:" / "Program Files"));
}

TEST_F(RegistrationTest, ASignedOneFileKitIsKeptByteForByte) {
  // Its image is the program alone: the kit and the signature after it are
  // never mapped.
  const std::string signedKit = testing_support::Signed(
      testing_support::WithKit(testing_support::ProgramFile(true), kKitSection + kLink, {{"Z0.CHM", "help"}, {"ZA.DLL", "a2"}}),
      "the vendor's signature");
  Program(signedKit);
  fs::remove_all(dir.Path() / "DLL");
  fs::remove_all(dir.Path() / "CFG");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(ReadBytes(Kept()), signedKit);
}

TEST_F(RegistrationTest, TheScanPassesOverKitEntries) {
  for (const std::string tree : {"", "HKEY_CURRENT_USER\\"}) {
    const std::string entry = tree + discovery::kUninstallRoot + "\\LinkSetup_0123456789abcdef";
    fake::SetString(entry, "DisplayName", "Zantor Keil Driver");
    fake::SetString(entry, "InstallLocation", "C:\\Zantor");
    fake::SetString(entry, "LinkSetupKit", "Zantor Keil Driver");
  }
  discovery::ScanInstalledTools();
  ASSERT_EQ(discovery::keilInstalls.size(), 1u);
  EXPECT_EQ(discovery::keilInstalls[0].Location(), root);
  EXPECT_TRUE(discovery::ScanUserKeilEntries().empty());
}

TEST_F(RegistrationTest, CheckSaysWhatWouldBeRegistered) {
  EXPECT_EQ(Run({"/check", "/lang=en"}), 0);
  const std::string transcript = fake::Transcript();
  EXPECT_NE(transcript.find("would register in Apps & features: HKEY_LOCAL_MACHINE\\" + Key() +
                            ", shown as Zantor Driver\nHKEY_LOCAL_MACHINE\\" + Key() + " lists no Keil folder\n"
                            "would list " + root + "|2.1\nwould keep a copy of the kit as " + KeptWindowsPath() + "\n"),
            std::string::npos)
      << transcript;
  EXPECT_FALSE(fake::HasKey(Key()));
  EXPECT_FALSE(fs::exists(dir.Path() / "C:" / "Program Files" / "LinkSetup"));

  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Run({"/check", "/uninstall", "/lang=en"}), 0);
  EXPECT_NE(fake::Transcript().find("HKEY_LOCAL_MACHINE\\" + Key() + " lists 1:\n    " + root + "|2.1\nwould take " +
                                    root + " out of the list, and remove the entry and the kept copies when the list "
                                    "is empty\n"),
            std::string::npos)
      << fake::Transcript();
}

TEST_F(RegistrationTest, CheckLintsTheKitSection) {
  const struct {
    std::string section;
    std::string warning;
  } cases[] = {
      {"[KIT_BEGIN]\nPublisher=Zantor\n[KIT_END]\n", "the kit section gives no Name=: the kit registers nothing"},
      {"[KIT_BEGIN]\nName=Z\nColour=blue\n[KIT_END]\n", "\"Colour\" is no key of a kit section"},
      {"[KIT_BEGIN]\nName=Z\nVersion=1\t2\n[KIT_END]\n", "the value of Version holds a control character"},
      {"[KIT_BEGIN]\nName=" + std::string(201, 'x') + "\n[KIT_END]\n", "the value of Name holds a control character or more than 200"},
      {"[KIT_BEGIN]\nName=Z\n[KIT_END]\n[KIT_BEGIN]\nName=Y\n[KIT_END]\n", "only the first kit section counts"},
      {"[LINK_BEGIN]\n[KIT_BEGIN]\nName=Z\n[KIT_END]\n", "\"[KIT_BEGIN]\" stands inside the link section"},
      {"[KIT_BEGIN]\nName=Z\nPublisher=A\nName=Zed\nPublisher=B\nPublisher=C\n[KIT_END]\n",
       "warning: line 4: Name= is given 2 times: the run takes the last one, \"Zed\"\n"
       "warning: line 6: Publisher= is given 3 times: the run takes the last one, \"C\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    SetUp();
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", c.section + kLink);
    EXPECT_EQ(Run({"/check", "/lang=en"}), 1);
    EXPECT_NE(fake::Transcript().find(c.warning), std::string::npos) << fake::Transcript();
  }
  // A section that only chooses the language needs no Name=.
  SetUp();
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[KIT_BEGIN]\nLanguage=en\n[KIT_END]\n" + kLink);
  EXPECT_EQ(Run({"/check", "/lang=en"}), 0) << fake::Transcript();
  // Two hundred characters are fine, counted as characters, not bytes.
  SetUp();
  std::string twoHundred;
  for (int i = 0; i < 200; ++i) twoHundred += "\xe4\xbd\xa0";
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[KIT_BEGIN]\nName=" + twoHundred + "\n[KIT_END]\n" + kLink);
  EXPECT_EQ(Run({"/check", "/lang=en"}), 0) << fake::Transcript();
}

}  // namespace
}  // namespace app
