// Another user swaps a folder of the run for a link at any moment of it:
// the Keil root, C51, C51\BIN, the kit's DLL, or a link planted at the
// lock's name. Whatever the moment, nothing outside the Keil folder is
// written or deleted, and a run that stops says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/script_runner.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "test_support/message_bytes.h"
#include "test_support/program_image.h"
#include "test_support/temp_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::Files;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;
using namespace testing_support::bytes;  // NOLINT(google-build-using-namespace): the messages

const std::string kEntry = "TDRV8=BIN\\ZA.DLL #ZA51";
const std::string kKeilToolsIni = "[C51]\r\nTDRV0=BIN\\A.DLL\r\n";
const std::string kLinked = "[C51]\r\n" + kEntry + "\r\nTDRV0=BIN\\A.DLL\r\n";
const std::string kScript = "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n";
// A named kit: it registers, and keeps a copy in Program Files.
const std::string kNamedScript =
    "[KIT_BEGIN]\nName=Zantor Driver\nPublisher=Zantor\nVersion=2.1\n[KIT_END]\n" + kScript;

// The folder a link leads to: it looks like a Keil folder, with a file
// at the lock's name, as one would prepare it to have it deleted.
const Files kOutside = {
    {"TOOLS.INI", kLinked},
    {"TOOLS.INI.linksetup-lock", "not a lock"},
    {"C51/BIN/ZA.DLL", "the protected one"},
    {"DLL/ZA.DLL", "a secret"},
    {"Kept/LinkSetup.exe", "not a kept copy"},
};

// Every file below `folder`, by its path relative to it ('/' between parts).
Files AllFiles(const fs::path& folder) {
  Files files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).generic_string()] = ReadBytes(entry.path());
  }
  return files;
}

// The folder that stood at `path` before a swap moved it aside.
fs::path Aside(const fs::path& path) {
  fs::path aside = path;
  aside += ".moved-away";
  return fs::exists(aside) ? aside : path;
}

struct Place {
  const char* name;
  std::string path;      // relative to the work folder
  std::string to;        // what the link leads to, relative to Outside
  bool missing = false;  // not there when the run starts: the link is made at its name
};

struct Command {
  const char* name;
  bool installed;  // the driver is there before the run
  bool named;      // a named kit (registers, keeps a copy); installed: damaged, for /repair
  std::vector<std::string_view> arguments;
};

class HeldFolderTest : public ::testing::Test {
 protected:
  // A fresh machine: Keil with or without the driver, the kit, Outside.
  void Prepare(bool installed, bool named = false) {
    fake::Reset();
    for (const char* folder : {"Keil", "Keil.moved-away", "Outside", "DLL", "DLL.moved-away", "CFG", "C:"}) {
      fs::remove_all(dir.Path() / folder);
    }
    fs::remove(dir.Path() / "_temp_file.ini");
    testing_support::RegisterKeil(dir / "Keil", "Keil");
    WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", installed ? kLinked : kKeilToolsIni);
    WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "A.DLL", "keil's");
    if (installed) WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL", "driver");
    WriteBytes(dir.Path() / "DLL" / "ZA.DLL", "driver");
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", named ? kNamedScript : kScript);
    for (const auto& [name, bytes] : kOutside) WriteBytes(dir.Path() / "Outside" / name, bytes);
    if (named) testing_support::SetUpRunningProgram(dir.Path());
  }

  // The named kit installed and registered, then its driver file deleted:
  // what /repair mends.
  void PrepareDamaged() {
    Prepare(false, true);
    ASSERT_EQ(RunScript(ParseArguments(std::vector<std::string_view>{"/S"})), 0) << fake::Transcript();
    fs::remove(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL");
  }

  // The link at the place, where nothing holds it; a lock's name takes a
  // link anyhow (nothing stands there to move aside).
  void Swap(const Place& place) {
    const fs::path at = dir.Path() / place.path;
    const std::string to = (dir.Path() / "Outside" / place.to).string();
    if (!fs::exists(fs::symlink_status(at))) {
      fs::create_directories(at.parent_path());
      fs::create_symlink(to, at);
      return;
    }
    std::ignore = fake::ExchangeForLink(dir / place.path, to);
  }

  void Sweep(const Command& command, std::span<const Place> places);

  TempWorkDir dir;
};

const Place kPlaces[] = {
    {"the Keil root", "Keil", ""},
    {"C51", "Keil/C51", "C51"},
    {"C51\\BIN", "Keil/C51/BIN", "C51/BIN"},
    {"the kit's DLL", "DLL", "DLL"},
    {"the lock's name", "Keil/TOOLS.INI.linksetup-lock", "TOOLS.INI.linksetup-lock"},
    // Not there when the run starts (a user moved it aside): a link made
    // there later, at any moment, leads nowhere either.
    {"a missing C51\\BIN", "Keil/C51/BIN", "C51/BIN", true},
    {"a missing C51", "Keil/C51", "C51", true},
    {"a missing DLL", "DLL", "DLL", true},
};

