// Every Keil on the machine: /list and its JSON, the kit's state in each,
// /all over several folders, and the question of an interactive install.
#include "app/run/keils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/entry/registration.h"
#include "app/script_runner.h"
#include "app/run/sections.h"
#include "discovery/keil_search.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform_fake.h"
#include "test_support/program_image.h"
#include "test_support/temp_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;

const std::string kEntry = "TDRV8=BIN\\ZA.DLL #ZA51";
const std::string kToolsIni = "[C51]\r\nTDRV0=BIN\\A.DLL\r\n";
const std::string kLinked = "[C51]\r\nTDRV8=BIN\\ZA.DLL #ZA51\r\nTDRV0=BIN\\A.DLL\r\n";
const std::string kScript = "[PRINTF_BEGIN]\nZantor\n[PRINTF_END]\n"
                            "[KIT_BEGIN]\nName=Zantor Driver\nPublisher=Zantor\nVersion=2.1\n[KIT_END]\n"
                            "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n";
const std::string kKeilKey32 = "SOFTWARE\\Wow6432Node\\Keil\\Products\\C51";

class KeilListTest : public ::testing::Test {
 public:
  void SetUp() override {
    fake::Reset();
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
    fake::AddKey(discovery::kUninstallRoot);
    fake::AddKey(discovery::kUninstallRoot32);
    fake::SetFixedDrives("");
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript);
    WriteBytes(dir.Path() / "DLL" / "ZA.DLL", "a2");
    testing_support::SetUpRunningProgram(dir.Path());
  }
  // A Keil folder below the working directory, listed in the uninstall
  // list under `name` unless that is empty.
  std::string Keil(const std::string& folder, const std::string& toolsIni = kToolsIni, bool bin = true,
                   const std::string& name = "") {
    if (!toolsIni.empty()) WriteBytes(dir.Path() / folder / "TOOLS.INI", toolsIni);
    fs::create_directories(dir.Path() / folder / "C51" / (bin ? "BIN" : "HLP"));
    const std::string root = dir.Windows(folder);
    const std::string entry = std::string(discovery::kUninstallRoot) + "\\" + (name.empty() ? folder : name);
    fake::SetString(entry, "DisplayName", "Keil " + folder);
    fake::SetString(entry, "InstallLocation", root);
    fake::AddKey(std::string(discovery::kUninstallRoot) + "\\Keil " + folder);  // its product key
    return root;
  }
  int Run(std::vector<std::string_view> arguments) {
    arguments.push_back("/lang=en");
    return RunScript(ParseArguments(arguments));
  }
  nlohmann::json ListJson() {
    const std::size_t mark = fake::Transcript().size();
    EXPECT_EQ(Run({"/list", "/json"}), 0);
    return nlohmann::json::parse(fake::Transcript().substr(mark));
  }
  std::string Roots() const {
    const std::string key = std::string(discovery::kUninstallRoot) + "\\" +
                            EntryKeyName({"Zantor Driver", "Zantor", "2.1"});
    return fake::ValueOf(key, "LinkSetupRoots").value_or("");
  }

  TempWorkDir dir;
};

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Every source in its order, each folder once; what /list writes is nothing.
TEST_F(KeilListTest, EverySourceEachFolderOnce) {
  const std::string a = Keil("A");
  const std::string mdk = Keil("MDK", "[ARM]\r\nTDRV0=BIN\\X.DLL\r\n");
  // Keil's own key names A again (another case, a trailing backslash) and B.
  WriteBytes(dir.Path() / "B" / "TOOLS.INI", kToolsIni);
  fs::create_directories(dir.Path() / "B" / "C51" / "BIN");
  fake::SetString(kKeilKey32, "Path", dir.Windows("B") + "\\C51\\");
  const nlohmann::json list = ListJson();
  ASSERT_EQ(list["keils"].size(), 3u) << list.dump(2);
  EXPECT_EQ(list["keils"][0]["folder"], a);
  EXPECT_EQ(list["keils"][0]["foundBy"], "uninstall-list");
  EXPECT_EQ(list["keils"][1]["folder"], mdk);
  EXPECT_EQ(list["keils"][1]["canTakeDriver"], false);
  EXPECT_EQ(list["keils"][1]["whyNot"], "no-place");
  EXPECT_EQ(list["keils"][2]["folder"], dir.Windows("B"));
  EXPECT_EQ(list["keils"][2]["foundBy"], "keil-key");
  EXPECT_EQ(list["keils"][0]["chosen"], true) << "the last listed record that can take the driver";
  EXPECT_EQ(list["kit"]["name"], "Zantor Driver");
  EXPECT_EQ(list["kit"]["kind"], "folder");
  EXPECT_EQ(list["entryKey"], "HKEY_LOCAL_MACHINE\\" + std::string(discovery::kUninstallRoot) + "\\" +
                                  EntryKeyName({"Zantor Driver", "Zantor", "2.1"}));
  for (const fake::Op op : fake::CallLog()) {
    EXPECT_NE(op, fake::Op::kCreateKey);
    EXPECT_NE(op, fake::Op::kSetValue);
    EXPECT_NE(op, fake::Op::kWriteWholeFile);
    EXPECT_NE(op, fake::Op::kTakeLock);
    EXPECT_NE(op, fake::Op::kRunCommand) << "no pause";
  }

  fake::Reset();
  fake::AddKey(discovery::kUninstallRoot);
  fake::SetFixedDrives("");
  EXPECT_EQ(Run({"/list"}), 2) << "no Keil anywhere";
}

