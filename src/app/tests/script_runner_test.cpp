/*
 * Runs the script runner whole, and its argument parser, folder normaliser and script loader on
 * their own, against a fake platform in a temporary working folder. A run's test writes a script
 * to disk, resets the fake, runs, and compares the exit code and the transcript, mostly byte for
 * byte, so an extra line feed or a pause fails it. The fake's call log serves the opposite
 * question: what a refused run must not have touched. The fake's state outlives a test, so
 * whatever runs the program resets it first and only then registers folders or arranges failures.
 * The reset leaves the files on disk alone.
 */
#include "app/commands.h"
#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/uninstall_scan.h"
#include "kit/kit.h"
#include "platform/platform.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "test_support/message_bytes.h"
#include "test_support/temp_dir.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;

// Expected lines are written with bare line feeds and split by the editor's own splitter, so a
// test can state what a file with mixed line ends must load as.
ScriptLines Lines(std::string_view text) {
  ScriptLines lines;
  for (std::string_view line : toolsini::SplitLines(text)) lines.emplace_back(line);
  return lines;
}

// Transcript notation: "{cp N}" a code-page switch, "{run X}" a command line.
constexpr const char* kEnd = "\n\n{run pause}";

// Each script runs as an install and its whole output is compared. For the lines A, empty, B the
// parts are: switch to 65001, "A\n\nB\n", two closing line feeds, switch back to 936, then the end
// of the run with its own two line feeds and the pause. An unclosed section lacks only the closing
// line feeds; the switch back still comes.
TEST(RunScript, WalkAndPrintSections) {
  struct Case {
    const char* name;
    std::string script;
    // Holds kEnd too, so a script that prints nothing still has to end the run with the two line
    // feeds and the pause.
    std::string transcript;  // of the whole run, its end included
  };
  const Case cases[] = {
      {"empty script", "", kEnd},
      {"no begin marker", "hello\n[PRINTF_END]\n[LINK_END]\n", kEnd},
      {"one print section", "[PRINTF_BEGIN]\nA\n\nB\n[PRINTF_END]\n",
       std::string("{cp 65001}A\n\nB\n\n\n{cp 936}") + kEnd},
      {"blanks around the marker", "  [PRINTF_BEGIN]  \nA\n[PRINTF_END]",
       std::string("{cp 65001}A\n\n\n{cp 936}") + kEnd},
      {"behind a UTF-8 byte-order mark", "\xef\xbb\xbf[PRINTF_BEGIN]\r\nA\r\n[PRINTF_END]\r\n",
       std::string("{cp 65001}A\n\n\n{cp 936}") + kEnd},
      {"small letters open nothing", "[printf_begin]\nA\n[printf_end]\n", kEnd},
      {"print wins over link on one line", "[LINK_BEGIN][PRINTF_BEGIN]\nA\n[PRINTF_END]\n",
       std::string("{cp 65001}A\n\n\n{cp 936}") + kEnd},
      {"begin line is not searched for its end", "[PRINTF_BEGIN][PRINTF_END]\nA\n[PRINTF_END]\n",
       std::string("{cp 65001}A\n\n\n{cp 936}") + kEnd},
      {"end line with other text closes and is not written", "[PRINTF_BEGIN]\nA\nx [PRINTF_END] y\nB\n",
       std::string("{cp 65001}A\n\n\n{cp 936}") + kEnd},
      {"other markers inside are text", "[PRINTF_BEGIN]\n[LINK_BEGIN]\n[REMOVE_END]\n[PRINTF_BEGIN]\n[PRINTF_END]\n",
       std::string("{cp 65001}[LINK_BEGIN]\n[REMOVE_END]\n[PRINTF_BEGIN]\n\n\n{cp 936}") + kEnd},
      {"begin as the last line", "[PRINTF_BEGIN]", std::string("{cp 65001}{cp 936}") + kEnd},
      {"unclosed section: no closing line feeds, walk over",
       "[PRINTF_BEGIN]\nA\nB\n", std::string("{cp 65001}A\nB\n{cp 936}") + kEnd},
      {"two sections, lines between never written",
       "[PRINTF_BEGIN]\nA\n[PRINTF_END]\nbetween\n\n[PRINTF_BEGIN]\nB\n[PRINTF_END]\n",
       std::string("{cp 65001}A\n\n\n{cp 936}{cp 65001}B\n\n\n{cp 936}") + kEnd},
      {"bytes pass unchanged", "[PRINTF_BEGIN]\n\xe4\xbd\xa0\xe5\xa5\xbd %s %d\x1a\n[PRINTF_END]\n",
       std::string("{cp 65001}\xe4\xbd\xa0\xe5\xa5\xbd %s %d\x1a\n\n\n{cp 936}") + kEnd},
      {"empty remove section before any link touches nothing", "[REMOVE_BEGIN]\nA=1 #T\n[REMOVE_END]\n", kEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one case's script from serving the next.
    TempWorkDir dir;
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", c.script);
    fake::Reset();
    EXPECT_EQ(RunScript(Mode::kInstall), 0);
    EXPECT_EQ(fake::Transcript(), c.transcript);
    // Checked apart from the transcript, and for scripts without a print section as well: whatever
    // the walk did, the console is left in the page it started with.
    EXPECT_EQ(fake::CurrentCodePage(), 936u);
  }
}

// "没有找到安装脚本CFG\Link_Info.ini\n": the install script was not found.
const std::string kNoScript = "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd\xb0\xb2\xd7\xb0\xbd\xc5\xb1\xbe" "CFG\\Link_Info.ini\n";

// The folder starts empty, so the first run finds no script. The second has one that cannot be
// read. Both give the same words and exit code 1: the run does not tell the two apart.
TEST(RunScript, MissingOrUnreadableScriptIsSaidAndFails) {
  TempWorkDir dir;
  fake::Reset();
  EXPECT_EQ(RunScript(Mode::kInstall), 1);
  EXPECT_EQ(fake::Transcript(), kNoScript + testing_support::bytes::kInstallFailed + kEnd);

  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[PRINTF_BEGIN]\nA\n[PRINTF_END]\n");
  fake::Reset();
  // Must follow the reset, which also clears arranged failures: the third run below reads its file
  // again after nothing more than a reset.
  fake::FailOperation(fake::Op::kReadWholeFile);
  EXPECT_EQ(RunScript(Mode::kInstall), 1);
  EXPECT_EQ(fake::Transcript(), kNoScript + testing_support::bytes::kInstallFailed + kEnd);

  // The read succeeds and yields nothing to walk. Only a failed read is an error, so this run ends
  // as any install does, with exit code 0.
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "");
  fake::Reset();
  EXPECT_EQ(RunScript(Mode::kInstall), 0) << "an empty script is a script";
  EXPECT_EQ(fake::Transcript(), kEnd);
}

