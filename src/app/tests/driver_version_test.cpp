// A newer driver is never replaced unasked: a file there of a higher
// version, or a higher version that the kit's entry lists for the folder,
// refuses the link section with exit code 1638 before anything changes;
// /force installs anyway and says what it replaced.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/plan.h"
#include "app/entry/registration.h"
#include "app/script_runner.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform.h"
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

// TDRV7 is the entry that the remove section of kScript names, so its survival shows whether that
// section ran.
const std::string kToolsIni = "[C51]\r\nTDRV0=BIN\\A.DLL\r\nTDRV7=BIN\\OLD.DLL #OLD51\r\n";
const std::string kScript =
    "[KIT_BEGIN]\nName=Zantor Driver\nPublisher=Zantor\nVersion={V}\n[KIT_END]\n"
    "[LINK_BEGIN]\nTDRV8=BIN\\ZA.DLL #ZA51\n[LINK_END]\n[REMOVE_BEGIN]\nTDRV7=BIN\\OLD.DLL #OLD51\n[REMOVE_END]\n";

using Version = std::array<std::uint16_t, 4>;
std::string Dll(const Version& version) { return testing_support::ProgramFileWithVersion(version); }
// A DLL with the same version as Dll(version), other bytes: a vendor's rebuild.
std::string Rebuilt(const Version& version) {
  std::string file = Dll(version);
  file[0x210] ^= 1;  // in .text
  return file;
}

class DriverVersionTest : public ::testing::Test {
 public:
  // Tests that loop over cases call this again for each case, so it must undo a whole install: it
  // resets the fake platform and empties the work folder. Without that, the ZA.DLL or the
  // registered version of one case would decide the outcome of the next.
  void SetUp() override {
    fake::Reset();
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) fs::remove_all(entry.path());
    testing_support::RegisterKeil(root, "Keil");
    WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
    WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "MON51.DLL", "keil");
    testing_support::SetUpRunningProgram(dir.Path());
  }
  // The kit: its Version= and its ZA.DLL.
  void Kit(const std::string& version, const std::string& dll) {
    // Works on a copy, so kScript keeps its placeholder for the next call. The 3 is the length of
    // "{V}"; if the placeholder were gone from kScript, find would give npos and replace would
    // throw.
    std::string script = kScript;
    script.replace(script.find("{V}"), 3, version);
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", script);
    WriteBytes(dir.Path() / "DLL" / "ZA.DLL", dll);
  }
  void There(const std::string& dll) { WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL", dll); }
  std::string ThereNow() const { return ReadBytes(dir.Path() / "Keil" / "C51" / "BIN" / "ZA.DLL"); }
  // The list is taken by value, so the added /lang=en stays out of the caller's vector. It is
  // needed because the tests compare English messages.
  int Run(std::vector<std::string_view> arguments) {
    arguments.push_back("/lang=en");
    return RunScript(ParseArguments(arguments));
  }
  // The name and publisher must match those in kScript; otherwise the tests would look at a key
  // that the install never writes, and the checks that no key exists would pass for nothing.
  std::string Key() const {
    return std::string(discovery::kUninstallRoot) + "\\" + EntryKeyName({"Zantor Driver", "Zantor", ""});
  }

  TempWorkDir dir;
  // Must stay below dir: members are initialised in the order they are declared, and this one
  // calls dir.Windows.
  const std::string root = dir.Windows("Keil");
};

