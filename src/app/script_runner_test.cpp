#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform_fake.h"
#include "test_support/temp_dir.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

using testing_support::TempWorkDir;
using testing_support::WriteBytes;

// Splits with the same helper the edits of TOOLS.INI rely on and copies every piece into its own
// string, so the result stays valid after `text` is gone and can be compared directly with what
// LoadScript fills in.
ScriptLines Lines(std::string_view text) {
  ScriptLines lines;
  for (std::string_view line : toolsini::SplitLines(text)) lines.emplace_back(line);
  return lines;
}

// Transcript notation: "{cp N}" a code-page switch, "{run X}" a command line.
constexpr const char* kEnd = "\n\n{run pause}";

// Each script here must leave exit code 0, even one without a section, because nothing it asked
// for went undone. The scripts contain no link section, so neither a Keil installation nor a
// registry has to be set up.
TEST(RunScript, WalkAndPrintSections) {
  struct Case {
    const char* name;
    std::string script;
    std::string transcript;  // of the whole run, its end included
  };
  // Traced for "one print section": the switch to 65001 comes first, the body lines A, blank and B
  // give "A\n\nB\n", the closing marker adds "\n\n", and the saved page 936 comes back. kEnd then
  // adds two more line feeds and the pause. An unclosed section misses just the "\n\n" of its
  // marker.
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
    // A new folder per case keeps one case's script from being read by the next.
    TempWorkDir dir;
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", c.script);
    fake::Reset();
    EXPECT_EQ(RunScript(Mode::kInstall), 0);
    EXPECT_EQ(fake::Transcript(), c.transcript);
    // The fake starts at page 936, and a print section saves whatever page it finds and puts it
    // back. Checking the state as well as the transcript catches a run that ends on the UTF-8
    // page, which would garble the user's later console output.
    EXPECT_EQ(fake::CurrentCodePage(), 936u);
  }
}

// "没有找到安装脚本CFG\Link_Info.ini\n": the install script was not found.
const std::string kNoScript = "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd\xb0\xb2\xd7\xb0\xbd\xc5\xb1\xbe" "CFG\\Link_Info.ini\n";

TEST(RunScript, MissingOrUnreadableScriptIsSaidAndFails) {
  TempWorkDir dir;
  fake::Reset();
  EXPECT_EQ(RunScript(Mode::kInstall), 1);
  EXPECT_EQ(fake::Transcript(), kNoScript + kEnd);

  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[PRINTF_BEGIN]\nA\n[PRINTF_END]\n");
  fake::Reset();
  fake::FailOperation(fake::Op::kReadWholeFile);
  EXPECT_EQ(RunScript(Mode::kInstall), 1);
  EXPECT_EQ(fake::Transcript(), kNoScript + kEnd);

  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "");
  fake::Reset();
  EXPECT_EQ(RunScript(Mode::kInstall), 0) << "an empty script is a script";
  EXPECT_EQ(fake::Transcript(), kEnd);
}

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
      {Mode::kUsage, std::string(kUsageText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    fake::Reset();
    EXPECT_EQ(RunScript(c.mode), 0);
    EXPECT_EQ(fake::Transcript(), c.transcript);
  }
}

TEST(ParseArguments, ChoosesOneMode) {
  struct Case {
    std::vector<std::string_view> arguments;
    Mode mode;
  };
  const Case cases[] = {
      {{}, Mode::kInstall},
      {{"/check"}, Mode::kCheck},
      {{"--CHECK"}, Mode::kCheck},
      {{"/Check", "/S"}, Mode::kCheck},
      {{"/S"}, Mode::kUnattended},
      {{"/s"}, Mode::kUnattended},
      {{"--s"}, Mode::kUnattended},
      {{"/?"}, Mode::kUsage},
      {{"/S", "--help", "/check"}, Mode::kUsage},
      {{"check", "-check", "S", "/checks", "/", "--", "unknown"}, Mode::kInstall},
      {{"unknown", "/S"}, Mode::kUnattended},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string_view argument : c.arguments) trace.append(argument).push_back(' ');
    SCOPED_TRACE(trace);
    EXPECT_EQ(ParseArguments(c.arguments), c.mode);
  }
}

// The console is there to inform, so losing it must not turn a finished run into a failed one. The
// script has a print section alone: with a link section, a failing kRunCommand would also hit the
// copy line. The transcript is left unchecked, since the failing writes change it.
TEST(RunScript, FailingConsoleOperationsStillEndWithZero) {
  TempWorkDir dir;
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[PRINTF_BEGIN]\nA\n[PRINTF_END]\n");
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
  WriteBytes(dir.Path() / "s.ini", "a\r\nb\n\nc\x1a" "d");
  fake::Reset();
  EXPECT_EQ(LoadScript(dir / "s.ini"), Lines("a\nb\n\nc\x1a" "d"));
  EXPECT_EQ(LoadScript(dir / "none.ini"), std::nullopt);
}

}  // namespace
}  // namespace app