// The same script under four modes. Install ends with two line feeds and the pause; the unattended
// and check modes keep the line feeds but drop the pause, since nobody may be there to press a
// key. Usage prints its text alone: the script in the folder is not walked.
TEST(RunScript, ModesEndTheRunTheirOwnWay) {
  TempWorkDir dir;
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[PRINTF_BEGIN]\nA\n[PRINTF_END]\n");
  const std::string printed = "{cp 65001}A\n\n\n{cp 936}";
  struct Case {
    Mode mode;
    std::string transcript;
  };
  const Case cases[] = {
      {Mode::kInstall, printed + kEnd},
      {Mode::kUnattended, printed + "\n\n"},
      {Mode::kCheck, printed + "\n\n"},
      {Mode::kUsage, UsageText(Language::kChinese, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    fake::Reset();
    EXPECT_EQ(RunScript(c.mode), 0);
    EXPECT_EQ(fake::Transcript(), c.transcript);
  }
}

// When several switches are given, one mode wins by rank and not by position: usage, version,
// pack, unpack, check, unattended, install. So "/S --help /check" is usage although /S comes
// first. /uninstall is no mode of its own: alone it leaves the mode at install, and with -S at
// unattended. The prefix may be /, - or --, and letter case does not count.
TEST(ParseArguments, ChoosesOneMode) {
  struct Case {
    std::vector<std::string_view> arguments;
    Mode mode;
  };
  const Case cases[] = {
      {{}, Mode::kInstall},
      {{"/check"}, Mode::kCheck},
      {{"--CHECK"}, Mode::kCheck},
      {{"-check"}, Mode::kCheck},
      {{"/Check", "/S"}, Mode::kCheck},
      {{"/S"}, Mode::kUnattended},
      {{"/s"}, Mode::kUnattended},
      {{"--s"}, Mode::kUnattended},
      {{"-S", "/uninstall"}, Mode::kUnattended},
      {{"/uninstall"}, Mode::kInstall},
      {{"/?"}, Mode::kUsage},
      {{"-h"}, Mode::kUsage},
      {{"/H"}, Mode::kUsage},
      {{"/S", "--help", "/check"}, Mode::kUsage},
      {{"/version"}, Mode::kVersion},
      {{"--VERSION", "/pack=x.exe"}, Mode::kVersion},
      {{"/?", "/version"}, Mode::kUsage},
      {{"/pack=x.exe", "/base=y.exe", "/unpack=Out", "/check"}, Mode::kPack},
      {{"/unpack=Out", "/check", "/S"}, Mode::kUnpack},
      {{"/keil=C:\\Keil", "/log=run.log", "/S"}, Mode::kUnattended},
  };
  for (const Case& c : cases) {
    std::string trace;
    // append returns the string itself, so the blank lands behind the argument just added. The
    // trace names the failing case by its command line.
    for (const std::string_view argument : c.arguments) trace.append(argument).push_back(' ');
    SCOPED_TRACE(trace);
    const RunOptions options = ParseArguments(c.arguments);
    EXPECT_EQ(options.mode, c.mode);
    // Every command line here is understood in full, so no argument may be reported beside the
    // mode.
    EXPECT_EQ(options.refusedArgument, "");
  }
}

// Whatever the program does not understand stops the run before anything
// is read or written: a typo never installs.
TEST(ParseArguments, RefusesWhatItDoesNotKnow) {
  // Refusal outranks even usage: "/? /bad /worse" is refused, and the first unknown argument is
  // the one reported. A switch with a value needs "=" and at least one character behind it, so
  // "/keil C:\..." fails at "/keil" and not at the path. A switch without a value refuses "="
  // altogether.
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view refused;  // the first one not understood
  };
  const Case cases[] = {
      {{"/chek"}, "/chek"},
      {{"/S", "/norestart"}, "/norestart"},
      {{"check"}, "check"},
      {{"/checks"}, "/checks"},
      {{"/"}, "/"},
      {{"--"}, "--"},
      {{"-"}, "-"},
      {{"/pack"}, "/pack"},
      {{"/unpack"}, "/unpack"},
      {{"/keil", "C:\\My Tools\\Keil v5"}, "/keil"},
      {{"/keil="}, "/keil="},
      {{"/LOG="}, "/LOG="},
      {{"/check=yes"}, "/check=yes"},
      {{"/S=1"}, "/S=1"},
      {{"/uninstall=1"}, "/uninstall=1"},
      {{"/keilx=C:\\Y"}, "/keilx=C:\\Y"},
      {{"/check", "C:\\Keil_v5"}, "C:\\Keil_v5"},
      {{"/?", "/bad", "/worse"}, "/bad"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string_view argument : c.arguments) trace.append(argument).push_back(' ');
    SCOPED_TRACE(trace);
    const RunOptions options = ParseArguments(c.arguments);
    EXPECT_EQ(options.mode, Mode::kRefused);
    EXPECT_EQ(options.refusedArgument, c.refused);
    // Holds for the cases with /check in them too: a refused command line does not pass for a dry
    // run.
    EXPECT_FALSE(options.dryRun);
  }
}

// The last of a repeated switch wins. The value starts behind the first "=" and is kept as typed,
// so "-keil=a=b" gives "a=b". A log path read before an unknown argument survives the refusal,
// which is how a refused run can still write its log.
TEST(ParseArguments, OptionsWithValuesAndUninstall) {
  struct Case {
    std::vector<std::string_view> arguments;
    // nullopt means the switch was not given; an empty value cannot turn up here, because "/keil="
    // is refused.
    std::optional<std::string> keilRoot;
    std::optional<std::string> logPath;
    bool uninstall;
  };
  const Case cases[] = {
      {{}, std::nullopt, std::nullopt, false},
      {{"/keil=C:\\Keil v5"}, "C:\\Keil v5", std::nullopt, false},
      {{"--KEIL=C:\\A", "/Keil=C:\\B"}, "C:\\B", std::nullopt, false},
      {{"-keil=a=b"}, "a=b", std::nullopt, false},
      {{"/log=run.log", "--LOG=C:\\logs\\x.log"}, std::nullopt, "C:\\logs\\x.log", false},
      {{"/log=run.log", "/chek"}, std::nullopt, "run.log", false},
      {{"/UNINSTALL", "/S"}, std::nullopt, std::nullopt, true},
      {{"--uninstall"}, std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string_view argument : c.arguments) trace.append(argument).push_back(' ');
    SCOPED_TRACE(trace);
    const RunOptions options = ParseArguments(c.arguments);
    EXPECT_EQ(options.keilRoot, c.keilRoot);
    EXPECT_EQ(options.logPath, c.logPath);
    EXPECT_EQ(options.uninstall, c.uninstall);
  }
}

// A refused command line: the argument as typed (and, for a switch of other
// installers or a stray quote, a line that says what to do), the usage
// text, exit code 1639, never a pause (a deployment tool's hidden console
// must not wait); no script read, nothing written but the log that a
// well-formed /log= names.
TEST(RunScript, RefusedArgumentsReadAndWriteNothing) {
  using namespace testing_support::bytes;  // NOLINT(google-build-using-namespace): the messages
  struct Case {
    std::vector<std::string_view> arguments;
    std::string hint;  // said after the argument
    // Whether run.log must exist afterwards; only a well-formed /log= on the refused line makes
    // one.
    bool logs;
  };
  const std::string unattended(messages::kUnattendedTakesS.In(Language::kChinese));
  // For a folder typed with a closing backslash inside quotes: the C runtime takes \" as a literal
  // quote, so the quoted text runs on and swallows the /S behind it.
  const std::string quote(messages::kQuoteInArgument.In(Language::kChinese));
  // The hint follows the argument that was refused, not the line as a whole: "/S /norestart" gets
  // it for /norestart. "/qb" gets none, though "/q" and "/QN" do.
  const Case cases[] = {
      {{"/chek"}, "", false},
      {{"/S", "/norestart"}, unattended, false},
      {{"/keil", "C:\\Keil_v5"}, "", false},
      {{"-s", "/unpack"}, "", false},
      {{"/log=run.log", "/pack"}, "", true},
      {{"/quiet"}, unattended, false},
      {{"/QN"}, unattended, false},
      {{"--VerySilent", "/SUPPRESSMSGBOXES"}, unattended, false},
      {{"/passive"}, unattended, false},
      {{"/q"}, unattended, false},
      {{"/D=C:\\Keil"}, unattended, false},
      {{"/qb"}, "", false},
      // "/keil=C:\Keil_v5\" /S as the C runtime splits it.
      {{"/keil=C:\\Keil_v5\" /S"}, quote, false},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string_view argument : c.arguments) trace.append(argument).push_back(' ');
    SCOPED_TRACE(trace);
    // A folder for each case: the one after the /log= case expects no run.log and would find the
    // earlier one in a shared folder.
    TempWorkDir dir;
    // A complete script lies ready, so a run that went on past the refusal would have something to
    // read and would show in the call log.
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[LINK_BEGIN]\nTDRV9=BIN\\Z.DLL #Z\n[LINK_END]\n");
    fake::Reset();
    const RunOptions options = ParseArguments(c.arguments);
    EXPECT_EQ(RunScript(options), kExitBadArguments);
    // Compared as a whole, so a pause or closing line feeds after the usage text would fail it
    // too. The refused argument is taken from the parser, whose own test above checks its value.
    const std::string expected =
        kUnrecognized + options.refusedArgument + "\n" + c.hint + UsageText(Language::kChinese, false);
    EXPECT_EQ(fake::Transcript(), expected);
    for (const fake::Op op : fake::CallLog()) {
      EXPECT_NE(op, fake::Op::kReadWholeFile);
      EXPECT_NE(op, fake::Op::kWriteWholeFile);
      EXPECT_NE(op, fake::Op::kTakeLock);
      EXPECT_NE(op, fake::Op::kCreateKey);
      EXPECT_NE(op, fake::Op::kCreateFolder);
      EXPECT_NE(op, fake::Op::kOpenKey) << "no scan";
    }
    EXPECT_EQ(std::filesystem::exists(dir.Path() / "run.log"), c.logs);
  }
}