// The rule for each file, decided before anything is copied.
TEST_F(DriverVersionTest, AFileThereOfAHigherVersionRefusesTheSection) {
  struct Case {
    const char* name;
    std::optional<std::string> there;  // nullopt: none
    std::string kit;
    bool force;
    int exitCode;
  };
  const Case cases[] = {
      {"higher there", Dll({2, 3, 0, 0}), Dll({2, 1, 0, 0}), false, 1638},
      {"higher there, /force", Dll({2, 3, 0, 0}), Dll({2, 1, 0, 0}), true, 0},
      {"equal versions, other bytes: a rebuild", Dll({2, 1, 0, 0}), Rebuilt({2, 1, 0, 0}), false, 0},
      {"higher in the kit", Dll({2, 1, 0, 0}), Dll({2, 10, 0, 0}), false, 0},
      {"none there", std::nullopt, Dll({1, 0, 0, 0}), false, 0},
      {"the file there has no version", "not a program", Dll({1, 0, 0, 0}), false, 0},
      {"the kit's file has no version", Dll({9, 0, 0, 0}), "the vendor's own build", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Kit("1.0", c.kit);
    if (c.there) There(*c.there);
    std::vector<std::string_view> arguments = {"/S"};
    if (c.force) arguments.push_back("/force");
    EXPECT_EQ(Run(arguments), c.exitCode);
    const std::string transcript = fake::Transcript();
    const std::string path = root + "\\C51\\BIN\\ZA.DLL";
    if (c.exitCode == 1638) {
      EXPECT_EQ(ThereNow(), *c.there) << "nothing copied";
      EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), kToolsIni) << "the old driver's lines kept";
      EXPECT_FALSE(fake::HasKey(Key()));
      EXPECT_NE(transcript.find(path + " is version 2.3.0.0, newer than the kit's 2.1.0.0\nNothing was changed; "
                                       "/force installs this older driver"),
                std::string::npos)
          << transcript;
      EXPECT_NE(transcript.find("The install did not complete: the driver entries that were there are kept\n"),
                std::string::npos)
          << "the remove section is passed over";
      EXPECT_TRUE(transcript.ends_with("The install failed, see the messages above\n\n\n")) << transcript;
    } else {
      EXPECT_EQ(ThereNow(), c.kit);
      // The stored value includes its terminating NUL. It is added as a separate char because a
      // std::string built from a plain literal stops at the first NUL.
      EXPECT_EQ(fake::ValueOf(Key(), "DisplayVersion"), std::string("1.0") + '\0');
      EXPECT_EQ(transcript.find("newer than the kit's"), std::string::npos) << transcript;
    }
    // Compares two truth values, so the line must appear in the /force case and be absent from the
    // others, the rebuild of equal version among them.
    EXPECT_EQ(transcript.find("version 2.3.0.0 replaced by the older 2.1.0.0 (/force)") != std::string::npos, c.force)
        << transcript;
  }
}

// The log of a refusal and of /force: each line once, whole, marked with
// the process id, ended by CR LF.
TEST_F(DriverVersionTest, TheLogHoldsEachVersionLineOnce) {
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "/force" : "refused");
    SetUp();
    Kit("1.0", Dll({2, 1, 0, 0}));
    There(Dll({2, 3, 0, 0}));
    const std::string log = dir.Windows("run.log");
    // Needs a name of its own: arguments holds views, and a temporary string would be destroyed
    // before Run reads it.
    const std::string logArgument = "/log=" + log;
    std::vector<std::string_view> arguments = {"/S", logArgument};
    if (force) arguments.push_back("/force");
    EXPECT_EQ(Run(arguments), force ? 0 : 1638);
    const std::string text = ReadBytes(dir.Path() / "run.log");
    const std::string said = force ? "version 2.3.0.0 replaced by the older 2.1.0.0 (/force)" : "newer than the kit's 2.1.0.0";
    std::size_t count = 0;
    for (std::size_t at = text.find(said); at != std::string::npos; at = text.find(said, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << text;
    ASSERT_TRUE(text.ends_with("\r\n")) << text;
    const std::string mark = "[" + std::to_string(platform::CurrentProcessId()) + "] ";
    // Relies on the assertion above that the text ends in CR LF. Without a last LF, find would
    // give npos, end + 1 would wrap to 0 and the loop would start over for ever.
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      const std::string line = text.substr(start, end - start);
      EXPECT_EQ(line.rfind(mark, 0), 0u) << "unmarked: " << line;
      EXPECT_TRUE(line.ends_with('\r')) << "a bare LF after: " << line;
      // The first CR must also be the last character, which rules out a doubled CR or one inside
      // the line.
      EXPECT_EQ(line.find('\r'), line.size() - 1) << line;
    }
  }
}

