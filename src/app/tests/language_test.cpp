// The run's language: the message table, how a message is said, and which
// language a run chooses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/words/messages.h"
#include "app/run/run_options.h"
#include "app/words/say.h"
#include "app/commands.h"
#include "app/script_runner.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "test_support/kit_payload.h"
#include "test_support/message_bytes.h"
#include "test_support/temp_dir.h"

namespace app {
namespace {

using testing_support::ReadBytes;
using testing_support::TempWorkDir;
using testing_support::WriteBytes;

// A message compiles only when its two texts agree; this is the rule.
TEST(Messages, BothTextsWithTheSamePlaceholders) {
  // The name goes into the failure trace and nothing else; the verdict comes from the two texts
  // alone.
  struct Case {
    const char* name;
    std::string_view chinese;
    std::string_view english;
    bool agree;
  };
  // The rows fix what agreeing means: the same placeholders, each the same number of times, in
  // whatever order. So "{2}..{1}" fits "{1} is {2}", while "{1}{1}" against "{1}" fails on the
  // count. Neither text may be empty, and the English one must be pure ASCII. The last row agrees
  // although {x} faces {0} and {10}, so those braces count as plain text.
  const Case cases[] = {
      {"plain", "\xce\xc4\xbc\xfe", "file", true},
      {"the same placeholders, in another order", "{2}\xca\xc7{1}", "{1} is {2}", true},
      {"a placeholder twice in both", "{1}{1}", "{1} and {1}", true},
      {"no Chinese text", "", "file", false},
      {"no English text", "\xce\xc4\xbc\xfe", "", false},
      {"a placeholder missing in English", "{1}\xce\xc4\xbc\xfe", "file", false},
      {"a placeholder missing in Chinese", "\xce\xc4\xbc\xfe", "{1} file", false},
      {"another placeholder", "{1}", "{2}", false},
      {"a placeholder twice in one only", "{1}{1}", "{1}", false},
      {"English beyond ASCII", "\xce\xc4\xbc\xfe", "fil\xc3\xa9", false},
      {"braces that are no placeholder", "{x}", "{0} {10}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextsAgree(c.chinese, c.english), c.agree);
  }
}

// Each piece goes out in its own code page: the message's text as code page
// 936 (English is ASCII), a path as the program's own text, a line of the
// script as ANSI bytes; a nested message in the same language.
TEST(Say, PlaceholdersAndTheirCodePages) {
  // The fake platform is shared by all tests of the program. Without the reset, output of an
  // earlier test would stand before this one's and the exact comparisons would fail.
  fake::Reset();
  // The second argument is itself a Phrase, so saying the outer message has to render the inner
  // one in the same language before its own text is complete.
  const Phrase phrase(messages::kKeyUsed, {ScriptText("\"TDRV9\""), Phrase(messages::kC51Line, {ScriptText("\"X #Z\"")})});
  Say(Language::kEnglish, phrase);
  EXPECT_EQ(fake::Transcript(), "the key \"TDRV9\" is already used by the [C51] line \"X #Z\"");
  // A tag names the code page of the bytes after it: <936> for message text, <0> for script bytes,
  // <1> for the program's own text. It appears when the page changes, which is why no tag stands
  // between the outer message's "by" and the nested "the [C51] line".
  EXPECT_EQ(fake::TaggedTranscript(),
            "<936>the key <0>\"TDRV9\"<936> is already used by the [C51] line <0>\"X #Z\"");
  // TextOf has to give the very text that Say puts on the screen, so a test may compare with
  // either.
  EXPECT_EQ(TextOf(Language::kEnglish, phrase), fake::Transcript());

  fake::Reset();
  // Here the cause is kOther, so the number 5 is spelled out, and it goes out as the program's own
  // text between pieces of code page 936.
  Say(Language::kChinese, messages::kReasonCannotWrite, {"C:\\out\\kit.exe", CauseOf({platform::FileCause::kOther, 5})});
  // "无法写入C:\out\kit.exe: Windows错误5"
  EXPECT_EQ(fake::TaggedTranscript(),
            "<936>\xce\xde\xb7\xa8\xd0\xb4\xc8\xeb<1>C:\\out\\kit.exe<936>: Windows\xb4\xed\xce\xf3<1>5");
}

TEST(Say, EachCauseInBothLanguages) {
  using platform::FileCause;
  // The two texts hold the cause alone; the indent, the "reason" label and the line end belong to
  // kReason and are added in the checks.
  struct Case {
    platform::FileStatus status;
    std::string english;
    std::string chinese;
  };
  // The cause picks the wording and the number shows for kOther alone: code 5 under kAccessDenied
  // gives "access is denied", while 1117 under kOther gives "Windows error 1117". The last Chinese
  // literal is split before "1117" because a hex escape takes in all hex digits that follow it,
  // and would otherwise swallow the number.
  const Case cases[] = {
      {{FileCause::kFolderMissing, 3}, "the folder does not exist", testing_support::bytes::kFolderMissing},
      {{FileCause::kHeld, 32}, "another program holds the file open",
       "\xce\xc4\xbc\xfe\xd5\xfd\xb1\xbb\xc6\xe4\xcb\xfb\xb3\xcc\xd0\xf2\xca\xb9\xd3\xc3"},  // 文件正被其他程序使用
      {{FileCause::kAccessDenied, 5}, "access is denied", testing_support::bytes::kAccessDenied},
      {{FileCause::kDiskFull, 112}, "the disk is full", "\xb4\xc5\xc5\xcc\xd2\xd1\xc2\xfa"},  // 磁盘已满
      {{FileCause::kOther, 1117}, "Windows error 1117", "Windows\xb4\xed\xce\xf3" "1117"},  // Windows错误1117
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    // A cause is an argument and no message of its own, so it is wrapped in kReason to be
    // rendered.
    const Phrase reason(messages::kReason, {CauseOf(c.status)});
    EXPECT_EQ(TextOf(Language::kEnglish, reason), "    reason: " + c.english + "\n");
    EXPECT_EQ(TextOf(Language::kChinese, reason), testing_support::bytes::kReason + c.chinese + "\n");
  }
}

// The option is taken with "/", "-" or "--" before it and in any case. When it is given twice, the
// later one wins: "-lang=en" followed by "/lang=zh" asks for Chinese.
TEST(ParseArguments, LangAsksALanguage) {
  struct Case {
    std::vector<std::string_view> arguments;
    // Empty means that no language was asked for. This must stay distinct from asking for Chinese,
    // since otherwise the kit's own Language= could not take effect later.
    std::optional<Language> asked;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"/lang=zh"}, Language::kChinese},
      {{"--LANG=EN", "/S"}, Language::kEnglish},
      {{"-lang=en", "/lang=zh"}, Language::kChinese},
  };
  for (const Case& c : cases) {
    const RunOptions options = ParseArguments(c.arguments);
    // The rows run in different modes, with /S and without, so the check is just that the line was
    // not refused.
    EXPECT_EQ(options.mode == Mode::kRefused, false);
    EXPECT_EQ(options.askedLanguage, c.asked);
  }
  // The value must be exactly zh or en. A longer tag such as zh-CN, an empty value and a bare
  // "/lang" are refused, not read as the nearest language.
  for (const std::string_view bad : {"/lang=fr", "/lang=", "/lang", "/lang=zh-CN", "/lang=chinese"}) {
    SCOPED_TRACE(bad);
    // The good /S stands first, so refusedArgument has to name the argument at fault and not
    // simply the first one.
    const RunOptions options = ParseArguments(std::vector<std::string_view>{"/S", bad});
    EXPECT_EQ(options.mode, Mode::kRefused);
    EXPECT_EQ(options.refusedArgument, bad);
  }
}

// /lang= first, then the kit's Language=, then Chinese; "auto" is Chinese
// for any Chinese interface language.
TEST(ChooseLanguage, FromTheArgumentTheKitAndTheInterface) {
  // These are Windows language identifiers, whose low ten bits give the primary language. 0x0804,
  // 0x0404, 0x0c04 and 0x1004 all leave 0x04 under the mask 0x3ff, which is Chinese; 0x0409 leaves
  // 0x09 and 0x0411 leaves 0x11.
  constexpr unsigned kEnglishUs = 0x0409, kSimplified = 0x0804, kTaiwan = 0x0404, kHongKong = 0x0c04,
                     kSingapore = 0x1004, kJapanese = 0x0411;
  struct Case {
    const char* name;
    std::optional<Language> asked;
    // Empty means the kit has no Language= at all; an empty string means the key is there without
    // a value. Both end in Chinese.
    std::optional<std::string_view> kit;
    unsigned ui;
    Language chosen;
  };
  // The interface language is mostly set against the expected result, so that a pass cannot come
  // from looking at it by mistake: the kit's "en" is tried on a Chinese system, and "nothing said"
  // on an English one.
  const Case cases[] = {
      {"nothing said: Chinese", std::nullopt, std::nullopt, kEnglishUs, Language::kChinese},
      {"/lang=en over the kit", Language::kEnglish, "zh", kSimplified, Language::kEnglish},
      {"/lang=zh over auto", Language::kChinese, "auto", kEnglishUs, Language::kChinese},
      {"the kit's zh", std::nullopt, "zh", kEnglishUs, Language::kChinese},
      {"the kit's en", std::nullopt, "en", kSimplified, Language::kEnglish},
      {"the kit's EN, any case", std::nullopt, "EN", kSimplified, Language::kEnglish},
      {"auto, Simplified Chinese", std::nullopt, "auto", kSimplified, Language::kChinese},
      {"auto, Traditional Chinese (Taiwan)", std::nullopt, "auto", kTaiwan, Language::kChinese},
      {"auto, Traditional Chinese (Hong Kong)", std::nullopt, "Auto", kHongKong, Language::kChinese},
      {"auto, Chinese (Singapore)", std::nullopt, "auto", kSingapore, Language::kChinese},
      {"auto, English", std::nullopt, "auto", kEnglishUs, Language::kEnglish},
      {"auto, Japanese", std::nullopt, "auto", kJapanese, Language::kEnglish},
      {"an unknown value counts as none", std::nullopt, "fr", kEnglishUs, Language::kChinese},
      {"an empty value counts as none", std::nullopt, "", kEnglishUs, Language::kChinese},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseLanguage(c.asked, c.kit, c.ui), c.chosen);
  }
}