// A kit the 32-bit program could not hold is refused before anything is
// changed, in every mode that reads it; an exception that escapes the run
// still ends it with the program's own words, in the log too, and exit 1.
TEST(RunScript, AKitTooLargeAndAnEscapingErrorAreSaid) {
  TempWorkDir dir;
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[LINK_BEGIN]\nTDRV9=BIN\\Z.DLL #Z\n[LINK_END]\n");
  // resize_file needs a file that exists, so an empty one is made first and then stretched to one
  // byte over the limit.
  WriteBytes(dir.Path() / "DLL" / "Z.DLL", "");
  fs::resize_file(dir.Path() / "DLL" / "Z.DLL", kit::kMaxDriverBytes + 1);  // sparse: no disk, one read
  const std::string said = "The kit's driver files hold " + std::to_string(kit::kMaxDriverBytes + 1) +
                           " bytes, more than the limit of " + std::to_string(kit::kMaxDriverBytes) +
                           ": nothing was changed\n";
  // Unattended, check and pack, the modes that read the kit. The first list spells out its type,
  // and the plain braces behind it take theirs from it.
  for (const std::vector<std::string_view> arguments :
       {std::vector<std::string_view>{"/S", "/lang=en"}, {"/check", "/lang=en"}, {"/pack=out.exe", "/lang=en"}}) {
    SCOPED_TRACE(std::string(arguments[0]));
    fake::Reset();
    EXPECT_EQ(RunScript(ParseArguments(arguments)), 1);
    // Only the start is compared, because the modes end their runs differently.
    EXPECT_TRUE(fake::Transcript().starts_with(said)) << fake::Transcript().substr(0, 200);
    for (const fake::Op op : fake::CallLog()) {
      EXPECT_NE(op, fake::Op::kOpenKey) << "no scan";
      EXPECT_NE(op, fake::Op::kWriteWholeFile);
    }
  }
  // One byte is well under the limit, so the run below gets past the size check and reaches the
  // copying.
  fs::resize_file(dir.Path() / "DLL" / "Z.DLL", 1);

  // A registered Keil folder with a TOOLS.INI and a BIN folder is needed here: without a place to
  // install to, the run would not come to create the driver file, and nothing would be thrown.
  fake::Reset();
  testing_support::RegisterKeil(dir.Windows("Keil"), "Keil");
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", "[C51]\r\nTDRV0=BIN\\A.DLL\r\n");
  fs::create_directories(dir.Path() / "Keil" / "C51" / "BIN");
  // The exception starts inside a platform call in the middle of an install and has to come up to
  // RunScript, which turns it into the message, the log entry and exit code 1 instead of letting
  // it out.
  fake::BeforeCall(fake::Op::kCreateToWrite, 1, [] { throw std::bad_alloc(); });  // the driver file's
  EXPECT_EQ(RunScript(ParseArguments(std::vector<std::string_view>{"/S", "/lang=en", "/log=run.log"})), 1);
  // The message is the last thing written: neither the usual closing line feeds nor a pause follow
  // it. The log words it with a small first letter, hence the separate search below.
  EXPECT_TRUE(fake::Transcript().ends_with("Internal error: std::bad_alloc\n")) << fake::Transcript();
  const std::string log = ReadBytes(dir.Path() / "run.log");
  EXPECT_NE(log.find("internal error: std::bad_alloc"), std::string::npos) << log;
  EXPECT_NE(log.find("exit code 1"), std::string::npos) << log;
}