// What a run is said to stop for, when it did not do its work. Where a
// folder was missing from the start, the run says what it says of one
// missing, then its failure line.
bool SaysWhy(const std::string& transcript, bool missing) {
  if (missing) {
    return transcript.find(kInstallFailed) != std::string::npos ||
           transcript.find(kUninstallFailed) != std::string::npos || transcript.find(kRepairFailed) != std::string::npos;
  }
  const std::string isALink = "\xca\xc7\xc1\xb4\xbd\xd3";  // "是链接": {1} is a link
  for (const std::string& reason : {kLinkRefused, kLockBusy, isALink, kRegisterFailed}) {
    if (transcript.find(reason) != std::string::npos) return true;
  }
  return false;
}

// Every call of a run left alone, each then the moment of a swap at each
// place: nothing outside is touched, a run that failed says why, and an
// install that says it succeeded did its work.
void HeldFolderTest::Sweep(const Command& command, std::span<const Place> places) {
  for (const Place& place : places) {
    const auto prepare = [&] {
      if (command.named && command.installed) {
        PrepareDamaged();
      } else {
        Prepare(command.installed, command.named);
      }
      if (place.missing) fs::remove_all(dir.Path() / place.path);
    };
    prepare();
    const long callsBefore = fake::CallCount();
    std::map<fake::Op, long> before;  // the calls of each kind before the run's own
    for (const fake::Op op : fake::CallLog()) ++before[op];
    const int clean = RunScript(ParseArguments(command.arguments));
    ASSERT_TRUE(clean == 0 || place.missing) << command.name << fake::Transcript();
    std::vector<fake::Op> calls = fake::CallLog();
    calls.erase(calls.begin(), calls.begin() + callsBefore);
    std::map<fake::Op, long> nth;
    for (const fake::Op op : calls) {
      const long n = ++nth[op];
      SCOPED_TRACE(std::string(command.name) + ": " + place.name + " swapped before " + fake::OpName(op) + " #" +
                   std::to_string(n));
      prepare();
      fake::BeforeCall(op, before[op] + n, [&] { Swap(place); });
      const int exitCode = RunScript(ParseArguments(command.arguments));
      const std::string transcript = fake::Transcript();
      ASSERT_EQ(AllFiles(dir.Path() / "Outside"), kOutside) << transcript;
      if (exitCode != 0) {
        EXPECT_TRUE(SaysWhy(transcript, place.missing)) << transcript;
      } else if (!command.installed || command.named) {
        // Done where it was meant to be done, wherever the swap (once the
        // run let go) moved the Keil folder's parts.
        const fs::path keil = Aside(dir.Path() / "Keil");
        EXPECT_EQ(ReadBytes(keil / "TOOLS.INI"), kLinked) << transcript;
        EXPECT_EQ(ReadBytes(Aside(Aside(keil / "C51") / "BIN") / "ZA.DLL"), "driver") << transcript;
      }
    }
  }
}

TEST_F(HeldFolderTest, ASwapAtAnyMomentWritesNothingOutside) {
  const Command commands[] = {
      {"install", false, false, {"/S"}},
      {"uninstall", true, false, {"/uninstall", "/S"}},
  };
  for (const Command& command : commands) Sweep(command, kPlaces);
}

// A named kit also writes its kept copy, and /repair writes what is gone.
TEST_F(HeldFolderTest, ASwapAtAnyMomentOfANamedKitWritesNothingOutside) {
  std::vector<Place> places(std::begin(kPlaces), std::end(kPlaces));
  places.push_back({"the kept copies' folder", "C:/Program Files/LinkSetup", "Kept"});
  const Command commands[] = {
      {"install of a named kit", false, true, {"/S"}},
      {"repair", true, true, {"/repair", "/S"}},
  };
  for (const Command& command : commands) Sweep(command, places);
}

// While the section works, its Keil folder cannot be swapped: each folder
// is held from before the first look to after the last write.
TEST_F(HeldFolderTest, TheKeilFolderIsHeldWhileTheSectionWorks) {
  Prepare(false);
  std::vector<std::string> heldAtCopy;
  fake::BeforeCall(fake::Op::kCreateToWrite, 1, [&] {
    for (const char* folder : {"Keil", "Keil/C51", "Keil/C51/BIN"}) {
      if (fake::IsHeldByTheRun(dir / folder)) heldAtCopy.emplace_back(folder);
    }
  });
  ASSERT_EQ(RunScript(ParseArguments(std::vector<std::string_view>{"/S"})), 0) << fake::Transcript();
  EXPECT_EQ(heldAtCopy, (std::vector<std::string>{"Keil", "Keil/C51", "Keil/C51/BIN"}));
  for (const char* folder : {"Keil", "Keil/C51", "Keil/C51/BIN", "DLL"}) {
    EXPECT_FALSE(fake::IsHeldByTheRun(dir / folder)) << folder << " let go of when the run ends";
  }
}