// Gives each test a folder with a registered Keil installation and one driver file of a folder
// kit. The script is left out, since each test writes its own before the run.
class RunLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    // The registration lives in the fake and goes with a Reset, so it comes after it here. Tests
    // that reset halfway register again before the next install or check; the files on disk stay
    // as they are.
    testing_support::RegisterKeil(dir / "Keil", "Keil");
    // TDRV0 is taken and TDRV9 is free, so the kit's link can be added without a clash.
    WriteBytes(dir.Path() / "Keil" / "TOOLS.INI", "[C51]\r\nTDRV0=BIN\\A.DLL\r\n");
    WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "A.DLL", "a");
    WriteBytes(dir.Path() / "DLL" / "Z.DLL", "z");
  }
  // A folder kit whose kit section says `language`.
  void Kit(std::string_view language) {
    WriteBytes(dir.Path() / "CFG" / "Link_Info.ini",
               "[KIT_BEGIN]\nLanguage=" + std::string(language) + "\n[KIT_END]\n" + kLink);
  }
  int Run(const std::vector<std::string_view>& arguments) { return RunScript(ParseArguments(arguments)); }

  // Kept apart from Kit() so that tests with another kit section can still append the same valid
  // link section.
  static constexpr const char* kLink = "[LINK_BEGIN]\nTDRV9=BIN\\Z.DLL #Z\n[LINK_END]\n";
  TempWorkDir dir;
};