TEST(RunScript, VersionAndUsage) {
  TempWorkDir dir;
  fake::Reset();
  EXPECT_EQ(RunScript(ParseArguments(std::vector<std::string_view>{"/version"})), 0);
  // LINKSETUP_VERSION has to be a string literal, as it is joined to its neighbours when compiled.
  // The line stands alone, with no pause behind it.
  EXPECT_EQ(fake::Transcript(), "LinkSetup " LINKSETUP_VERSION "\n");
  // Both languages must name each of these switches, so one added to a single text and to this
  // list fails for the other.
  for (const Language language : {Language::kChinese, Language::kEnglish}) {
    const std::string usage = UsageText(language, false);
    for (const std::string_view option : {"/check", "/S", "/uninstall", "/keil=", "/log=", "/pack=", "/base=",
                                          "/unpack=", "/lang=zh|en", "/version", "/?"}) {
      EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
  }
  EXPECT_NE(UsageText(Language::kEnglish, true).find("inside itself"), std::string::npos);
}

// A shortcut whose "Start in" is another folder: the kit beside the
// program serves, its driver files are copied, and a relative /log= goes
// there too.
TEST(RunScript, FolderKitBesideTheProgram) {
  TempWorkDir dir;
  fake::Reset();
  fake::AddKey(discovery::kUninstallRoot32);
  testing_support::RegisterKeil(dir / "Keil", "Keil");
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", "[C51]\r\nTDRV0=BIN\\A.DLL\r\n");
  fs::create_directories(dir.Path() / "Keil" / "C51" / "BIN");
  // A folder named "C:" below the temporary one plays the drive, and the run finds the kit there
  // as the program's own. The working folder has no CFG yet, so nothing there can serve in its
  // place.
  const fs::path kit = dir.Path() / "C:" / "Kit";
  WriteBytes(kit / "CFG" / "Link_Info.ini", "[LINK_BEGIN]\nTDRV8=BIN\\Z.DLL #Z51\n[LINK_END]\n");
  WriteBytes(kit / "DLL" / "Z.DLL", "driver");
  EXPECT_EQ(RunScript(ParseArguments(std::vector<std::string_view>{"/S", "/log=run.log"})), 0);
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "C51" / "BIN" / "Z.DLL"), "driver");
  // The new line goes directly under [C51], ahead of the existing driver, and takes the file's CR
  // LF although the script itself uses bare line feeds.
  EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), "[C51]\r\nTDRV8=BIN\\Z.DLL #Z51\r\nTDRV0=BIN\\A.DLL\r\n");
  const std::string copy = "copy .\\DLL\\* \"" + (dir / "Keil") + "\\C51\\BIN\"";
  EXPECT_NE(fake::Transcript().find(copy + "\n"), std::string::npos) << "the line reads as from the kit's own folder";
  EXPECT_TRUE(fs::exists(kit / "run.log"));
  EXPECT_FALSE(fs::exists(dir.Path() / "run.log"));

  // The working directory's own kit comes first.
  fake::Reset();
  fake::AddKey(discovery::kUninstallRoot32);
  testing_support::RegisterKeil(dir / "Keil", "Keil");
  // The kit in C:\Kit is still there, so now both could serve. Its script only links and this one
  // only prints, so the exact transcript shows that this one alone was walked.
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[PRINTF_BEGIN]\nhere\n[PRINTF_END]\n");
  EXPECT_EQ(RunScript(Mode::kUnattended), 0);
  EXPECT_EQ(fake::Transcript(), "{cp 65001}here\n\n\n{cp 936}\n\n");
}

