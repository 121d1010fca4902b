/*
 * Checks the TOOLS.INI text edits on strings in memory, so a failure here points at the line rules
 * and not at file handling. The tag rule comes first, since both editing functions pick their
 * lines by it; then a link, relink and remove sequence, tables of single rules, and the uninstall
 * removal. Expected EditToolsIniText results are mostly written with LF and passed through Crlf,
 * because that function ends its lines in CR LF. The TakeOutTaggedLines cases spell out their line
 * ends instead, because that function must preserve them.
 */
#include "toolsini/line_edit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace toolsini {
namespace {

// The length limit is the index of the first '#' plus the length of its run. In "ab##cdefgh" that
// is 2 + 2, giving "##cd". In the driver entry the '#' stands at index 23, so up to 24 characters
// are allowed and the 9 that remain are taken whole.
TEST(LineTagOf, CutsAtIndexPastTheRunOfHashes) {
  struct Case {
    const char* name;
    std::string line;
    std::optional<std::string> tag;
  };
  const Case cases[] = {
      {"driver entry: the whole rest", "TDRV8=BIN\\SAMPLE51.DLL #SAMPLE51", "#SAMPLE51"},
      {"one character in front: two characters", "X#ABCDEFGHIJ", "#A"},
      {"index 3, eight letters after: four characters", "abc#DEFGHIJK", "#DEF"},
      {"ends in two hashes at index 5", "abcde##", "##"},
      {"run of hashes counts toward the length", "ab##cdefgh", "##cd"},
      {"cut short at the end of the line", "abcdefgh#x", "#x"},
      {"lone hash at the end", "abc#", "#"},
      {"no hash", "TDRV8=BIN\\X.DLL", std::nullopt},
      {"hash first: a comment", "#comment", std::nullopt},
      {"empty line", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string_view> tag = LineTagOf(c.line);
    // A mismatch must end the test here: going on would dereference an empty expected tag below.
    ASSERT_EQ(tag.has_value(), c.tag.has_value());
    if (tag) {
      EXPECT_EQ(std::string(*tag), *c.tag);
    }
  }
}

// TOOLS.INI texts below are written with "\n"; Crlf() gives the CR LF form the
// editor writes.
std::string Crlf(std::string_view lfText) {
  std::string out;
  for (char c : lfText) {
    // Input must have bare LF ends; a text already in CR LF form would get a second CR.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Both entries yield the tag "#SAMPLE51", which is how linking the V2 line finds and replaces the
// older one.
constexpr std::string_view kEntry = "TDRV8=BIN\\SAMPLE51.DLL #SAMPLE51";
constexpr std::string_view kEntryV2 = "TDRV8=BIN\\SAMPLE51V2.DLL #SAMPLE51";

// Holds no "#SAMPLE51", so an add has to insert. The TDRV7 line sits in a marker block that is
// dropped, which leaves TDRV0 of [C51] as the insertion point.
constexpr std::string_view kOriginal =
    "[UV2]\n"
    "SETTING1=value\n"
    "[C51]\n"
    "SETTING2=value\n"
    "#VELMAR_Zantor begin\n"
    "TDRV7=BIN\\OLDLINK.DLL\n"
    "#VELMAR_Zantor end\n"
    "TDRV0=BIN\\DRIVER_A.DLL\n"
    "TDRV1=BIN\\DRIVER_B.DLL\n"
    "[OTHER]\n"
    "TDRV0=BIN\\DRIVER_C.DLL\n";

constexpr std::string_view kLinked =
    "[UV2]\n"
    "SETTING1=value\n"
    "[C51]\n"
    "SETTING2=value\n"
    "TDRV8=BIN\\SAMPLE51.DLL #SAMPLE51\n"
    "TDRV0=BIN\\DRIVER_A.DLL\n"
    "TDRV1=BIN\\DRIVER_B.DLL\n"
    "[OTHER]\n"
    "TDRV0=BIN\\DRIVER_C.DLL\n";

constexpr std::string_view kRemoved =
    "[UV2]\n"
    "SETTING1=value\n"
    "[C51]\n"
    "SETTING2=value\n"
    "TDRV0=BIN\\DRIVER_A.DLL\n"
    "TDRV1=BIN\\DRIVER_B.DLL\n"
    "[OTHER]\n"
    "TDRV0=BIN\\DRIVER_C.DLL\n";

// The expectation does not stop the test, so the fallback text stands in for a missing result and
// makes the caller's comparison fail too.
std::string Edit(std::string_view text, std::string_view line, bool removeMode) {
  const std::optional<std::string> out = EditToolsIniText(text, line, removeMode);
  EXPECT_TRUE(out.has_value());
  return out.value_or("<no entry>");
}

TEST(EditToolsIniText, WorkedExampleLinkRelinkRemove) {
  const std::string linked = Edit(kOriginal, kEntry, false);
  EXPECT_EQ(linked, Crlf(kLinked));

  std::string relinked = Crlf(kLinked);
  // The entry must occur in kLinked exactly as written, or find gives npos and replace throws.
  relinked.replace(relinked.find(kEntry), kEntry.size(), kEntryV2);
  EXPECT_EQ(Edit(linked, kEntryV2, false), relinked);
  EXPECT_EQ(Edit(relinked, kEntryV2, false), relinked) << "same link line again changes nothing";

  EXPECT_EQ(Edit(linked, kEntry, true), Crlf(kRemoved));
  // No line holds the tag here, but remove mode still drops the marker block, so the result equals
  // that of removing after a link.
  EXPECT_EQ(Edit(kOriginal, kEntry, true), Crlf(kRemoved));
}

// The script lines in these tables are short enough that the tag is cut at the line end: in "E=1
// #T" the '#' is at index 4, five characters are allowed, and "#T" is left.
struct EditCase {
  const char* name;
  bool removeMode;
  std::string line;
  std::string before;  // "\n" line ends
  std::string after;   // "\n" line ends; compared after Crlf()
};

void RunCases(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The text goes in with LF ends, so each case also checks the change to CR LF.
    EXPECT_EQ(Edit(c.before, c.line, c.removeMode), Crlf(c.after));
  }
}

// None of these texts holds "#T", so an add reaches the insertion step. Both searches are plain,
// case-sensitive substring matches: "[c51]" does not count, while "x[C51]y" and a comment naming
// TDRV do. The [C51] line is itself a candidate, so an entry can land above it.
TEST(EditToolsIniText, InsertionPass) {
  RunCases({
      {"in front of the first TDRV after [C51], in a later section too", false, "E=1 #T",
       "TDRV0=a\n[C51]\nX=1\n[NEXT]\nTDRV1=b\nTDRV2=c\n",
       "TDRV0=a\n[C51]\nX=1\n[NEXT]\nE=1 #T\nTDRV1=b\nTDRV2=c\n"},
      {"no TDRV after [C51]: not written", false, "E=1 #T", "TDRV0=a\n[C51]\nX=1\n",
       "TDRV0=a\n[C51]\nX=1\n"},
      {"no [C51] at all: not written", false, "E=1 #T", "[c51]\nTDRV0=a\n", "[c51]\nTDRV0=a\n"},
      {"[C51] inside other text counts", false, "E=1 #T", "x[C51]y\nTDRV0=a\n",
       "x[C51]y\nE=1 #T\nTDRV0=a\n"},
      {"TDRV on the [C51] line itself", false, "E=1 #T", "[C51] TDRV\n", "E=1 #T\n[C51] TDRV\n"},
      {"a comment holding TDRV is an insertion point", false, "E=1 #T", "[C51]\n; TDRV list\nTDRV0=a\n",
       "[C51]\nE=1 #T\n; TDRV list\nTDRV0=a\n"},
      {"written once only", false, "E=1 #T", "[C51]\nTDRV0=a\nTDRV1=b\n",
       "[C51]\nE=1 #T\nTDRV0=a\nTDRV1=b\n"},
      {"TDRV inside a marker block is no insertion point", false, "E=1 #T",
       "[C51]\n#VELMAR_Zantor begin\nTDRV7=old\n#VELMAR_Zantor end\nTDRV0=a\n",
       "[C51]\nE=1 #T\nTDRV0=a\n"},
      {"remove mode inserts nothing", true, "E=1 #T", "[C51]\nTDRV0=a\n", "[C51]\nTDRV0=a\n"},
  });
}

// A tag anywhere in the text rules out insertion, even above [C51], where no line may be replaced;
// that case therefore leaves the text alone although a TDRV line is there. Only the tag is
// matched, so removing with "NEW #T" also takes out "B=2 #T".
TEST(EditToolsIniText, ReplacementPass) {
  RunCases({
      {"first tagged line after [C51] replaced, later ones kept", false, "NEW #T",
       "[C51]\nA=1 #T\nTDRV0=a\nB=2 #T\n", "[C51]\nNEW #T\nTDRV0=a\nB=2 #T\n"},
      {"tag only before [C51]: nothing added or replaced", false, "NEW #T",
       "A=1 #T\n[C51]\nTDRV0=a\n", "A=1 #T\n[C51]\nTDRV0=a\n"},
      {"the [C51] line itself can be replaced", false, "NEW #T", "[C51] #T\nTDRV0=a\n",
       "NEW #T\nTDRV0=a\n"},
      {"remove drops every tagged line after [C51] only", true, "NEW #T",
       "A=1 #T\n[C51]\nB=2 #T\nTDRV0=a\nC=3 #T\n", "A=1 #T\n[C51]\nTDRV0=a\n"},
      {"remove of an absent tag only drops marker blocks", true, "NEW #Q",
       "[C51]\n#VELMAR_Zantor begin\nX\n#VELMAR_Zantor end\nTDRV0=a\n", "[C51]\nTDRV0=a\n"},
  });
}

// The tag inside the block still counts as present, so the first call does not insert, and the
// tagged line then goes with its block. Only the second call sees a text without the tag and
// inserts.
TEST(EditToolsIniText, TagOnlyInsideABlockNeedsASecondCall) {
  const std::string before = "[C51]\n#VELMAR_Zantor begin\nOLD #T\n#VELMAR_Zantor end\nTDRV0=a\n";
  const std::string once = Edit(before, "NEW #T", false);
  EXPECT_EQ(once, Crlf("[C51]\nTDRV0=a\n"));
  EXPECT_EQ(Edit(once, "NEW #T", false), Crlf("[C51]\nNEW #T\nTDRV0=a\n"));
}

// No text here holds "#Q", so the remove cases show block dropping alone. A block closes at the
// first end marker, whatever begins lie inside it; without an end marker its lines are ordinary
// ones and are kept.
TEST(EditToolsIniText, MarkerBlocks) {
  RunCases({
      {"block before [C51] is kept", true, "E #Q",
       "#VELMAR_Zantor begin\nX\n#VELMAR_Zantor end\n[C51]\n",
       "#VELMAR_Zantor begin\nX\n#VELMAR_Zantor end\n[C51]\n"},
      {"lone end marker after [C51] is an ordinary line", true, "E #Q", "[C51]\n#VELMAR_Zantor end\nX\n",
       "[C51]\n#VELMAR_Zantor end\nX\n"},
      {"one line with both markers is a block of its own", true, "E #Q",
       "[C51]\n#VELMAR_Zantor begin #VELMAR_Zantor end\nX\n", "[C51]\nX\n"},
      {"second begin inside a block changes nothing", true, "E #Q",
       "[C51]\n#VELMAR_Zantor begin\n#VELMAR_Zantor begin\nX\n#VELMAR_Zantor end\nY\n#VELMAR_Zantor end\n",
       "[C51]\nY\n#VELMAR_Zantor end\n"},
      {"begin marker on the [C51] line opens no block", true, "E #Q",
       "[C51] #VELMAR_Zantor begin\nX\n#VELMAR_Zantor end\n", "[C51] #VELMAR_Zantor begin\nX\n#VELMAR_Zantor end\n"},
      {"unclosed block: the rest of the file stays", false, "E #Q",
       "[C51]\nTDRV0=a\n#VELMAR_Zantor begin\nTDRV1=b\nLAST\n",
       "[C51]\nE #Q\nTDRV0=a\n#VELMAR_Zantor begin\nTDRV1=b\nLAST\n"},
      {"closed block dropped, later unclosed begin kept", true, "E #Q",
       "[C51]\n#VELMAR_Zantor begin\nX\n#VELMAR_Zantor end\nY\n#VELMAR_Zantor begin\nZ\n",
       "[C51]\nY\n#VELMAR_Zantor begin\nZ\n"},
      {"blocks in a later section go too", true, "E #Q",
       "[C51]\n[A51]\n#VELMAR_Zantor begin\nX\n#VELMAR_Zantor end\n", "[C51]\n[A51]\n"},
  });
}

TEST(EditToolsIniText, LineEndsAndBytes) {
  EXPECT_EQ(Edit("", "E #T", false), "") << "empty file stays empty";
  EXPECT_EQ(Edit("[C51]\nTDRV0=a", "E #T", false), "[C51]\r\nE #T\r\nTDRV0=a\r\n");
  // With no [C51] line nothing is inserted, yet mixed line ends still become CR LF and blank lines
  // stay.
  EXPECT_EQ(Edit("A\r\n\r\nB\n\n", "E #T", false), "A\r\n\r\nB\r\n\r\n");
  // A Ctrl-Z byte would end a text-mode read; here it is just a byte.
  EXPECT_EQ(Edit("A\x1a\nB\n", "E #T", false), "A\x1a\r\nB\r\n");
  // The explicit lengths carry the strings past the NUL. Fifteen characters leave out the
  // literal's last LF, so the final line also has to gain its line end.
  EXPECT_EQ(Edit(std::string("[C51]\nN\0L\nTDRV0\n", 15), "E #T", false),
            std::string("[C51]\r\nN\0L\r\nE #T\r\nTDRV0\r\n", 25));
}

TEST(EditToolsIniText, NoEntryGivesNothing) {
  // An insertion point is present, so the empty result comes from the script line alone. An entry
  // that merely finds no place gives back a text instead.
  for (const char* line : {"", "no hash", "#comment", "[LINK_BEGIN]"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(EditToolsIniText("[C51]\nTDRV0=a\n", line, false).has_value());
  }
}

// The lines that an uninstall takes out: at or after "[C51]", holding one of
// the section's tags; every other byte stays as it was.
TEST(TakeOutTaggedLines, OnlyTaggedLinesAfterC51Go) {
  struct Case {
    const char* name;
    std::string before;
    std::vector<std::string> lines;
    std::optional<std::string> after;
    std::vector<std::string> removed;
  };
  // Tags are "#K1" and "#K2"; a script line without one is skipped. The script line "#K1" starts
  // with its '#', so it has no tag and removes nothing, even though the text holds the same bytes.
  const Case cases[] = {
      {"both tags, line ends kept", "[UV2]\r\nA #K1\r\n[C51]\nE1 #K1\r\nT0\nE2 #K2\r\n", {"E1 #K1", "E2 #K2", "no tag"},
       "[UV2]\r\nA #K1\r\n[C51]\nT0\n", {"E1 #K1", "E2 #K2"}},
      {"the [C51] line itself counts", "[C51] #K1\r\nT0\r\n", {"E1 #K1"}, "T0\r\n", {"[C51] #K1"}},
      {"later sections too", "[C51]\r\n[ARM]\r\nX #K1\r\n", {"E1 #K1"}, "[C51]\r\n[ARM]\r\n", {"X #K1"}},
      {"marker blocks stay", "[C51]\r\n#VELMAR_Zantor begin\r\nOLD #OLD\r\n#VELMAR_Zantor end\r\nE1 #K1\r\n", {"E1 #K1"},
       "[C51]\r\n#VELMAR_Zantor begin\r\nOLD #OLD\r\n#VELMAR_Zantor end\r\n", {"E1 #K1"}},
      {"a last line without its line end", "[C51]\r\nT0\r\nE1 #K1", {"E1 #K1"}, "[C51]\r\nT0\r\n", {"E1 #K1"}},
      {"no tag there: nothing to write", "[C51]\nT0\n", {"E1 #K1"}, std::nullopt, {}},
      {"only before [C51]: nothing to write", "A #K1\r\n[C51]\r\n", {"E1 #K1"}, std::nullopt, {}},
      {"no entry at all", "[C51]\r\n#K1\r\n", {"#K1", ""}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> removed;
    // Unlike EditToolsIniText, an unchanged text is reported as nullopt, so the caller has nothing
    // to write.
    EXPECT_EQ(TakeOutTaggedLines(c.before, c.lines, &removed), c.after);
    EXPECT_EQ(removed, c.removed);
  }
}

}  // namespace
}  // namespace toolsini