// The fake reports the interface language that Language=auto follows.
TEST_F(RunLanguageTest, AutoFollowsTheInterfaceLanguage) {
  const std::string english = "Keil installation records:\n";
  Kit("auto");
  fake::SetUserInterfaceLanguage(0x0804);
  EXPECT_EQ(Run({"/S"}), 0);
  EXPECT_TRUE(fake::Transcript().starts_with(testing_support::bytes::kRecords)) << fake::Transcript();
  // The checks look at the start of the transcript, so the first run's output must go. The
  // installation is not rebuilt: this run meets the files the first one left and must still end
  // with 0.
  fake::Reset();
  testing_support::RegisterKeil(dir / "Keil", "Keil");
  fake::SetUserInterfaceLanguage(0x0409);
  EXPECT_EQ(Run({"/S"}), 0);
  EXPECT_TRUE(fake::Transcript().starts_with(english)) << fake::Transcript();
  fake::Reset();
  testing_support::RegisterKeil(dir / "Keil", "Keil");
  // The interface stays English, so Chinese output in this third run can come from /lang=zh alone.
  fake::SetUserInterfaceLanguage(0x0409);
  EXPECT_EQ(Run({"/S", "/lang=zh"}), 0);
  EXPECT_TRUE(fake::Transcript().starts_with(testing_support::bytes::kRecords)) << "/lang= first";
}

