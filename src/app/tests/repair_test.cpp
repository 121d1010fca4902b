// /repair: the kit made whole again in every Keil folder its entry lists,
// each at the version listed for it, from that version's kept copy.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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
const std::string kLinked = "[C51]\r\nTDRV8=BIN\\ZA.DLL #ZA51\r\nTDRV0=BIN\\A.DLL\r\n";
const KitIdentity kKit{"Zantor Driver", "Zantor", "2.1"};

std::string Script(const std::string& version) {
  return "[PRINTF_BEGIN]\nBanner\n[PRINTF_END]\n"
         "[KIT_BEGIN]\nName=Zantor Driver\nPublisher=Zantor\nVersion=" + version + "\n[KIT_END]\n"
         "[LINK_BEGIN]\nTDRV8=BIN\\ZA.DLL #ZA51\n[LINK_END]\n";
}

class RepairTest : public ::testing::Test {
 public:
  void SetUp() override {
    fake::Reset();
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
    testing_support::RegisterKeil(root, "Keil");
    Keil("Keil");
    Kit("2.1", "a2");
    testing_support::SetUpRunningProgram(dir.Path());
  }
  void Keil(const std::string& folder) {
    WriteBytes(dir.Path() / folder / "TOOLS.INI", kToolsIni);
    WriteBytes(dir.Path() / folder / "C51" / "BIN" / "MON51.DLL", "keil");
  }
  void Kit(const std::string& version, const std::string& dll) {
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", Script(version));
    WriteBytes(dir.Path() / "DLL" / "ZA.DLL", dll);
  }
  int Run(std::vector<std::string_view> arguments) {
    arguments.push_back("/lang=en");
    return RunScript(ParseArguments(arguments));
  }
  static std::string Key() { return std::string(discovery::kUninstallRoot) + "\\" + EntryKeyName(kKit); }
  static std::string KeptWindowsPath(const std::string& version) {
    return "C:\\Program Files\\LinkSetup\\" + EntryKeyName(kKit) + "\\" + version + "\\LinkSetup.exe";
  }
  std::string Said(std::size_t from) const { return fake::Transcript().substr(from); }
  // Every file below the folder with its bytes and its time.
  std::map<std::string, std::pair<std::string, fs::file_time_type>> Files(const std::string& folder) const {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.Path() / folder)) {
      if (entry.is_regular_file()) files[entry.path().string()] = {ReadBytes(entry.path()), entry.last_write_time()};
    }
    return files;
  }

  TempWorkDir dir;
  const std::string root = dir.Windows("Keil");
};

// Keil reinstalled over itself: TOOLS.INI reset under two listed folders of
// two versions. Each is whole again, each from its own version: this
// version's folder by this run, the other's by its kept copy, started for
// it alone; the entry stays as it was.
TEST_F(RepairTest, AResetToolsIniIsWholeAgainInEveryListedFolder) {
  ASSERT_EQ(Run({"/S"}), 0);
  Keil("Other");
  const std::string other = dir.Windows("Other");
  Kit("1.0", "a1");
  ASSERT_EQ(Run({"/S", "/keil=" + other}), 0);
  Kit("2.1", "a2");
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
  WriteBytes(dir.Path() / "Other" / "TOOLS.INI", kToolsIni);
  const std::optional<std::string> list = fake::ValueOf(Key(), "LinkSetupRoots");
  const std::optional<std::string> version = fake::ValueOf(Key(), "DisplayVersion");
  std::vector<std::string> started;
  fake::OnRunProgram([&](const std::string& path, const std::string& arguments) {
    started.push_back(path + " " + arguments);
    WriteBytes(dir.Path() / "Other" / "TOOLS.INI", kLinked);  // what that copy's repair does
    return 0;
  });
  const std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/S", "/repair"}), 0) << Said(mark);
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kLinked);
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL"), "a2");
  EXPECT_EQ(started, std::vector<std::string>{KeptWindowsPath("1.0") + " /repair /S \"/keil=" + other + "\" /lang=en"});
  EXPECT_EQ(fake::ValueOf(Key(), "LinkSetupRoots"), list) << "the entry as it was";
  EXPECT_EQ(fake::ValueOf(Key(), "DisplayVersion"), version);
  EXPECT_EQ(Said(mark).find("Registered"), std::string::npos) << Said(mark);

  // A copy of a release before /repair refuses it: it is started again to
  // install its kit there.
  started.clear();
  WriteBytes(dir.Path() / "Other" / "TOOLS.INI", kToolsIni);
  fake::OnRunProgram([&](const std::string& path, const std::string& arguments) {
    started.push_back(path + " " + arguments);
    return arguments.find("/repair") != std::string::npos || arguments.find("/lang") != std::string::npos
               ? kExitBadArguments
               : 0;
  });
  EXPECT_EQ(Run({"/S", "/repair"}), 0);
  const std::string keil = " \"/keil=" + other + "\"";
  EXPECT_EQ(started, (std::vector<std::string>{KeptWindowsPath("1.0") + " /repair /S" + keil + " /lang=en",
                                               KeptWindowsPath("1.0") + " /repair /S" + keil,
                                               KeptWindowsPath("1.0") + " /S" + keil + " /lang=en",
                                               KeptWindowsPath("1.0") + " /S" + keil}));

  // The other version's copy is busy, or finds a newer driver there: its
  // answer is the run's, not a failure.
  for (const int answer : {kExitBusy, kExitNewerInstalled}) {
    SCOPED_TRACE(answer);
    WriteBytes(dir.Path() / "Other" / "TOOLS.INI", kToolsIni);
    fake::OnRunProgram([&](const std::string&, const std::string&) { return answer; });
    EXPECT_EQ(Run({"/S", "/repair"}), answer);
  }
}