// The kit's state in a folder, as /list and its JSON say it.
TEST_F(KeilListTest, TheKitsStateInEachFolder) {
  struct Case {
    const char* name;
    std::string toolsIni;
    std::string dll;  // empty: none there
    std::string state;
    std::string said;
  };
  const Case cases[] = {
      {"not installed", kToolsIni, "", "not-installed", "this kit: not installed"},
      {"whole", kLinked, "a2", "whole", "this kit: installed and whole"},
      {"another version", "[C51]\r\nTDRV8=BIN\\ZA.DLL (\"old\") #ZA51\r\n", "a1", "other-version",
       "this kit: installed at another version"},
      {"lines without files", kLinked, "", "damaged", "this kit: damaged (lines without files)"},
      {"files without lines (TOOLS.INI reset)", kToolsIni, "a2", "damaged", "this kit: damaged (files without lines)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Keil("K", c.toolsIni);
    if (!c.dll.empty()) WriteBytes(dir.Path() / "K" / "C51" / "BIN" / "ZA.DLL", c.dll);
    EXPECT_EQ(ListJson()["keils"][0]["state"], c.state);
    EXPECT_EQ(Run({"/list"}), 0);
    EXPECT_NE(fake::Transcript().find(c.said), std::string::npos) << fake::Transcript();
    // Only a damaged folder that the kit's entry lists is for /repair; none
    // is listed here.
    EXPECT_EQ(ListJson()["keils"][0]["repairable"], false);
    if (c.state == "damaged") {
      // An install makes it whole again.
      EXPECT_EQ(Run({"/S"}), 0);
      EXPECT_EQ(ListJson()["keils"][0]["state"], "whole");
    }
  }

  // A damaged folder that the entry lists: /repair makes it whole.
  SetUp();
  Keil("K");
  ASSERT_EQ(Run({"/S"}), 0);
  WriteBytes(dir.Path() / "K" / "TOOLS.INI", kToolsIni);
  EXPECT_EQ(ListJson()["keils"][0]["repairable"], true);
  std::size_t at = fake::Transcript().size();
  EXPECT_EQ(Run({"/list"}), 0);
  EXPECT_NE(fake::Transcript().find("    /repair makes it whole\n", at), std::string::npos) << fake::Transcript().substr(at);

  // A damaged folder that cannot take the driver is in one state, with the
  // reason and what would mend it: C51 deleted under the kit's lines, or
  // TOOLS.INI reset to one without [C51] under the kit's files.
  SetUp();
  Keil("K", kLinked, false);
  nlohmann::json list = ListJson();
  EXPECT_EQ(list["keils"][0]["state"], "damaged");
  EXPECT_EQ(list["keils"][0]["whyNot"], "no-bin");
  std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/list"}), 0);
  std::string said = fake::Transcript().substr(mark);
  EXPECT_NE(said.find("this kit: damaged (lines without files), and the folder cannot take the driver: no C51\\BIN "
                      "folder; nothing can make it whole until its C51\\BIN folder is back\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("cannot take the driver: no C51\\BIN folder\n"), std::string::npos) << "not twice: " << said;
  EXPECT_EQ(said.find("an install into it makes it whole"), std::string::npos) << said;

  SetUp();
  Keil("K", "[ARM]\r\n");
  WriteBytes(dir.Path() / "K" / "C51" / "BIN" / "ZA.DLL", "a2");
  mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/list"}), 0);
  said = fake::Transcript().substr(mark);
  EXPECT_NE(said.find("this kit: damaged (files without lines), and the folder cannot take the driver: "), std::string::npos)
      << said;
  EXPECT_NE(said.find("; once that is mended, an install makes it whole\n"), std::string::npos) << said;
  EXPECT_EQ(said.find("an install into it makes it whole"), std::string::npos) << said;
}

// /all: every folder that can take the driver, the banner once; a folder
// that fails undoes nothing of the others, and the entry lists those done.
TEST_F(KeilListTest, AllInstallsIntoEveryFolderThatCanTakeTheDriver) {
  const std::string a = Keil("A");
  const std::string b = Keil("B");
  const std::string c = Keil("C");
  Keil("MDK", "[ARM]\r\n");
  // Another program holds B's namesake of the driver: B fails.
  WriteBytes(dir.Path() / "B" / "C51" / "BIN" / "ZA.DLL", "other");
  fake::HoldFile(dir.Windows("B") + "\\C51\\BIN\\ZA.DLL", true);
  EXPECT_EQ(Run({"/S", "/all"}), 1);
  const std::string transcript = fake::Transcript();
  EXPECT_EQ(ReadBytes(dir.Path() / "A" / "TOOLS.INI"), kLinked);
  EXPECT_EQ(ReadBytes(dir.Path() / "C" / "TOOLS.INI"), kLinked);
  EXPECT_EQ(ReadBytes(dir.Path() / "MDK" / "TOOLS.INI"), "[ARM]\r\n");
  EXPECT_FALSE(fs::exists(dir.Path() / "MDK" / "C51" / "BIN" / "ZA.DLL"));
  EXPECT_EQ(transcript.find("Zantor\n"), transcript.rfind("Zantor\n")) << "the banner once";
  EXPECT_NE(transcript.find("not done: " + b + " (failed)\ndone: " + a + ", " + c + "\n"), std::string::npos)
      << transcript;
  EXPECT_TRUE(transcript.ends_with("The install failed, see the messages above\n\n\n")) << transcript;
  EXPECT_EQ(Roots(), a + "|2.1" + '\0' + c + "|2.1" + '\0' + '\0');

  // /uninstall /all: the listed folders, then every other one that holds
  // something of the kit.
  Keil("D");
  WriteBytes(dir.Path() / "D" / "C51" / "BIN" / "ZA.DLL", "a2");  // the driver put there by hand
  EXPECT_EQ(Run({"/S", "/uninstall", "/all"}), 0) << fake::Transcript();
  EXPECT_EQ(ReadBytes(dir.Path() / "B" / "C51" / "BIN" / "ZA.DLL"), "other") << "not the kit's";
  for (const char* folder : {"A", "C", "D"}) {
    EXPECT_FALSE(fs::exists(dir.Path() / folder / "C51" / "BIN" / "ZA.DLL")) << folder;
    EXPECT_EQ(ReadBytes(dir.Path() / folder / "TOOLS.INI"), kToolsIni) << folder;
  }
  EXPECT_EQ(Roots(), "");

  // /check /all: each folder's plan (B's driver is still held: a warning),
  // nothing written.
  const std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/check", "/all"}), 1);
  const std::string plans = fake::Transcript().substr(mark);
  for (const std::string& folder : {a, c, dir.Windows("D")}) {
    EXPECT_NE(plans.find("would copy into " + folder + "\\C51\\BIN:"), std::string::npos) << folder << plans;
  }
  // Then the entry as the run would leave it, once: every folder it would
  // list (B's held driver would fail only B's copy, which /check warns of).
  const std::size_t lists = plans.find("would list ");
  EXPECT_GT(lists, plans.rfind("would copy into ")) << plans;
  EXPECT_NE(plans.find("would list " + a + "|2.1\nwould list " + b + "|2.1\nwould list " + c + "|2.1\nwould list " +
                       dir.Windows("D") + "|2.1\n"),
            std::string::npos)
      << plans;
  EXPECT_EQ(CountOf(plans, "would register "), 1u) << plans;
  EXPECT_EQ(Roots(), "");

  // /check of a Keil whose link section would write nothing lists nothing.
  const std::string mdk = dir.Windows("MDK");
  const std::size_t before = fake::Transcript().size();
  Run({"/check", "/keil=" + mdk});
  const std::string nothing = fake::Transcript().substr(before);
  EXPECT_NE(nothing.find("this link section would write nothing"), std::string::npos) << nothing;
  EXPECT_EQ(nothing.find("would list "), std::string::npos) << nothing;
}

// /check /all: each folder in the entry as the run would leave it once,
// however many link sections it has; without a Keil that can take the
// driver, the script's findings still, and the exit code of /check.
TEST_F(KeilListTest, CheckAllListsEachFolderOnceAndSaysItsFindings) {
  const std::string a = Keil("A");
  const std::string b = Keil("B");
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript + "[LINK_BEGIN]\nTDRV9=BIN\\ZB.DLL #ZB51\n[LINK_END]\n");
  std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/check", "/all"}), 0) << fake::Transcript().substr(mark);
  const std::string plans = fake::Transcript().substr(mark);
  EXPECT_EQ(CountOf(plans, "would list " + a + "|2.1\n"), 1u) << plans;
  EXPECT_EQ(CountOf(plans, "would list " + b + "|2.1\n"), 1u) << plans;

  // No Keil takes the driver; the script has a line without a tag.
  SetUp();
  Keil("MDK", "[ARM]\r\n");
  const std::string warned = kScript + "[LINK_BEGIN]\nTDRV9=BIN\\ZB.DLL\n[LINK_END]\n";
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", warned);
  for (const std::vector<std::string_view>& command :
       {std::vector<std::string_view>{"/check"}, {"/check", "/all"}}) {
    SCOPED_TRACE(command.back());
    mark = fake::Transcript().size();
    EXPECT_EQ(Run(command), 1) << fake::Transcript().substr(mark);
    EXPECT_NE(fake::Transcript().find("warning: line 13: ignored: no \"#\" starts a tag", mark), std::string::npos)
        << fake::Transcript().substr(mark);
  }
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", kScript);
  mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/check", "/all"}), 2) << "no Keil, nothing else to say: " << fake::Transcript().substr(mark);
}

// An uninstall entry whose key is not its display name (a GUID, or "Keil
// C51" for "Keil C51 V9.06"): no key is named after the name, so the list's
// report finds nothing there; /list and the further look find it.
TEST_F(KeilListTest, AnEntryUnderAnotherKeyIsFound) {
  for (const std::string key : {"{8D5A1E2C-3F4B-4C6D-9E8F-0A1B2C3D4E5F}", "Keil C51"}) {
    SCOPED_TRACE(key);
    SetUp();
    WriteBytes(dir.Path() / "G" / "TOOLS.INI", kToolsIni);
    fs::create_directories(dir.Path() / "G" / "C51" / "BIN");
    const std::string entry = std::string(discovery::kUninstallRoot) + "\\" + key;
    fake::SetString(entry, "DisplayName", "Keil C51 V9.06");
    fake::SetString(entry, "InstallLocation", dir.Windows("G"));
    const nlohmann::json list = ListJson();
    ASSERT_EQ(list["keils"].size(), 1u) << list.dump();
    EXPECT_EQ(list["keils"][0]["folder"], dir.Windows("G"));
    EXPECT_EQ(list["keils"][0]["foundBy"], "uninstall-entry");
    EXPECT_EQ(list["keils"][0]["foundWhere"], "HKEY_LOCAL_MACHINE\\" + entry);
    EXPECT_EQ(Run({"/S"}), 0) << fake::Transcript();
    EXPECT_EQ(ReadBytes(dir.Path() / "G" / "TOOLS.INI"), kLinked);
  }
  // Where a key is named after it, the list's report finds it, as ever:
  // once, by the uninstall list.
  SetUp();
  const std::string a = Keil("A", kToolsIni, true, "{GUID-A}");
  const nlohmann::json list = ListJson();
  ASSERT_EQ(list["keils"].size(), 1u) << list.dump();
  EXPECT_EQ(list["keils"][0]["foundBy"], "uninstall-list");
}

// /list /json stays one JSON document when an uninstall root cannot be
// opened: the root is a field of it; the plain /list says "error" as ever.
TEST_F(KeilListTest, TheJsonIsOneDocumentWhateverTheRegistryHolds) {
  const std::string a = Keil("A");
  fake::DenyOpen(discovery::kUninstallRoot32);
  const nlohmann::json list = ListJson();
  EXPECT_EQ(list["unreadableRoots"], nlohmann::json::array({std::string("HKLM\\") + discovery::kUninstallRoot32}));
  ASSERT_EQ(list["keils"].size(), 1u);
  EXPECT_EQ(list["keils"][0]["folder"], a);
  const std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/list"}), 0);
  EXPECT_EQ(fake::Transcript().substr(mark, 6), "error\n");
  SetUp();
  Keil("A");
  EXPECT_EQ(ListJson()["unreadableRoots"], nlohmann::json::array());
}

// /all is one run over every folder: the banner once before the first, the
// closing text once after the last (none once a folder failed), and one
// wait of 30 s for other runs, said once, however many folders are busy.
TEST_F(KeilListTest, AllIsOneRunOverEveryFolder) {
  const std::string script = "[PRINTF_BEGIN]\nBanner\n[PRINTF_END]\n"
                             "[KIT_BEGIN]\nName=Zantor Driver\nPublisher=Zantor\nVersion=2.1\n[KIT_END]\n"
                             "[LINK_BEGIN]\n" + kEntry + "\n[LINK_END]\n"
                             "[PRINTF_BEGIN]\nBetween\n[PRINTF_END]\n"
                             "[REMOVE_BEGIN]\nTDRV7=BIN\\OLD.DLL #OLD\n[REMOVE_END]\n"
                             "[PRINTF_BEGIN]\nDone, restart uVision\n[PRINTF_END]\n";
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", script);
  const std::string a = Keil("A");
  const std::string b = Keil("B");
  const std::string c = Keil("C");
  EXPECT_EQ(Run({"/S", "/all"}), 0);
  std::string transcript = fake::Transcript();
  const std::size_t banner = transcript.find("Banner\n");
  const std::size_t between = transcript.find("Between\n");
  const std::size_t done = transcript.find("Done, restart uVision\n");
  EXPECT_EQ(CountOf(transcript, "Banner\n"), 1u) << transcript;
  EXPECT_EQ(CountOf(transcript, "Between\n"), 1u) << "during the first folder only";
  EXPECT_EQ(CountOf(transcript, "Done, restart uVision\n"), 1u);
  EXPECT_LT(banner, transcript.find(a)) << transcript;
  EXPECT_LT(between, transcript.find(b + "\\C51\\BIN")) << transcript;
  EXPECT_GT(done, transcript.rfind(c + "\\C51\\BIN")) << "after the last folder: " << transcript;
  // The Keil records before the first folder only; the summary before the
  // closing text, which is the run's last word.
  EXPECT_EQ(CountOf(transcript, "Keil installation records:\n"), 1u) << transcript;
  EXPECT_LT(transcript.find("Keil installation records:\n"), transcript.find(a + "\\C51\\BIN")) << transcript;
  const std::size_t summary = transcript.find("done: " + a + ", " + b + ", " + c + "\n");
  EXPECT_LT(summary, done) << transcript;
  EXPECT_EQ(transcript.find_first_not_of("\n", done + std::string("Done, restart uVision\n").size()),
            transcript.rfind("{cp ")) << "nothing said after the closing text: " << transcript;
  for (const std::vector<std::string_view>& again :
       {std::vector<std::string_view>{"/check", "/all"}, {"/S", "/uninstall", "/all"}, {"/S", "/all"}}) {
    SCOPED_TRACE(again[1]);
    const std::size_t from = fake::Transcript().size();
    Run(again);
    EXPECT_EQ(CountOf(fake::Transcript().substr(from), "Keil installation records:\n"), 1u)
        << fake::Transcript().substr(from);
  }

  // /uninstall /all: the banner once, nothing of what follows an install.
  std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/S", "/uninstall", "/all"}), 0);
  transcript = fake::Transcript().substr(mark);
  EXPECT_EQ(CountOf(transcript, "Banner\n"), 1u) << transcript;
  EXPECT_EQ(CountOf(transcript, "Done, restart uVision\n"), 0u) << transcript;

  // Two of three busy: one budget of 30 s for the run, said once, 1618;
  // the folder that was free gets the driver.
  fake::HoldLock(a + "\\TOOLS.INI.linksetup-lock");
  fake::HoldLock(c + "\\TOOLS.INI.linksetup-lock");
  const std::uint64_t start = fake::Now();
  mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/S", "/all"}), kExitBusy);
  transcript = fake::Transcript().substr(mark);
  EXPECT_EQ(CountOf(transcript, "Waiting for another installer...\n"), 1u) << transcript;
  EXPECT_GE(fake::Now() - start, kLockWaitMs);
  EXPECT_LT(fake::Now() - start, kLockWaitMs + 1000) << "one wait for the whole run";
  EXPECT_EQ(ReadBytes(dir.Path() / "B" / "TOOLS.INI"), kLinked);
  EXPECT_EQ(CountOf(transcript, "Done, restart uVision\n"), 0u) << "no words of success: " << transcript;

  // /check and /check /all name the folders busy now; nothing waits.
  const std::string keilA = "/keil=" + a;
  for (const std::vector<std::string_view>& check :
       {std::vector<std::string_view>{"/check", "/all"}, {"/check", keilA}}) {
    SCOPED_TRACE(check[1]);
    const std::uint64_t before = fake::Now();
    mark = fake::Transcript().size();
    EXPECT_EQ(Run(check), 0);
    transcript = fake::Transcript().substr(mark);
    EXPECT_EQ(CountOf(transcript, "Another install is running in " + a + ": the run would wait up to 30 s\n"), 1u)
        << transcript;
    EXPECT_EQ(CountOf(transcript, "Another install is running in " + c + ":"), check[1] == "/all" ? 1u : 0u)
        << transcript;
    EXPECT_EQ(CountOf(transcript, "Another install is running in " + b + ":"), 0u) << transcript;
    EXPECT_EQ(fake::Now(), before) << "a check waits for nobody";
  }

  // /uninstall /all with a listed folder busy: it is visited once, and
  // stays listed.
  fake::HoldLock(a + "\\TOOLS.INI.linksetup-lock", 0);
  fake::HoldLock(c + "\\TOOLS.INI.linksetup-lock", 0);
  ASSERT_EQ(Run({"/S", "/all"}), 0) << fake::Transcript();
  fake::HoldLock(b + "\\TOOLS.INI.linksetup-lock");
  mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/S", "/uninstall", "/all"}), kExitBusy);
  transcript = fake::Transcript().substr(mark);
  EXPECT_EQ(CountOf(transcript, "TOOLS.INI is in use by another installer: "), 1u) << transcript;
  EXPECT_NE(transcript.find("not done: " + b + " (busy)\ndone: " + a + ", " + c + "\n"), std::string::npos)
      << transcript;
}

// No words of success after a failure: once a link section did not land,
// the print sections after it are not written; those before it are.
TEST_F(KeilListTest, NoClosingTextAfterAFailedLinkSection) {
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini",
             "[PRINTF_BEGIN]\nBanner\n[PRINTF_END]\n[LINK_BEGIN]\n" + kEntry +
                 "\n[LINK_END]\n[PRINTF_BEGIN]\nDone, restart uVision\n[PRINTF_END]\n");
  const std::string a = Keil("A");
  WriteBytes(dir.Path() / "A" / "C51" / "BIN" / "ZA.DLL", "other");
  fake::HoldFile(a + "\\C51\\BIN\\ZA.DLL", true);
  EXPECT_EQ(Run({"/S"}), 1);
  const std::string transcript = fake::Transcript();
  EXPECT_NE(transcript.find("Banner\n"), std::string::npos);
  EXPECT_EQ(transcript.find("Done, restart uVision"), std::string::npos) << transcript;
  EXPECT_TRUE(transcript.ends_with("The install failed, see the messages above\n\n\n")) << transcript;
  // /check says what a run would do, the closing text with it.
  const std::size_t mark = fake::Transcript().size();
  Run({"/check"});
  EXPECT_NE(fake::Transcript().find("Done, restart uVision", mark), std::string::npos);

  // /all: one folder whose link section did not land is enough.
  Keil("B");
  const std::size_t all = fake::Transcript().size();
  EXPECT_EQ(Run({"/S", "/all"}), 1);
  EXPECT_EQ(fake::Transcript().find("Done, restart uVision", all), std::string::npos) << fake::Transcript().substr(all);
  EXPECT_EQ(ReadBytes(dir.Path() / "B" / "TOOLS.INI"), kLinked) << "the other folder took the driver";
}

// A person at a console chooses where more than one Keil can take the
// driver; without a console, or with one that can, nothing is asked.
TEST_F(KeilListTest, AnInteractiveInstallAsksWhichKeil) {
  struct Case {
    const char* name;
    bool console;
    std::vector<std::string> typed;
    std::vector<std::string> linked;  // the folders that get the driver
    bool asked;
  };
  const Case cases[] = {
      {"a number", true, {"1"}, {"A"}, true},
      {"A for all", true, {"a"}, {"A", "B"}, true},
      {"Enter: the plain choice", true, {""}, {"B"}, true},
      {"the end of input: the plain choice", true, {}, {"B"}, true},
      {"anything else asks again", true, {"x", "9", "1"}, {"A"}, true},
      {"a number with blanks around it", true, {"  2 "}, {"B"}, true},
      {"the last number is taken, not asked again", true, {"2", "1"}, {"B"}, true},
      {"letters around a number ask again", true, {"x1", "1x", "2"}, {"B"}, true},
      {"two numbers ask again", true, {"2 1", "1-1", "2"}, {"B"}, true},
      {"a number with zeros that wraps around asks again", true, {"100001", "00001"}, {"A"}, true},
      {"a long run of digits asks again", true, {"18446744073709551617", "1"}, {"A"}, true},
      {"no console: nothing asked", false, {"1"}, {"B"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Keil("A");
    Keil("B");
    Keil("MDK", "[ARM]\r\n");
    fake::SetInteractive(c.console, c.typed);
    EXPECT_EQ(Run({}), 0);
    const std::string transcript = fake::Transcript();
    EXPECT_EQ(transcript.find("Which one?") != std::string::npos, c.asked) << transcript;
    if (c.asked) {
      EXPECT_NE(transcript.find("[1] " + dir.Windows("A") + "\n"), std::string::npos) << transcript;
      EXPECT_NE(transcript.find("Enter for [2]"), std::string::npos) << "the plain choice is B";
      EXPECT_EQ(transcript.find(dir.Windows("MDK") + "\n    found"), std::string::npos) << "only those that can";
      EXPECT_LT(transcript.find("Zantor\n"), transcript.find("Which one?")) << "the banner first";
      EXPECT_EQ(CountOf(transcript, "Zantor\n"), 1u) << transcript;
      // Each answer it does not take is told what it takes.
      EXPECT_EQ(CountOf(transcript, "Type a number from 1 to 2, A for all, or Enter for [2]\n"),
                CountOf(transcript, "Which one?") - 1)
          << transcript;
    }
    for (const char* folder : {"A", "B"}) {
      const bool linked = std::find(c.linked.begin(), c.linked.end(), folder) != c.linked.end();
      EXPECT_EQ(ReadBytes(dir.Path() / folder / "TOOLS.INI"), linked ? kLinked : kToolsIni) << folder;
    }
  }
  // /S never asks.
  SetUp();
  Keil("A");
  Keil("B");
  fake::SetInteractive(true, {"1"});
  EXPECT_EQ(Run({"/S"}), 0);
  EXPECT_EQ(fake::Transcript().find("Which one?"), std::string::npos);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// A kept copy that a run starts for one folder says its messages and its
// failure, but neither the kit's banner nor its closing text, nor the two
// line feeds of a run's end: it speaks inside the run that started it.
TEST_F(KeilListTest, ARunStartedByARunSaysNoBannerNorClosingText) {
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini",
             "[PRINTF_BEGIN]\nBanner\n[PRINTF_END]\n[LINK_BEGIN]\n" + kEntry +
                 "\n[LINK_END]\n[PRINTF_BEGIN]\nDone, restart uVision\n[PRINTF_END]\n");
  const std::string a = Keil("A");
  fake::SetEnvironment(kStartedByRunVariable, "1");
  EXPECT_EQ(Run({"/S", "/keil=" + a}), 0);
  std::string transcript = fake::Transcript();
  EXPECT_EQ(transcript.find("Banner"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("Done, restart uVision"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("copy .\\DLL\\*"), std::string::npos) << transcript;
  EXPECT_FALSE(transcript.ends_with("\n\n")) << transcript;

  fake::HoldFile(a + "\\C51\\BIN\\ZA.DLL", true);
  WriteBytes(dir.Path() / "A" / "C51" / "BIN" / "ZA.DLL", "other");
  std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/S", "/keil=" + a}), 1);
  transcript = fake::Transcript().substr(mark);
  EXPECT_TRUE(transcript.ends_with("The install failed, see the messages above\n")) << transcript;

  // Unset, the run is a run of its own again.
  fake::SetEnvironment(kStartedByRunVariable, std::nullopt);
  mark = fake::Transcript().size();
  Run({"/S", "/keil=" + a});
  EXPECT_NE(fake::Transcript().find("Banner", mark), std::string::npos);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// Windows tells no names apart by case, and neither does the substitute
// platform: the kit's ZA.DLL is the za.dll that C51\BIN holds.
TEST_F(KeilListTest, ANamesakeInAnotherCaseIsTheSameFile) {
  const std::string a = Keil("A", kLinked);
  WriteBytes(dir.Path() / "A" / "C51" / "BIN" / "za.dll", "a2");
  nlohmann::json list = ListJson();
  ASSERT_EQ(list["keils"].size(), 1u);
  EXPECT_EQ(list["keils"][0]["state"], "whole") << list.dump(2);
  WriteBytes(dir.Path() / "A" / "C51" / "BIN" / "za.dll", "old");
  EXPECT_EQ(ListJson()["keils"][0]["files"][0]["state"], "differs");
  EXPECT_EQ(Run({"/S", "/keil=" + a}), 0) << fake::Transcript();
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path() / "A" / "C51" / "BIN")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names.size(), 1u) << "one file of that name, not two";
  EXPECT_EQ(ReadBytes(dir.Path() / "A" / "C51" / "BIN" / names.front()), "a2");
}

}  // namespace
}  // namespace app