// /keil= in its one absolute form, whatever way it was typed.
TEST(KeilFolderOf, OneAbsoluteForm) {
  TempWorkDir dir;
  fake::Reset();
  // The working folder is had by resolving "x" and cutting the last two characters, the separator
  // and the x: "/tmp/w/x" becomes "/tmp/w", and with the slashes turned "\tmp\w".
  std::string here = platform::FullPath("x");
  here.resize(here.size() - 2);
  std::replace(here.begin(), here.end(), '/', '\\');
  // Closing separators go, however many there are, except at a drive's root: "C:" without its
  // backslash would mean the current folder on that drive. The two leading backslashes of a
  // network path stay, and a relative name is placed under the working folder.
  const std::pair<std::string_view, std::string> cases[] = {
      {"C:\\Keil_v5", "C:\\Keil_v5"},
      {"C:/Keil_v5/", "C:\\Keil_v5"},
      {"C:\\Keil_v5\\\\", "C:\\Keil_v5"},
      {"C:\\", "C:\\"},
      {"C:/", "C:\\"},
      {"\\\\server\\share\\Keil\\", "\\\\server\\share\\Keil"},
      {"Keil", here + "\\Keil"},
      {".\\Keil\\", here + "\\Keil"},
  };
  for (const auto& [typed, expected] : cases) EXPECT_EQ(KeilFolderOf(typed), expected) << typed;
}