// A folder that is whole already is said to be, and nothing is written:
// every file there keeps its bytes and its time, the entry its values.
TEST_F(RepairTest, AWholeFolderIsLeftAlone) {
  ASSERT_EQ(Run({"/S"}), 0);
  const auto before = Files("Keil");
  const std::optional<std::string> date = fake::ValueOf(Key(), "InstallDate");
  const std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/S", "/repair"}), 0);
  EXPECT_NE(Said(mark).find("whole already, nothing to repair: " + root + "\n"), std::string::npos) << Said(mark);
  EXPECT_EQ(Files("Keil"), before);
  EXPECT_EQ(fake::ValueOf(Key(), "InstallDate"), date);
}

// A listed folder that is gone, or that can no longer take the driver, is
// named with why; it stays listed and the run fails.
TEST_F(RepairTest, AFolderThatCannotBeRepairedStaysListed) {
  ASSERT_EQ(Run({"/S"}), 0);
  Keil("B");
  const std::string b = dir.Windows("B");
  ASSERT_EQ(Run({"/S", "/keil=" + b}), 0);
  const std::optional<std::string> list = fake::ValueOf(Key(), "LinkSetupRoots");
  fs::remove_all(dir.Path() / "Keil");
  WriteBytes(dir.Path() / "B" / "TOOLS.INI", "[ARM]\r\n");
  const std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/S", "/repair"}), 1);
  const std::string said = Said(mark);
  EXPECT_NE(said.find("cannot repair " + root + ": the folder is gone\n    to take it off the entry: /uninstall \"/keil=" +
                      root + "\"\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("cannot repair " + b + ": "), std::string::npos) << said;
  EXPECT_EQ(fake::ValueOf(Key(), "LinkSetupRoots"), list);
  EXPECT_TRUE(said.ends_with("The repair failed, see the messages above\n\n\n")) << said;
  // As the hint says: the gone folder comes off the entry, the other stays.
  EXPECT_EQ(Run({"/uninstall", "/keil=" + root, "/S"}), 0) << Said(mark);
  EXPECT_EQ(fake::ValueOf(Key(), "LinkSetupRoots"), b + "|2.1" + '\0' + '\0');
}

// The version rule holds as for an install: a newer driver there refuses
// the folder with 1638; /force repairs it.
TEST_F(RepairTest, ANewerDriverThereIsKeptUnlessForced) {
  Kit("2.1", testing_support::ProgramFileWithVersion({2, 1, 0, 0}));
  ASSERT_EQ(Run({"/S"}), 0);
  const std::string newer = testing_support::ProgramFileWithVersion({2, 3, 0, 0});
  WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL", newer);
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
  EXPECT_EQ(Run({"/S", "/repair"}), kExitNewerInstalled);
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL"), newer);
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kToolsIni);
  EXPECT_EQ(Run({"/S", "/repair", "/force"}), 0);
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kLinked);
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL"),
            testing_support::ProgramFileWithVersion({2, 1, 0, 0}));
}

// /check /repair says what a repair would do and changes nothing.
TEST_F(RepairTest, CheckShowsTheRepair) {
  ASSERT_EQ(Run({"/S"}), 0);
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
  const std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/check", "/repair"}), 0) << Said(mark);
  const std::string said = Said(mark);
  EXPECT_NE(said.find("would copy into " + root + "\\C51\\BIN:"), std::string::npos) << said;
  EXPECT_NE(said.find("+TDRV8=BIN\\ZA.DLL #ZA51"), std::string::npos) << said;
  EXPECT_EQ(said.find("would register"), std::string::npos) << "the entry stays as it is: " << said;
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kToolsIni);
}