// The rule for the kit: a version that the entry lists for this folder
// higher than the kit's Version=, compared by leading numbers.
TEST_F(DriverVersionTest, AHigherListedVersionRefusesTheKit) {
  struct Case {
    std::string installed;
    std::string kit;
    bool refused;
  };
  // 2.10 then 2.9 is refused because 10 is more than 9 as a number, though as text 2.9 would sort
  // higher. 2.1 and 2.1.0 are equal, a suffix such as "-beta" is ignored, and an installed "beta"
  // has no leading number to compare, so it refuses nothing.
  const Case cases[] = {
      {"2.10", "2.9", true},  {"2.1", "2.1.0", false}, {"2.1", "2.1 beta", false}, {"1.0", "1.0-beta", false},
      {"2.1", "1.0", true},   {"beta", "1.0", false},  {"1.0", "2.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed + " then " + c.kit);
    SetUp();
    // The DLL is plain text without a version, so the rule for each file cannot refuse it and the
    // result rests on the listed version alone. The text also tells which kit's file is there
    // afterwards.
    Kit(c.installed, "driver " + c.installed);
    ASSERT_EQ(Run({"/S"}), 0);
    Kit(c.kit, "driver " + c.kit);
    EXPECT_EQ(Run({"/S"}), c.refused ? 1638 : 0);
    EXPECT_EQ(ThereNow(), "driver " + (c.refused ? c.installed : c.kit));
    EXPECT_EQ(fake::ValueOf(Key(), "DisplayVersion"), (c.refused ? c.installed : c.kit) + '\0');
    if (c.refused) {
      EXPECT_NE(fake::Transcript().find("version " + c.installed + " is installed in this Keil folder, newer than "
                                        "this kit's " + c.kit + "\n"),
                std::string::npos)
          << fake::Transcript();
      // /force is the way out: the entry then lists the older version.
      EXPECT_EQ(Run({"/S", "/force"}), 0);
      EXPECT_EQ(ThereNow(), "driver " + c.kit);
      EXPECT_EQ(fake::ValueOf(Key(), "DisplayVersion"), c.kit + '\0');
    }
  }
}

TEST(CompareVersions, LeadingNumbersAsNumbers) {
  struct Case {
    std::string_view a;
    std::string_view b;
    std::optional<int> order;
  };
  // Missing parts count as zero, so "2." equals "2.0" while 1.0 is below 1.0.1. Text that does not
  // start with a number, the empty string included, gives no order at all. The twenty nines do not
  // fit in 64 bits and must still come out above 1.
  const Case cases[] = {
      {"2.10", "2.9", 1},         {"2.1", "2.1.0", 0},  {"2.1 beta", "2.1", 0}, {"1.0-beta", "1.0", 0},
      {"1.0", "1.0.1", -1},       {"3", "2.99.99", 1},  {"beta", "1.0", std::nullopt},
      {"1.0", "", std::nullopt},  {"v2", "1", std::nullopt}, {"2.", "2.0", 0},
      {"99999999999999999999", "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
    const std::optional<int> order = CompareVersions(c.a, c.b);
    // Has to be an assertion that ends the test: if only one side had a value, the comparison
    // below could read an empty optional.
    ASSERT_EQ(order.has_value(), c.order.has_value());
    // Reduces the result to -1, 0 or 1, so only its sign matters and not its size.
    if (order) EXPECT_EQ((*order > 0) - (*order < 0), *c.order);
  }
}

// /check shows both versions of a file that has one, marks an older one,
// and warns that a run would be refused, or with /force says it would
// downgrade; lines of files without a version stay as they were.
TEST_F(DriverVersionTest, CheckShowsTheVersions) {
  Kit("1.0", Dll({2, 1, 0, 0}));
  // No line of the script names this file; lying in the DLL folder is enough for /check to list
  // it.
  WriteBytes(dir.Path() / "DLL" / "ZB.CHM", "help");
  There(Dll({2, 3, 0, 0}));
  EXPECT_EQ(Run({"/check"}), 1);
  std::string transcript = fake::Transcript();
  EXPECT_NE(transcript.find("    ZA.DLL  2.3.0.0 -> 2.1.0.0  (older)  (replaces the file there)\n"), std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("    ZB.CHM  (new)\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("warning: a run would be refused (exit code 1638)"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("would list "), std::string::npos) << "a refused run registers nothing: " << transcript;

  // The fake is not reset between the two runs and its transcript keeps growing. The size taken
  // here cuts off the first run's text, whose warning would otherwise fail the last check.
  const std::size_t mark = fake::Transcript().size();
  EXPECT_EQ(Run({"/check", "/force"}), 0);
  transcript = fake::Transcript().substr(mark);
  EXPECT_NE(transcript.find("would list " + root + "|1.0\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("with /force the run would replace the newer driver with this older one\n"),
            std::string::npos)
      << transcript;
  EXPECT_EQ(transcript.find("warning"), std::string::npos) << transcript;
}

// /force is an install's: the command lines that take it.
TEST(ForceOption, TakenByAnInstall) {
  // Looks at the parsed flag alone; the fixture's tests cover what it does to a run.
  EXPECT_TRUE(ParseArguments(std::vector<std::string_view>{"/S", "/force"}).force);
  EXPECT_TRUE(ParseArguments(std::vector<std::string_view>{"/check", "/force"}).force);
}

}  // namespace
}  // namespace app