TEST(RunScript, FailingConsoleOperationsStillEndWithZero) {
  TempWorkDir dir;
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[PRINTF_BEGIN]\nA\n[PRINTF_END]\n");
  // One console operation fails at a time. Unlike a script that cannot be read, none of these
  // changes the exit code, which tells how the install went and not whether its words could be
  // shown.
  for (const fake::Op op : {fake::Op::kGetOutputCodePage, fake::Op::kSetOutputCodePage, fake::Op::kWriteText,
                            fake::Op::kRunCommand}) {
    SCOPED_TRACE(fake::OpName(op));
    fake::Reset();
    fake::FailOperation(op);
    EXPECT_EQ(RunScript(Mode::kInstall), 0);
  }
}

TEST(LoadScript, SplitsLikeTheEditor) {
  TempWorkDir dir;
  // CR LF and bare line feeds both end a line, and byte 1A, an end-of-file mark to text-mode
  // readers, stays inside its line. The literal is split before "d" because d is a hex digit and
  // would be read as part of the escape.
  WriteBytes(dir.Path() / "s.ini", "a\r\nb\n\nc\x1a" "d");
  fake::Reset();
  ScriptLines lines;
  EXPECT_EQ(LoadScript(dir / "s.ini", &lines), ScriptLoad::kLoaded);
  EXPECT_EQ(lines, Lines("a\nb\n\nc\x1a" "d"));
  EXPECT_EQ(LoadScript(dir / "none.ini", &lines), ScriptLoad::kMissing);
}