// Without an entry, or with /keil= of a folder the entry does not list,
// there is nothing to repair: 1639, nothing written, no pause.
TEST_F(RepairTest, RefusedWhereThereIsNothingToRepair) {
  EXPECT_EQ(Run({"/repair"}), kExitBadArguments);
  EXPECT_NE(fake::Transcript().find("the kit's entry lists no Keil folder: nothing to repair\n"), std::string::npos)
      << fake::Transcript();
  EXPECT_EQ(fake::Commands(), std::vector<std::string>{}) << "no pause";
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kToolsIni);

  ASSERT_EQ(Run({"/S"}), 0);
  Keil("Unlisted");
  const std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/S", "/repair", "/keil=" + dir.Windows("Unlisted")}), kExitBadArguments);
  EXPECT_NE(Said(mark).find("The kit's entry does not list this Keil folder: " + dir.Windows("Unlisted")),
            std::string::npos)
      << Said(mark);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// /list calls a folder repairable (in its text and its JSON) exactly where
// /repair writes: a folder listed at this version that is not whole, for
// whatever reason, and can take the driver.
TEST_F(RepairTest, RepairableIsWhereTheRepairWrites) {
  struct Case {
    const char* what;
    std::function<void(RepairTest&)> change;
    bool repairable;
  };
  const Case cases[] = {
      {"whole", [](RepairTest&) {}, false},
      {"its driver line gone", [](RepairTest& t) { WriteBytes(t.dir.Path() / "Keil" / "TOOLS.INI", kToolsIni); }, true},
      {"its driver file gone", [](RepairTest& t) { fs::remove(t.dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL"); },
       true},
      {"both gone (Keil reinstalled)",
       [](RepairTest& t) {
         WriteBytes(t.dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
         fs::remove(t.dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL");
       },
       true},
      {"its line edited by hand",
       [](RepairTest& t) {
         WriteBytes(t.dir.Path() / "Keil" / "TOOLS.INI", "[C51]\r\nTDRV8=BIN\\ZA.DLL #ZA51 (mine)\r\nTDRV0=BIN\\A.DLL\r\n");
       },
       true},
      {"its file changed", [](RepairTest& t) { WriteBytes(t.dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL", "zz"); },
       true},
      {"no TOOLS.INI any more", [](RepairTest& t) { fs::remove(t.dir.Path() / "Keil" / "TOOLS.INI"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_EQ(Run({"/S"}), 0) << fake::Transcript();
    c.change(*this);
    const std::size_t mark = fake::Transcript().size();
    ASSERT_EQ(Run({"/list", "/json"}), 0);
    const nlohmann::json listing = nlohmann::json::parse(Said(mark));
    ASSERT_EQ(listing["keils"].size(), 1u);
    EXPECT_EQ(listing["keils"][0]["repairable"], c.repairable) << listing.dump(2);
    const std::size_t text = fake::Transcript().size();
    Run({"/list"});
    EXPECT_EQ(Said(text).find("/repair makes it whole") != std::string::npos, c.repairable) << Said(text);
    const auto before = Files("Keil");
    Run({"/S", "/repair"});
    EXPECT_EQ(Files("Keil") != before, c.repairable) << "what /repair did: " << Said(text);
  }
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// A folder of another version that is gone is said so, and its kept copy
// is not started: a copy from before /repair would install there instead,
// and only fail ("Path not found").
TEST_F(RepairTest, AGoneFolderOfAnotherVersionStartsNoKeptCopy) {
  ASSERT_EQ(Run({"/S"}), 0);
  Keil("Other");
  const std::string other = dir.Windows("Other");
  Kit("1.0", "a1");
  ASSERT_EQ(Run({"/S", "/keil=" + other}), 0);
  Kit("2.1", "a2");
  fs::remove_all(dir.Path() / "Other");
  std::vector<std::string> started;
  fake::OnRunProgram([&](const std::string& path, const std::string& arguments) {
    started.push_back(path + " " + arguments);
    return 0;
  });
  const std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/S", "/repair"}), 1);
  EXPECT_EQ(started, std::vector<std::string>{});
  EXPECT_NE(Said(mark).find("cannot repair " + other + ": the folder is gone\n    to take it off the entry: "
                            "/uninstall \"/keil=" + other + "\"\n"),
            std::string::npos)
      << Said(mark);
}

}  // namespace
}  // namespace app