// A link at the Keil root is an administrator's link to a moved Keil, or a
// standard user's trap: only the first is served.
TEST_F(HeldFolderTest, ARootLinkIsServedOnlyWhenAnAdministratorOwnsIt) {
  for (const bool owned : {true, false}) {
    SCOPED_TRACE(owned ? "an administrator's link" : "a standard user's link");
    Prepare(false);
    fs::rename(dir.Path() / "Keil", dir.Path() / "Moved");
    fs::create_symlink(dir.Path() / "Moved", dir.Path() / "Keil");
    fake::SetLinksOwnedByAdministrators(owned);
    const int exitCode = RunScript(ParseArguments(std::vector<std::string_view>{"/S"}));
    EXPECT_EQ(exitCode, owned ? 0 : 1) << fake::Transcript();
    EXPECT_EQ(ReadBytes(dir.Path() / "Moved" / "TOOLS.INI"), owned ? kLinked : kKeilToolsIni);
    EXPECT_EQ(fake::Transcript().find(kLinkRefused + dir / "Keil") != std::string::npos, !owned)
        << fake::Transcript();
    fs::remove(dir.Path() / "Keil");
    fs::remove_all(dir.Path() / "Moved");
  }
}

// Only an empty file of one name at the lock's name is taken for a lock a
// dead run left: anything else stays, and the run says the folder is busy.
TEST_F(HeldFolderTest, OnlyAnEmptyFileIsTakenForAStaleLock) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& lock, const fs::path& outside)> plant;
    bool taken;
  };
  const Case cases[] = {
      {"an empty file", [](const fs::path& lock, const fs::path&) { WriteBytes(lock, ""); }, true},
      {"a file with bytes", [](const fs::path& lock, const fs::path&) { WriteBytes(lock, "x"); }, false},
      {"a link to a file elsewhere",
       [](const fs::path& lock, const fs::path& outside) { fs::create_symlink(outside / "TOOLS.INI", lock); }, false},
      {"a second name of a file elsewhere",
       [](const fs::path& lock, const fs::path& outside) { fs::create_hard_link(outside / "empty", lock); }, false},
      {"a folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(false);
    WriteBytes(dir.Path() / "Outside" / "empty", "");
    const fs::path lock = dir.Path() / "Keil" / "TOOLS.INI.linksetup-lock";
    c.plant(lock, dir.Path() / "Outside");
    const int exitCode = RunScript(ParseArguments(std::vector<std::string_view>{"/S"}));
    EXPECT_EQ(exitCode, c.taken ? 0 : 1618) << fake::Transcript();
    EXPECT_EQ(fs::exists(fs::symlink_status(lock)), !c.taken);
    EXPECT_EQ(ReadBytes(dir.Path() / "Outside" / "TOOLS.INI"), kLinked);
    EXPECT_TRUE(fs::exists(dir.Path() / "Outside" / "empty"));
    fs::remove_all(lock);
  }
}

// The log is never opened through a link: not at its name, not through a
// folder on its way that a standard user's link leads through; the run
// goes on without it, having said why.
TEST_F(HeldFolderTest, TheLogIsNeverOpenedThroughALink) {
  struct Case {
    const char* name;
    std::string log;  // relative to the work folder
    std::function<void(const fs::path& work)> plant;
  };
  const Case cases[] = {
      {"a link at its name", "run.log",
       [](const fs::path& work) { fs::create_symlink(work / "Outside" / "TOOLS.INI", work / "run.log"); }},
      {"a linked folder on its way", "Logs/run.log",
       [](const fs::path& work) { fs::create_directory_symlink(work / "Outside", work / "Logs"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(false);
    c.plant(dir.Path());
    const std::string logArgument = "/log=" + dir / c.log;
    const int exitCode = RunScript(ParseArguments(std::vector<std::string_view>{"/S", logArgument}));
    EXPECT_EQ(exitCode, 0) << fake::Transcript();
    EXPECT_EQ(AllFiles(dir.Path() / "Outside"), kOutside);
    EXPECT_NE(fake::Transcript().find(kCauseLink), std::string::npos) << fake::Transcript();
    fs::remove(dir.Path() / c.log);
    fs::remove(dir.Path() / "Logs");
  }
}

}  // namespace
}  // namespace app