// An unknown value is a /check warning and counts as none: the run is
// Chinese. The warning lists the kit keys.
TEST_F(RunLanguageTest, AnUnknownLanguageIsAWarning) {
  Kit("fr");
  // For /check a warning is enough for exit code 1, although the value is merely passed over.
  EXPECT_EQ(Run({"/check"}), 1);
  // "警告: 第2行: Language的值"fr"不是zh, en或auto: 已跳过"
  EXPECT_NE(fake::Transcript().find("\xbe\xaf\xb8\xe6: \xb5\xda" "2\xd0\xd0: Language\xb5\xc4\xd6\xb5\"fr\"\xb2\xbb\xca\xc7"
                                    "zh, en\xbb\xf2" "auto: \xd2\xd1\xcc\xf8\xb9\xfd\n"),
            std::string::npos)
      << fake::Transcript();
  fake::Reset();
  testing_support::RegisterKeil(dir / "Keil", "Keil");
  // /lang=en changes the language of the warning, not the finding: the script's "fr" is still
  // reported.
  EXPECT_EQ(Run({"/check", "/lang=en"}), 1);
  EXPECT_NE(fake::Transcript().find("warning: line 2: the value \"fr\" of Language is none of zh, en and auto: it is "
                                    "passed over\n"),
            std::string::npos);
  fake::Reset();
  testing_support::RegisterKeil(dir / "Keil", "Keil");
  // A misspelled key is a different finding from a bad value: the key itself is unknown, and the
  // message lists the four that a kit section may have.
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[KIT_BEGIN]\nLanguages=en\n[KIT_END]\n" + std::string(kLink));
  EXPECT_EQ(Run({"/check", "/lang=en"}), 1);
  EXPECT_NE(fake::Transcript().find("\"Languages\" is no key of a kit section (Name, Publisher, Version, Language)"),
            std::string::npos);
}

// A refused command line, /? and /version never read a folder kit's
// script: a valid /lang= or a one-file kit's Language= (from the image),
// else Chinese.
TEST_F(RunLanguageTest, RefusalsAndUsageNeverReadAFolderKit) {
  // The folder kit asks for English, so a run that read it would betray itself by English usage
  // text in the rows that expect none.
  Kit("en");
  // The second argument tells whether the program carries a kit inside; it is false for these rows
  // and true for the one-file kit at the end.
  const std::string englishUsage = UsageText(Language::kEnglish, false);
  struct Case {
    std::vector<std::string_view> arguments;
    bool english;
  };
  // In the second row the valid /lang=en counts although it stands after the argument that is
  // refused. In the third row /lang=fr is itself the refused argument, so no language is left to
  // take and the usage is Chinese.
  const Case cases[] = {
      {{"/S", "/chek"}, false},
      {{"/S", "/chek", "/lang=en"}, true},
      {{"/S", "/lang=fr"}, false},
      {{"/?"}, false},
      {{"/?", "/lang=en"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments.back()));
    // The call log is cleared too, so the search for reads below covers this row's run alone.
    fake::Reset();
    Run(c.arguments);
    EXPECT_EQ(fake::Transcript().ends_with(englishUsage), c.english) << fake::Transcript();
    // The language check could pass by luck; the call log shows that no file was read whole, which
    // is how a folder kit's script is read.
    for (const fake::Op op : fake::CallLog()) EXPECT_NE(op, fake::Op::kReadWholeFile);
  }

  // A one-file kit's Language= counts, read from the image.
  fake::Reset();
  // The 600 filler bytes take the place of the program before the kit. The folder's script also
  // says en, but the rows above showed that it does not count here, so the English comes from the
  // image.
  fake::SetOwnFile(testing_support::WithKit(std::string(600, 'p'), "[KIT_BEGIN]\nLanguage=en\n[KIT_END]\n" + std::string(kLink),
                                            {{"Z.DLL", "z"}}));
  Run({"/S", "/chek"});
  EXPECT_EQ(fake::Transcript(), "Unrecognized argument: /chek\n" + UsageText(Language::kEnglish, true));
}

