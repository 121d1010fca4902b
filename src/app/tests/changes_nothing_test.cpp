// The commands that only show or tell change nothing, wherever they look:
// a world with an entry of the earlier form, a damaged listed folder, a
// folder of another version and a busy one is the same afterwards, byte
// for byte, and the platform refused no change (the tests' main fails a
// test where a run that changes nothing tries one). And an option that
// the command does not take refuses the command line in one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/entry/registration.h"
#include "app/run/run_options.h"
#include "app/script_runner.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "test_support/program_image.h"
#include "test_support/temp_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;

const std::string kToolsIni = "[C51]\r\nTDRV0=BIN\\A.DLL\r\n";
const std::string kScript =
    "[PRINTF_BEGIN]\nBanner\n[PRINTF_END]\n"
    "[KIT_BEGIN]\nName=Zantor Driver\nPublisher=Zantor GmbH\nVersion=2.1\n[KIT_END]\n"
    "[LINK_BEGIN]\nTDRV8=BIN\\ZA.DLL #ZA51\n[LINK_END]\n";
// Repeats the name, publisher and version of the script's KIT block by hand. MakeTheWorld builds
// the earlier entry from this, so a change to one of the two has to be made in the other, or that
// entry belongs to a different kit.
const KitIdentity kIdentity{"Zantor Driver", "Zantor GmbH", "2.1"};

// Three registered Keil folders with equal content, a kit of one driver file, and its script. The
// installed, damaged and busy state comes on top only where a test calls MakeTheWorld.
class ChangesNothingTest : public ::testing::Test {
 public:
  // The fake platform is reset before the folders are registered with it, since a reset drops
  // registrations. The working directory is emptied before the kit's files are written, so nothing
  // from before gets into the comparison.
  void SetUp() override {
    fake::Reset();
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
    testing_support::SetUpRunningProgram(dir.Path());
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript);
    WriteBytes(dir.Path() / "DLL" / "ZA.DLL", "a2");
    // Each folder has a C51\BIN with a file that is not the kit's, so none is passed over for lack
    // of that folder, and harm done to a foreign file would show as well.
    for (const std::string folder : {"Keil", "Busy", "Other"}) {
      testing_support::RegisterKeil(dir.Windows(folder), folder);
      WriteBytes(dir.Path() / folder / "TOOLS.INI", kToolsIni);
      WriteBytes(dir.Path() / folder / "C51" / "BIN" / "MON51.DLL", "keil");
    }
  }

  // Installed into Keil and Busy; Keil damaged (its driver file gone),
  // Other listed by an entry of the earlier form at 2.0, Busy's TOOLS.INI
  // held by another run.
  void MakeTheWorld() {
    // Real installs, so these entries and files are what the program itself writes. They have to
    // come before Busy's lock is held below, or the second one would find TOOLS.INI taken. A
    // failed assertion here leaves this function, not the test that called it.
    for (const std::string folder : {"Keil", "Busy"}) {
      ASSERT_EQ(Run({"/S", "/keil=" + dir.Windows(folder)}), 0) << fake::Transcript();
    }
    fs::remove(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL");
    const std::string other = dir.Windows("Other");
    // One name, made from the kit's name and the folder, serves both as the registry key and as
    // the folder of the stored copy. The UninstallString and the file written below must therefore
    // use the same one.
    const std::string key = FolderEntryKeyName(kIdentity.name, other);
    const std::string path = std::string(discovery::kUninstallRoot) + "\\" + key;
    const std::string copy = "C:\\Program Files\\LinkSetup\\" + key + "\\LinkSetup.exe";
    // Version 2.0 stands against the script's 2.1. Nothing is installed into Other, so its
    // TOOLS.INI holds no line of the kit although the registry lists it.
    fake::SetString(path, "DisplayName", kIdentity.name);
    fake::SetString(path, "DisplayVersion", "2.0");
    fake::SetString(path, "Publisher", kIdentity.publisher);
    fake::SetString(path, "UninstallString", "\"" + copy + "\" /uninstall \"/keil=" + other + "\"");
    fake::SetString(path, "LinkSetupKit", kIdentity.name);
    // "C:" is a plain folder name below the working directory here, so the stored copy lies where
    // Machine() walks and a change to it would be noticed.
    WriteBytes(dir.Path() / "C:" / "Program Files" / "LinkSetup" / key / "LinkSetup.exe", "the 2.0 copy");
    fake::HoldLock(dir.Windows("Busy") + "\\TOOLS.INI.linksetup-lock");
  }

  // The list is taken by value because the language option is appended to it, which keeps the
  // expected messages English. The views are made after that, as appending can move the strings,
  // and they point into a list that lives until RunScript returns.
  static int Run(std::vector<std::string> arguments) {
    arguments.emplace_back("/lang=en");
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return RunScript(ParseArguments(views));
  }

  // Every file below the working directory with its bytes and its time,
  // and the registry.
  std::pair<std::map<std::string, std::pair<std::string, fs::file_time_type>>, std::string> Machine() const {
    // Keyed by relative path, so two snapshots compare equal whatever order the directory walk
    // happens to use.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.Path())) {
      const std::string name = fs::relative(entry.path(), dir.Path()).string();
      // Folders are listed too, so an empty one that was made or removed shows. A folder's time
      // also tells of a file that was created in it and deleted again, which contents alone would
      // not reveal.
      files[name] = {entry.is_regular_file() ? ReadBytes(entry.path()) : "(folder)", entry.last_write_time()};
    }
    return {files, fake::RegistryDump()};
  }

  TempWorkDir dir;
};