// A script saved as "Unicode" holds no 8-bit marker: it is refused, said,
// and ends the run as a missing one does. A UTF-8 byte order mark is fine.
TEST(LoadScript, Utf16IsRefusedAndSaid) {
  TempWorkDir dir;
  // "安装脚本是UTF-16编码, 请另存为UTF-8或ANSI\n": the script is UTF-16.
  const std::string utf16 =
      "\xb0\xb2\xd7\xb0\xbd\xc5\xb1\xbe\xca\xc7" "UTF-16" "\xb1\xe0\xc2\xeb" ", "
      "\xc7\xeb\xc1\xed\xb4\xe6\xce\xaa" "UTF-8" "\xbb\xf2" "ANSI\n";
  struct Case {
    const char* name;
    std::string bytes;
    Mode mode;
    int exitCode;
    std::string transcript;
  };
  // The length is given because the text holds zero bytes: without it the string would end at the
  // first one, leaving three bytes here and only the two-byte mark in the one below.
  const std::string littleEndian("\xff\xfe[\0P\0", 6);
  const std::string bigEndian("\xfe\xff\0[\0P", 6);
  // Under /check the refusal still gives exit code 1, but without the words for a failed install
  // and without the pause. The UTF-8 mark is dropped before the markers are looked for, so that
  // script prints as usual.
  const Case cases[] = {
      {"little endian", littleEndian, Mode::kInstall, 1, utf16 + testing_support::bytes::kInstallFailed + kEnd},
      {"big endian", bigEndian, Mode::kInstall, 1, utf16 + testing_support::bytes::kInstallFailed + kEnd},
      {"little endian, /check", littleEndian, Mode::kCheck, 1, utf16 + "\n\n"},
      {"UTF-8 mark", "\xef\xbb\xbf[PRINTF_BEGIN]\nA\n[PRINTF_END]\n", Mode::kInstall, 0,
       std::string("{cp 65001}A\n\n\n{cp 936}") + kEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", c.bytes);
    EXPECT_EQ(RunScript(c.mode), c.exitCode);
    EXPECT_EQ(fake::Transcript(), c.transcript);
  }
}

}  // namespace
}  // namespace app
