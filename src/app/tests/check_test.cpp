/*
 * Tests the findings about a script's lines and the dry run that reports them. The first tests
 * give single lines to the lint functions, along with a TOOLS.INI text and the script's other
 * tags, and one of them compares the findings with what the real edit does to the same text. The
 * rest run whole scripts against a Keil folder on the fake platform and compare exit code and
 * transcript. Their helper Check writes the script, runs it and makes sure that no file changed,
 * so a test arranges folders and registry first and calls it afterwards.
 */
#include "app/run/plan_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform_fake.h"
#include "test_support/english_check.h"
#include "test_support/fake_keil.h"
#include "test_support/message_bytes.h"
#include "test_support/temp_dir.h"
#include "toolsini/line_edit.h"

namespace app {
namespace {

using testing_support::EnglishCheck;

namespace fs = std::filesystem;
using testing_support::ReadBytes;

// A line's findings as the English run says them.
std::vector<std::string> EnglishFindings(std::string_view line, bool removeMode, std::string_view toolsIni,
                                         std::span<const ScriptTag> tags) {
  std::vector<std::string> texts;
  // Findings come as phrases without a language and become text here, in the order they were
  // found; the expected lists depend on that order.
  for (const Phrase& finding : LintEntryLine(line, removeMode, toolsIni, tags)) {
    texts.push_back(TextOf(Language::kEnglish, finding));
  }
  return texts;
}
using testing_support::TempWorkDir;
using testing_support::WriteBytes;

TEST(LintMarkerLine, OnlyBlanksAndAByteOrderMarkMayStandAround) {
  struct Case {
    const char* line;
    bool warns;
  };
  // A line that merely contains the marker still acts as one, so the warning is for text around it
  // that suggests otherwise, such as a comment. Spaces, a tab and the three bytes of a UTF-8 byte
  // order mark pass; a second copy of the marker counts as other text.
  const Case cases[] = {
      {"[LINK_BEGIN]", false},
      {"  [LINK_BEGIN]\t", false},
      {"\xef\xbb\xbf[LINK_BEGIN]", false},
      {"; copy, then [LINK_BEGIN] runs", true},
      {"[LINK_BEGIN] x", true},
      {"[LINK_BEGIN][LINK_BEGIN]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LintMarkerLine(c.line, "[LINK_BEGIN]").has_value(), c.warns);
  }
}

TEST(LintEntryLine, OneFindingPerRule) {
  // Every part serves a case below. TDRV9 stands before [C51] and again inside it, and the key
  // rule must quote the second. #Z51 stands on two lines, #ZX51 contains the shorter #ZX, and #ZA
  // stands in the section after [C51], which a search from [C51] onward still reaches.
  const std::string toolsIni =
      "[UV2]\r\nTDRV9=BIN\\ELSE.DLL\r\n[C51]\r\nTDRV0=BIN\\MON51.DLL\r\nTDRV9=BIN\\OTHER.DLL (\"Other\")\r\n"
      "TDRV5=BIN\\Z51.DLL #Z51\r\nTDRV6=BIN\\Z51B.DLL #Z51\r\nTDRV7=BIN\\ZX.DLL #ZX51\r\n[ARM]\r\nTDRV8=BIN\\ARM #ZA\r\n";
  // The script's tags with their line numbers. #Q is in the list itself, as it would be in a run,
  // and must not be reported against its own line, just against the longer #QRS.
  const std::vector<ScriptTag> tags = {{3, "#Q"}, {4, "#QRS"}, {5, "#ZA"}};
  struct Case {
    const char* name;
    std::string line;
    bool removeMode;
    std::vector<std::string> findings;
  };
  // In "T=#LONGTAG" two characters stand in front of one "#", so the tag holds 2 + 1 = 3
  // characters: "#LO". For #Z51 an add replaces the first match, TDRV5, and reports the TDRV6 line
  // as left behind, while a remove takes both and reports TDRV6 as another entry. TDRV7 with #ZX51
  // has the key and the tag of the line it replaces, so neither rule speaks although the file name
  // differs. A remove writes no key, so a key in use does not matter to it.
  const Case cases[] = {
      {"a clean entry", "TDRV4=BIN\\NEW.DLL #NEW", false, {}},
      {"blank lines are not findings", " \t", false, {}},
      {"no hash", "TDRV4=BIN\\NEW.DLL", false, {"ignored: no \"#\" starts a tag, so the line is no entry"}},
      {"hash first", "#TDRV4=BIN\\NEW.DLL", true, {"ignored: the line starts with \"#\", so it is no entry"}},
      {"tag cut short", "T=#LONGTAG", false,
       {"the tag is cut to \"#LO\", not \"#LONGTAG\": a tag holds at most as many characters as stand in front of its "
        "\"#\" plus its run of \"#\""}},
      {"prefix of another script tag", "TDRV4=BIN\\Q.DLL #Q", false,
       {"the tag \"#Q\" is a prefix of the tag \"#QRS\" on line 4: it also finds that line's entry"}},
      {"an earlier copy of itself is fine", "TDRV7=BIN\\ZX2.DLL #ZX51", false, {}},
      {"the add replaces only the first of two", "TDRV5=BIN\\Z51.DLL #Z51", false,
       {"the tag \"#Z51\" also matches the [C51] line \"TDRV6=BIN\\Z51B.DLL #Z51\", which this line would not replace"}},
      {"a remove takes another driver's line too", "TDRV5=BIN\\Z51.DLL #Z51", true,
       {"the tag \"#Z51\" also matches the [C51] line \"TDRV6=BIN\\Z51B.DLL #Z51\", another entry, which this line "
        "would remove"}},
      {"a tag inside another driver's tag", "TDRV4=BIN\\X.DLL #ZX", false,
       {"the tag \"#ZX\" also matches the [C51] line \"TDRV7=BIN\\ZX.DLL #ZX51\", another entry, which this line "
        "would replace"}},
      {"key already used in [C51], not before it", "TDRV9=BIN\\ZANTOR.DLL #ZANTOR", false,
       {"the key \"TDRV9\" is already used by the [C51] line \"TDRV9=BIN\\OTHER.DLL (\"Other\")\""}},
      {"a remove adds no key", "TDRV9=BIN\\ZANTOR.DLL #ZANTOR", true, {}},
      {"the edit reaches past [C51]'s section", "TDRV1=BIN\\ZA.DLL #ZA", false,
       {"the tag \"#ZA\" also matches the line after [C51]'s section \"TDRV8=BIN\\ARM #ZA\", another entry, which "
        "this line would replace"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EnglishFindings(c.line, c.removeMode, toolsIni, tags), c.findings);
  }
}

// Every finding that names what the edit does to a line of TOOLS.INI agrees
// with the edit itself: the line it "would replace" or "would remove" is
// gone afterwards, the one it "would not replace" is still there. Marker
// blocks go first, so a tag inside one finds nothing.
TEST(LintEntryLine, AgreesWithTheEdit) {
  // The tag #ZLINK51 stands inside a marker block. Outside it, #ZUSB51 and #ZAUX both begin with
  // #Z, so that short tag matches two lines the edit can see.
  const std::string sample =
      "[C51]\r\nBOOK0=x\r\n#VELMAR_Zantor begin\r\nTDRV7=BIN\\ZLINK51.DLL (\"old\") #ZLINK51\r\n#VELMAR_Zantor end\r\n"
      "TDRV0=BIN\\MON51.DLL\r\nTDRV8=BIN\\ZUSB51.DLL (\"retired\") #ZUSB51\r\nTDRV6=BIN\\ZAUX.DLL #ZAUX\r\n";
  struct Case {
    const char* name;
    std::string toolsIni;
    std::string line;
    bool removeMode;
    std::size_t findings;
  };
  // With #Z an add replaces the TDRV8 line and leaves TDRV6, one finding for each; a remove takes
  // both, again two. In the last case the block begins and ends on one line that also holds #ZQ:
  // that line is not counted, which leaves TDRV1 and TDRV2.
  const Case cases[] = {
      {"a short tag: the block goes, the first line after it is replaced", sample,
       "TDRV9=BIN\\ZANTOR51.DLL (\"Zantor 8051 Debug Adapter\") #Z", false, 2},
      {"a short tag removes every line outside the block", sample, "TDRV9=BIN\\ZANTOR51.DLL #Z", true, 2},
      {"a tag only inside the block finds nothing", sample, "TDRV9=BIN\\Z.DLL #ZLINK51", false, 0},
      {"a block on one line", "[C51]\r\n#VELMAR_Zantor begin #VELMAR_Zantor end #ZQ\r\nTDRV1=A #ZQ\r\nTDRV2=B #ZQ\r\n",
       "TDRV3=C #ZQ", false, 2},
  };
  // Cuts the quoted TOOLS.INI line out of a finding. The 7 is the length of the searched text,
  // from its space to the opening quote. The end is looked for from the back because the line can
  // hold quotes of its own, as in ("retired").
  const auto quotedLine = [](const std::string& finding) {
    const std::size_t start = finding.find(" line \"") + 7;
    return finding.substr(start, finding.rfind("\", ") - start);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No script tags are passed, so the findings are about lines of TOOLS.INI, and quotedLine can
    // rely on a quoted line being there.
    const std::vector<std::string> findings = EnglishFindings(c.line, c.removeMode, c.toolsIni, {});
    EXPECT_EQ(findings.size(), c.findings);
    const std::optional<std::string> after = toolsini::EditToolsIniText(c.toolsIni, c.line, c.removeMode);
    ASSERT_TRUE(after);
    for (const std::string& finding : findings) {
      SCOPED_TRACE(finding);
      EXPECT_EQ(finding.find("ZLINK51"), std::string::npos) << "a line of a marker block is no line the edit sees";
      const std::string named = quotedLine(finding);
      // The quoted line must be in the text beforehand, or its absence after the edit would prove
      // nothing. The CR LF makes sure that the quote reaches the end of the line.
      ASSERT_NE(c.toolsIni.find(named + "\r\n"), std::string::npos);
      const bool stays = after->find(named + "\r\n") != std::string::npos;
      // Compared both ways: a line said to stay must still be there, and a line said to be
      // replaced or removed must be gone.
      EXPECT_EQ(stays, finding.ends_with("which this line would not replace"));
    }
  }
}

// A whole dry run: the same walk, no file written, no command run.
class CheckRunTest : public ::testing::Test {
 protected:
  // The installed driver is z51.dll and the kit's is Z51.DLL, so a plan that reports a replacement
  // has matched the names without regard to case. Z51.CHM has no counterpart and must come out as
  // new.
  void SetUp() override {
    fake::Reset();
    testing_support::RegisterKeil(dir / "Keil", "Keil");
    WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
    WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "z51.dll", "old");
    WriteBytes(dir.Path() / "DLL" / "Z51.DLL", "new");
    WriteBytes(dir.Path() / "DLL" / "Z51.CHM", "help");
  }

  // Runs the script as a dry run and returns its exit code for the caller to judge. TOOLS.INI is
  // read just before the run and compared after it, so a test may put its own text there first.
  // The checks do not stop at a failure, and the exit code is returned in any case.
  int Check(const std::string& script) {
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", script);
    const std::string toolsIni = ReadBytes(dir.Path() / "Keil" / "TOOLS.INI");
    const int exitCode = RunScript(EnglishCheck());
    EXPECT_EQ(ReadBytes(dir.Path() / "Keil" / "TOOLS.INI"), toolsIni);
    const fs::path driver = dir.Path() / "Keil" / "C51" / "BIN" / "z51.dll";
    // CopyThatWouldFail removes the whole C51 folder, and then there is no driver to compare.
    if (fs::exists(driver.parent_path())) EXPECT_EQ(ReadBytes(driver), "old");
    EXPECT_FALSE(fs::exists(dir.Path() / "_temp_file.ini"));
    EXPECT_TRUE(fake::Commands().empty());
    return exitCode;
  }

  // Three lines, which the diff headers below count. The #USB entry is there for remove sections
  // to take out.
  static constexpr const char* kToolsIni = "[C51]\r\nTDRV0=BIN\\A.DLL\r\nTDRV8=BIN\\USB.DLL #USB\r\n";
  TempWorkDir dir;
};

TEST_F(CheckRunTest, ShowsTheCopyAndEachSectionsDiff) {
  const std::string root = dir / "Keil";
  // The two remove sections are the same on purpose: the first takes the entry out of the planned
  // text, and the second must find nothing left, although the file on disk still has it.
  EXPECT_EQ(Check("[LINK_BEGIN]\nTDRV9=BIN\\Z51.DLL #Z51\n[LINK_END]\n"
                  "[REMOVE_BEGIN]\nTDRV8=BIN\\USB.DLL #USB\n[REMOVE_END]\n"
                  "[REMOVE_BEGIN]\nTDRV8=BIN\\USB.DLL #USB\n[REMOVE_END]\n"),
            0);
  const std::string records = "Keil installation records:\n    name: Keil\n    folder: " + root + "\n";
  EXPECT_EQ(fake::Transcript(),
            records + "would copy into " + root + "\\C51\\BIN:\n    Z51.CHM  (new)\n    Z51.DLL  (replaces the file there)\n" +
                "link section at line 1, " + root + "\\TOOLS.INI:\n" +
                "--- TOOLS.INI before\n+++ TOOLS.INI after\n@@ -1,3 +1,4 @@\n [C51]\n+TDRV9=BIN\\Z51.DLL #Z51\n"
                " TDRV0=BIN\\A.DLL\n TDRV8=BIN\\USB.DLL #USB\n" +
                "remove section at line 4, " + root + "\\TOOLS.INI:\n" +
                "--- TOOLS.INI before\n+++ TOOLS.INI after\n@@ -1,4 +1,3 @@\n [C51]\n TDRV9=BIN\\Z51.DLL #Z51\n"
                " TDRV0=BIN\\A.DLL\n-TDRV8=BIN\\USB.DLL #USB\n" +
                "remove section at line 7, " + root + "\\TOOLS.INI:\nno change\n\n\n")
      << "the second remove section sees what the first would have left";
}

TEST_F(CheckRunTest, ExitCodes) {
  // 0 stands for a plan without warnings, 1 for one with a warning or without a script, 2 for no
  // Keil installation.
  EXPECT_EQ(Check("[LINK_BEGIN]\n[LINK_END]\n"), 0);
  EXPECT_EQ(Check("[REMOVE_BEGIN]\nTDRV8=BIN\\USB.DLL #USB\n[REMOVE_END]\n"), 1);
  EXPECT_NE(fake::Transcript().find("warning: line 1: a remove section before any link section does nothing\n"),
            std::string::npos);
  EXPECT_EQ(Check("; [LINK_BEGIN] is where it starts\n[LINK_END]\n"), 1);
  EXPECT_NE(fake::Transcript().find("warning: line 1: this line acts as \"[LINK_BEGIN]\""), std::string::npos);

  fake::Reset();
  // The reset dropped the registered Keil. Both uninstall roots are put back empty, so there are
  // keys to scan but no record to find.
  fake::AddKey(discovery::kUninstallRoot);
  fake::AddKey(discovery::kUninstallRoot32);
  EXPECT_EQ(Check("[LINK_BEGIN]\n[LINK_END]\n"), 2);

  fs::remove_all(dir.Path() / "CFG");
  // RunScript is called directly because Check would write the script again.
  EXPECT_EQ(RunScript(EnglishCheck()), 1) << "no script";
}

TEST_F(CheckRunTest, UnreadableToolsIniIsAWarningPerSection) {
  // Reads are counted from 1, so the second is the one of TOOLS.INI.
  fake::FailOperation(fake::Op::kReadWholeFile, 2);  // the first read is the script's
  EXPECT_EQ(Check("[LINK_BEGIN]\nTDRV9=BIN\\Z51.DLL #Z51\n[LINK_END]\n[REMOVE_BEGIN]\nTDRV9=BIN\\Z51.DLL #Z51\n[REMOVE_END]\n"),
            1);
  const std::string warning = ": cannot read " + (dir / "Keil") + "\\TOOLS.INI: it would not be updated\n";
  EXPECT_NE(fake::Transcript().find("warning: line 1" + warning), std::string::npos);
  EXPECT_NE(fake::Transcript().find("warning: line 4" + warning), std::string::npos);
}

TEST_F(CheckRunTest, CopyThatWouldFail) {
  fs::remove_all(dir.Path() / "Keil" / "C51");
  EXPECT_EQ(Check("[LINK_BEGIN]\n[LINK_END]\n"), 1);
  EXPECT_NE(fake::Transcript().find("warning: there is no folder \"" + (dir / "Keil") + "\\C51\\BIN\": the copy would fail\n"),
            std::string::npos);
  // Clears the transcript, so the warnings below come from the second run. It also drops the
  // registration, which has to be made again.
  fake::Reset();
  testing_support::RegisterKeil(dir / "Keil", "Keil");
  fake::SetProcesses({"UV4.exe"});
  fs::remove_all(dir.Path() / "DLL");
  EXPECT_EQ(Check("[LINK_BEGIN]\n[LINK_END]\n"), 1);
  EXPECT_NE(fake::Transcript().find("warning: the folder DLL holds no file: nothing would be copied\n"),
            std::string::npos);
  // UV4.exe is among the processes, so the notice about a running Keil uVision must appear in a
  // dry run too.
  EXPECT_NE(fake::Transcript().find("Keil uVision"), std::string::npos);
}

// A section without its end line swallows the next begin line; /check
// names that mistake instead of calling the line "no entry".
TEST_F(CheckRunTest, NamesAMarkerThatStandsInsideASection) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"a remove section swallowed by a link section",
       "[LINK_BEGIN]\nTDRV9=BIN\\Z51.DLL #Z51\n[REMOVE_BEGIN]\nTDRV8=BIN\\USB.DLL #USB\n[REMOVE_END]\n",
       {"warning: line 3: \"[REMOVE_BEGIN]\" stands inside the link section begun at line 1, which has no end line "
        "before it: it is read as an entry\n"}},
      {"its own begin marker again",
       "[LINK_BEGIN]\nTDRV9=BIN\\Z51.DLL #Z51\n[LINK_BEGIN]\n[LINK_END]\n",
       {"warning: line 3: \"[LINK_BEGIN]\" stands inside the link section begun at line 1, which has no end line "
        "before it: it is read as an entry\n"}},
      {"inside a print section", "[PRINTF_BEGIN]\nhello\n[LINK_BEGIN]\n",
       {"warning: line 3: \"[LINK_BEGIN]\" stands inside the print section begun at line 1, which has no end line "
        "before it: it is printed as text\n"}},
      {"no section at all", "TDRV9=BIN\\Z51.DLL #Z51\n", {"warning: the script has no section: a run does nothing\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    testing_support::RegisterKeil(dir / "Keil", "Keil");
    EXPECT_EQ(Check(c.script), 1);
    std::string warnings;
    const std::string transcript = fake::Transcript();
    for (std::string_view rest = transcript; !rest.empty();) {
      const std::size_t lf = rest.find('\n');
      const std::string_view line = rest.substr(0, lf + 1);
      // Copies and diffs are passed over and all warnings are kept. Comparing them as a whole
      // shows that the marker is reported once and not also as a line without a tag.
      if (line.starts_with("warning: ")) warnings += line;
      rest.remove_prefix(lf + 1);
    }
    std::string expected;
    for (const std::string& warning : c.warnings) expected += warning;
    EXPECT_EQ(warnings, expected);
  }
}

// Without a Keil installation /check still shows what it can tell of the
// script: every finding that needs no TOOLS.INI, then the no-Keil lines.
TEST_F(CheckRunTest, FindingsWithoutKeil) {
  fake::Reset();
  fake::AddKey(discovery::kUninstallRoot);
  fake::AddKey(discovery::kUninstallRoot32);
  fs::remove_all(dir.Path() / "DLL");
  // DLL exists but holds just a folder, which gives two warnings: the folder is passed over, and
  // no file is left to copy.
  fs::create_directories(dir.Path() / "DLL" / "SUB");
  EXPECT_EQ(Check("[LINK_BEGIN]\nTDRV9=BIN\\Z51.DLL\nT=#LONGTAG\nTDRV4=BIN\\Q.DLL #Q\n[LINK_END]\n"
                  "[REMOVE_BEGIN]\nTDRV5=BIN\\QRS.DLL #QRS\n[REMOVE_END]\n"),
            1)
      << "a vendor's build machine has no Keil: a warning still fails it";
  const std::string expected =
      "warning: DLL\\SUB is a folder: only the files directly in DLL are driver files, it is passed over\n"
      "warning: the folder DLL holds no file: nothing would be copied\n"
      "warning: line 2: ignored: no \"#\" starts a tag, so the line is no entry\n"
      "warning: line 3: the tag is cut to \"#LO\", not \"#LONGTAG\": a tag holds at most as many characters as stand "
      "in front of its \"#\" plus its run of \"#\"\n"
      "warning: line 4: the tag \"#Q\" is a prefix of the tag \"#QRS\" on line 7: it also finds that line's entry\n"
      "No record of a Keil installation was found\nUse /keil=<Keil folder> to say where Keil is\n\n\n";
  EXPECT_EQ(fake::Transcript(), expected);

  // A clean script without Keil: 2, as ever.
  fake::Reset();
  fake::AddKey(discovery::kUninstallRoot);
  fake::AddKey(discovery::kUninstallRoot32);
  fs::remove_all(dir.Path() / "DLL");
  WriteBytes(dir.Path() / "DLL" / "Z51.DLL", "z");
  // Same registry, but with a driver file and a tagged entry nothing is left to warn of, so the
  // missing Keil decides the exit code.
  EXPECT_EQ(Check("[LINK_BEGIN]\nTDRV9=BIN\\Z51.DLL #Z51\n[LINK_END]\n"), 2) << fake::Transcript();
}

// A real run says nothing of the script's findings on screen; its log notes
// them in English, for a vendor's support to read.
TEST_F(CheckRunTest, TheLogOfARunNotesTheFindings) {
  fake::Reset();
  testing_support::RegisterKeil(dir / "Keil", "Keil");
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini",
             "[LINK_BEGIN]\nTDRV9=BIN\\Z51.DLL #Z51\nTDRV8=BIN\\UNTAGGED.DLL\n[LINK_END]\n");
  // A real install and not a dry run, so it does not go through Check, which expects unchanged
  // files.
  RunOptions options = ParseArguments(std::vector<std::string_view>{"/S", "/log=run.log"});
  EXPECT_EQ(RunScript(options), 0);
  EXPECT_EQ(fake::Transcript().find("warning"), std::string::npos) << fake::Transcript();
  const std::string log = ReadBytes(dir.Path() / "run.log");
  // The finding is in English although no /lang= was given, and it ends in CR LF, unlike the LF of
  // the screen output.
  EXPECT_NE(log.find("script finding: line 3: ignored: no \"#\" starts a tag, so the line is no entry\r\n"),
            std::string::npos)
      << log;
}

// A Keil installation without TOOLS.INI gets none: /check says that its
// lines would not be written, as the run says each of them.
TEST_F(CheckRunTest, NoToolsIniIsNoneMade) {
  fs::remove(dir.Path() / "Keil" / "TOOLS.INI");
  EXPECT_EQ(Check("[LINK_BEGIN]\nTDRV9=BIN\\Z51.DLL #Z51\n[LINK_END]\n"), 1);
  EXPECT_NE(fake::Transcript().find("warning: line 1: there is no " + (dir / "Keil") +
                                    "\\TOOLS.INI: nothing would be written there\n"),
            std::string::npos)
      << fake::Transcript();
  // Checked here as well because Check compares the file's bytes, not whether it exists.
  EXPECT_FALSE(fs::exists(dir.Path() / "Keil" / "TOOLS.INI"));
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
}

TEST_F(CheckRunTest, WarnsForAnEntryThatFindsNoPlace) {
  // [C51] is there, but no line under it holds "TDRV" or the entry's tag, so the edit has nothing
  // to replace and nowhere to insert.
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", "[C51]\r\nLIC0=x\r\n");
  EXPECT_EQ(Check("[LINK_BEGIN]\n\nTDRV9=BIN\\Z51.DLL #Z51\n[LINK_END]\n"), 1);
  EXPECT_NE(fake::Transcript().find("warning: line 3: the entry would not be written: TOOLS.INI has no line at or "
                                    "after \"[C51]\", outside marker blocks, that holds its tag or \"TDRV\"\n"),
            std::string::npos);
  WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", kToolsIni);
}

}  // namespace
}  // namespace app