TEST_F(ChangesNothingTest, EveryCommandThatShowsLeavesTheMachineAsItWas) {
  MakeTheWorld();
  // Exit codes are not compared, since some of these runs are meant to fail: the last one, /list
  // with /keil=, is refused as a command line and must leave the machine alone all the same.
  const std::vector<std::vector<std::string>> commands = {
      {"/check"},
      {"/check", "/S"},
      {"/check", "/all"},
      {"/check", "/uninstall"},
      {"/check", "/uninstall", "/all"},
      {"/check", "/repair"},
      {"/check", "/keil=" + dir.Windows("Other")},
      {"/list"},
      {"/list", "/json"},
      {"/version"},
      {"/?"},
      {"/chek"},
      {"/list", "/keil=" + dir.Windows("Keil")},
  };
  for (const std::vector<std::string>& arguments : commands) {
    std::string line;
    for (const std::string& argument : arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const auto before = Machine();
    // The transcript goes on growing from the installs onward; this mark lets a failure print what
    // the present command said and no more.
    const std::size_t said = fake::Transcript().size();
    Run(arguments);
    // A change that the platform refused leaves both snapshots equal, so the comparison below
    // would miss the attempt. This catches it.
    EXPECT_EQ(fake::RefusedChanges(), std::vector<std::string>{});
    const auto after = Machine();
    EXPECT_EQ(after.first, before.first) << fake::Transcript().substr(said);
    EXPECT_EQ(after.second, before.second) << fake::Transcript().substr(said);
    EXPECT_EQ(fake::Commands(), std::vector<std::string>{}) << "nothing started, no pause";
    // Busy's lock is held throughout, yet 0 is expected: the count is of locks that a run took and
    // did not give back.
    EXPECT_EQ(fake::LocksHeld(), 0);
  }
}

// While the run refuses changes, each kind of change fails as access
// denied and leaves nothing behind; afterwards they work again.
TEST_F(ChangesNothingTest, TheSeamRefusesEveryKindOfChange) {
  std::vector<std::string> told;
  // Takes the place of the handler that fails a test at a refused change, since here the refusals
  // are wanted.
  fake::OnRefusedChange([&](const std::string& what) { told.push_back(what); });
  platform::RefuseChanges(true);
  const std::string file = dir.Windows("new.txt");
  EXPECT_EQ(platform::WriteWholeFile(file, "x").cause, platform::FileCause::kAccessDenied);
  platform::FileHandle handle = nullptr;
  EXPECT_FALSE(platform::CreateToWrite(file, &handle));
  EXPECT_FALSE(platform::CreateFolder(dir.Windows("made")));
  EXPECT_FALSE(platform::RemoveFile(dir.Windows("CFG\\Link_Info.ini")));
  EXPECT_FALSE(platform::ReplaceFileWith(dir.Windows("CFG\\Link_Info.ini"), dir.Windows("moved.ini")));
  EXPECT_FALSE(platform::RemoveFolder(dir.Windows("DLL")));
  EXPECT_FALSE(platform::DeleteAtRestart(dir.Windows("DLL\\ZA.DLL")));
  EXPECT_FALSE(platform::ClearReadOnly(dir.Windows("DLL\\ZA.DLL")));
  platform::LockHandle lock = nullptr;
  // Taking a lock counts as a change too, and its refusal reads as a failure.
  EXPECT_EQ(platform::TakeLock(dir.Windows("Keil\\TOOLS.INI.linksetup-lock"), &lock), platform::LockResult::kFailed);
  platform::RegKey key = nullptr;
  bool created = false;
  EXPECT_EQ(platform::CreateKey(platform::RegistryTree::kMachine, "SOFTWARE\\Made", &key, &created), 5);
  EXPECT_EQ(platform::DeleteKey(platform::RegistryTree::kMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion"), 5);
  EXPECT_EQ(platform::RunProgram("C:\\Kit\\LinkSetup.exe", "/S"), -1);
  EXPECT_EQ(platform::RunCommand("cmd.exe", "cmd /c pause", "pause", ""), -1);
  platform::RefuseChanges(false);
  // One report for each call above: eight on files and folders, one lock, two registry keys and
  // two program starts make 13. The count shows that the refusal was the cause where a call could
  // fail for another reason, such as removing DLL while it holds a file. A new call above raises
  // it.
  EXPECT_EQ(told.size(), 13u);
  EXPECT_EQ(told, fake::RefusedChanges());
  EXPECT_FALSE(fs::exists(dir.Path() / "new.txt"));
  EXPECT_FALSE(fs::exists(dir.Path() / "made"));
  EXPECT_TRUE(fs::exists(dir.Path() / "CFG" / "Link_Info.ini"));
  EXPECT_FALSE(fake::HasKey("SOFTWARE\\Made"));
  // The same folder was refused above, so success now shows that the refusal has ended.
  EXPECT_TRUE(platform::CreateFolder(dir.Windows("made")));
  // Puts a failing handler back for the tests that follow. It also has to replace the first one,
  // which refers to the local list `told` and must not be called after this test ends.
  fake::OnRefusedChange([](const std::string& what) {
    ADD_FAILURE() << "a run that changes nothing tried to change the machine: " << what;
  });
}

// An option its command does not take refuses the command line: one line
// that names both, exit code 1639, no pause, nothing read further.
TEST_F(ChangesNothingTest, AnOptionTheCommandDoesNotTakeIsRefused) {
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  };
  // The option is repeated as it was typed, dashes and capitals included. Order does not decide
  // which one is blamed: "/force /uninstall" still names /force as the option and /uninstall as
  // the command. Where /all is itself allowed it becomes part of the command's name, as in "/check
  // /all".
  const Case cases[] = {
      {{"/list", "/keil=C:\\nothere"}, "The option /keil=C:\\nothere does not go with /list\n"},
      {{"/list", "/force"}, "The option /force does not go with /list\n"},
      {{"/list", "/all"}, "The option /all does not go with /list\n"},
      {{"/list", "/repair"}, "The option /repair does not go with /list\n"},
      {{"/json"}, "The option /json does not go with an install (a run without a command)\n"},
      {{"/S", "--Json"}, "The option --Json does not go with an install (a run without a command)\n"},
      {{"/all", "/keil=C:\\K"}, "The option /keil=C:\\K does not go with /all\n"},
      {{"/uninstall", "/all", "/force"}, "The option /force does not go with /uninstall /all\n"},
      {{"/force", "/uninstall"}, "The option /force does not go with /uninstall\n"},
      {{"/repair", "/all"}, "The option /all does not go with /repair\n"},
      {{"/repair", "/uninstall"}, "The option /uninstall does not go with /repair\n"},
      {{"/check", "/all", "/keil=C:\\K"}, "The option /keil=C:\\K does not go with /check /all\n"},
      {{"/check", "/uninstall", "/force"}, "The option /force does not go with /check /uninstall\n"},
      {{"/check", "/json"}, "The option /json does not go with /check\n"},
      {{"/pack=x.exe", "/FORCE"}, "The option /FORCE does not go with /pack=\n"},
      {{"/unpack=x", "--force"}, "The option --force does not go with /unpack=\n"},
      {{"/base=y.exe"}, "The option /base=y.exe does not go with an install (a run without a command)\n"},
      {{"/check", "/base=b.exe"}, "The option /base=b.exe does not go with /check\n"},
      {{"/version", "/keil=C:\\K"}, "The option /keil=C:\\K does not go with /version\n"},
      {{"/?", "/all"}, "The option /all does not go with /?\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const std::size_t said = fake::Transcript().size();
    EXPECT_EQ(Run(c.arguments), kExitBadArguments);
    // Equality over all that was said since the mark, so a second line, a usage text or a banner
    // would fail the case.
    EXPECT_EQ(fake::Transcript().substr(said), c.said);
    EXPECT_EQ(fake::Commands(), std::vector<std::string>{}) << "no pause";
  }
  // In Chinese too.
  fake::Reset();
  // Run() would append /lang=en, so the arguments are parsed directly; without that option the
  // reset platform leads to Chinese.
  const std::vector<std::string_view> list = {"/list", "/keil=C:\\K"};
  EXPECT_EQ(RunScript(ParseArguments(list)), kExitBadArguments);
  EXPECT_EQ(fake::Transcript(), "\xb2\xce\xca\xfd /keil=C:\\K \xb2\xbb\xc4\xdc\xd3\xeb /list \xd2\xbb\xc6\xf0\xca\xb9\xd3\xc3\n");
}

// What each command takes goes with it: /S and /lang= with all of them.
TEST_F(ChangesNothingTest, EachCommandTakesItsOwnOptions) {
  // The check is asked directly and no command runs, so paths like C:\K need not exist.
  const std::vector<std::vector<std::string>> taken = {
      {"/S", "/keil=C:\\K", "/force", "/log=x.log"},
      {"/all", "/S", "/force"},
      {"/uninstall", "/all", "/S"},
      {"/uninstall", "/keil=C:\\K"},
      {"/repair", "/keil=C:\\K", "/force", "/S"},
      {"/check", "/repair", "/keil=C:\\K"},
      {"/check", "/all", "/force", "/S"},
      {"/list", "/json", "/S"},
      {"/pack=x.exe", "/base=y.exe", "/S"},
      {"/version", "/S"},
  };
  for (const std::vector<std::string>& arguments : taken) {
    std::string line;
    for (const std::string& argument : arguments) line += argument + " ";
    SCOPED_TRACE(line);
    std::vector<std::string> withLanguage = arguments;
    withLanguage.emplace_back("/lang=en");
    const std::vector<std::string_view> views(withLanguage.begin(), withLanguage.end());
    EXPECT_FALSE(OptionNotTaken(ParseArguments(views)).has_value());
  }
}

}  // namespace
}  // namespace app