// The log holds the screen's lines in the run's language; its own notes
// and its last line stay English.
TEST_F(RunLanguageTest, TheLogKeepsItsNotesInEnglish) {
  // A script with a finding: a key no kit section knows.
  WriteBytes(dir.Path() / "CFG" / "Link_Info.ini", "[KIT_BEGIN]\nColour=blue\nLanguage=zh\n[KIT_END]\n" + std::string(kLink));
  // An older file of the same name makes the install keep a copy first, which produces the "kept,
  // to put back" note looked for below.
  WriteBytes(dir.Path() / "Keil" / "C51" / "BIN" / "Z.DLL", "old");
  EXPECT_EQ(Run({"/S", "/log=run.log"}), 0);
  // The log is UTF-8 with CR LF line ends, unlike the screen's code page 936 and bare LF, so the
  // expected bytes differ from the transcript's.
  const std::string chinese = ReadBytes(dir.Path() / "run.log");
  // "Keil安装记录:" in UTF-8.
  EXPECT_NE(chinese.find("] Keil\xe5\xae\x89\xe8\xa3\x85\xe8\xae\xb0\xe5\xbd\x95:\r\n"), std::string::npos) << chinese;
  // The screen would say this in Chinese; in the log the finding is one of the program's notes and
  // stays English.
  EXPECT_NE(chinese.find("] script finding: line 2: \"Colour\" is no key of a kit section"), std::string::npos) << chinese;
  EXPECT_NE(chinese.find("] kept, to put back should the install fail: " + (dir / "Keil") + "\\C51\\BIN\\Z.DLL\r\n"),
            std::string::npos)
      << chinese;
  EXPECT_TRUE(chinese.ends_with("] exit code 0\r\n"));
  fake::Reset();
  testing_support::RegisterKeil(dir / "Keil", "Keil");
  EXPECT_EQ(Run({"/S", "/log=run.log", "/lang=en"}), 0);
  const std::string both = ReadBytes(dir.Path() / "run.log");
  // The second run appends to the same log. Cutting off the first run's length matters because its
  // notes are English as well and would satisfy the searches below.
  const std::string english = both.substr(chinese.size());
  EXPECT_NE(english.find("] Keil installation records:\r\n"), std::string::npos) << english;
  EXPECT_NE(english.find("] script finding: line 2: \"Colour\" is no key of a kit section"), std::string::npos) << english;
  EXPECT_TRUE(english.ends_with("] exit code 0\r\n"));
}

// Every byte an English run writes of its own is ASCII (the kit has no
// banner here).
TEST_F(RunLanguageTest, AnEnglishRunIsAscii) {
  Kit("en");
  // The first list is spelled out as a vector because the element type is deduced from it; the
  // bare braces after it then convert. The rows share one folder and run in order, so /uninstall
  // finds what the first /S installed. Exit codes are not compared, as a row such as /keil=Nowhere
  // is there for its failure text.
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"/S"}, {"/check"}, {"/S", "/uninstall"}, {"/S", "/keil=Nowhere"}, {"/?", "/lang=en"}}) {
    SCOPED_TRACE(std::string(arguments.back()));
    fake::Reset();
    testing_support::RegisterKeil(dir / "Keil", "Keil");
    Run(arguments);
    const std::string said = fake::Transcript();
    // Without this an empty transcript would pass the byte loop below unseen.
    EXPECT_FALSE(said.empty());
    // The cast is needed where char is signed: a byte such as 0xce would be negative there and
    // pass as less than 0x80.
    for (const char c : said) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << said;
  }
}

}  // namespace
}  // namespace app
