#include "app/run/findings.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/words/messages.h"
#include "app/words/run_log.h"
#include "app/run/run_options.h"
#include "app/words/say.h"
#include "toolsini/line_edit.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The lines that an edit reaches: every line after the first one that holds
// "[C51]", to the end of the file, but those of marker blocks, which every
// edit drops first; each marked whether it still belongs to the [C51]
// section (before the next section header).
struct ReachedLine {
  std::string_view text;
  bool inC51;
};
std::vector<ReachedLine> LinesAfterC51(std::string_view toolsIni) {
  std::vector<ReachedLine> reached;
  bool afterC51 = false;
  bool inC51 = false;
  bool inBlock = false;
  for (const std::string_view line : toolsini::SplitLines(toolsIni)) {
    if (afterC51) {
      if (inBlock) {
        inBlock = !toolsini::Holds(line, toolsini::kBlockEnd);
        continue;
      }
      if (toolsini::Holds(line, toolsini::kBlockBegin)) {
        inBlock = !toolsini::Holds(line, toolsini::kBlockEnd);
        continue;
      }
      inC51 = inC51 && !line.starts_with('[');
      reached.push_back({line, inC51});
    } else if (toolsini::Holds(line, toolsini::kC51Section)) {
      afterC51 = inC51 = true;
    }
  }
  return reached;
}

// The text before '=' when it stands before the tag: "TDRV9" of
// "TDRV9=BIN\X.DLL #X".
std::string_view EntryKey(std::string_view line) {
  const std::size_t equals = line.find('=');
  return equals == std::string_view::npos || equals > line.find('#') ? std::string_view() : line.substr(0, equals);
}

// A section kind's name in messages.
const Message& SectionName(SectionKind kind) {
  switch (kind) {
    case SectionKind::kPrint: return messages::kPrintSection;
    case SectionKind::kLink: return messages::kLinkSection;
    case SectionKind::kRemove: return messages::kRemoveSection;
    case SectionKind::kKit: break;
  }
  return messages::kKitSection;
}

// The kit section: a name, known keys, values a registry entry can show;
// only the first one counts.
void LintKitSections(const ScriptLines& lines, const std::vector<Section>& sections, RunState& state) {
  bool first = true;
  for (const Section& section : sections) {
    if (section.kind != SectionKind::kKit) continue;
    if (!first) {
      Warn(state, section.beginLine + 1, messages::kOnlyFirstKitSection);
      continue;
    }
    first = false;
    bool named = false;
    // Each key given more than once: how often, and its last line and
    // value, which the run takes (KitValueOf).
    struct Given {
      int times = 0;
      std::size_t lastLine = 0;
      std::string lastValue;
    };
    std::map<std::string, Given> given;
    std::vector<std::string> order;
    for (const std::string& line : BodyOf(lines, section)) {
      if (HoldsAnyMarker(line)) continue;  // said as a marker that stands inside a section
      const auto entry = KitLine(line);
      if (!entry) continue;
      const auto& [key, value] = *entry;
      const std::size_t number = state.LineNumber(line);
      if (std::find(std::begin(kKitKeys), std::end(kKitKeys), key) == std::end(kKitKeys)) {
        Warn(state, number, {messages::kUnknownKitKey, {ScriptText(Quoted(key))}});
        continue;
      }
      if (!IsKitValue(value)) {
        Warn(state, number, {messages::kBadKitValue, {key, Number(kMaxKitValue)}});
        continue;
      }
      if (key == "Language" && !KitLanguage(value, 0)) {
        Warn(state, number, {messages::kUnknownLanguage, {KitText(Quoted(value))}});
        continue;
      }
      named = named || (key == "Name" && !value.empty());
      Given& seen = given[key];
      if (seen.times++ == 0) order.push_back(key);
      seen.lastLine = number;
      seen.lastValue = value;
    }
    for (const std::string& key : order) {
      const Given& seen = given[key];
      if (seen.times < 2) continue;
      Warn(state, seen.lastLine, {messages::kKitKeyRepeated, {key, Number(seen.times), KitText(Quoted(seen.lastValue))}});
    }
    // A section that only chooses the language registers nothing, and means to.
    const bool languageOnly = order.size() == 1 && order.front() == "Language";
    if (!named && !languageOnly) Warn(state, section.beginLine + 1, messages::kKitWithoutName);
  }
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text).push_back('"');
  return quoted;
}

void Warn(RunState& state, std::size_t lineNumber, const Phrase& finding) {
  if (state.findingsToLog) {
    const std::string where = lineNumber != 0 ? "line " + std::to_string(lineNumber) + ": " : "";
    LogOnly("script finding: " + where + TextOf(Language::kEnglish, finding));
    return;
  }
  if (lineNumber != 0) {
    Say(state.language(), messages::kWarningAtLine, {Number(lineNumber)});
  } else {
    Say(state.language(), messages::kWarning);
  }
  Say(state.language(), finding);
  platform::WriteText("\n", platform::kCodePageGbk);
  ++state.warnings;
}

std::optional<Phrase> LintMarkerLine(std::string_view line, std::string_view marker) {
  std::string_view rest = line;
  if (rest.starts_with("\xef\xbb\xbf")) rest.remove_prefix(3);
  const std::size_t first = rest.find_first_not_of(" \t");
  const std::size_t last = rest.find_last_not_of(" \t");
  if (first != std::string_view::npos && rest.substr(first, last - first + 1) == marker) return std::nullopt;
  return Phrase(messages::kMarkerSpelledOut, {Quoted(marker)});
}

std::vector<Phrase> LintEntryLine(std::string_view line, bool removeMode, std::string_view toolsIni,
                                  std::span<const ScriptTag> scriptTags) {
  std::vector<Phrase> findings;
  const std::optional<std::string_view> tag = toolsini::LineTagOf(line);
  if (!tag) {
    if (!IsBlank(line)) {
      findings.push_back(line.starts_with('#') ? messages::kLineStartsWithHash : messages::kLineWithoutTag);
    }
    return findings;
  }
  const Arg quotedTag = ScriptText(Quoted(*tag));
  const std::string_view fromHash = line.substr(line.find('#'));
  if (tag->size() < fromHash.size()) findings.push_back({messages::kTagCut, {quotedTag, ScriptText(Quoted(fromHash))}});
  for (const ScriptTag& other : scriptTags) {
    if (other.tag != *tag && other.tag.starts_with(*tag)) {
      findings.push_back({messages::kTagIsPrefix, {quotedTag, ScriptText(Quoted(other.tag)), Number(other.lineNumber)}});
    }
  }

  // An add replaces the first line after [C51] that holds the tag; a
  // remove drops them all. Either may thus reach another driver's line.
  const std::string_view key = EntryKey(line);
  bool first = true;
  for (const ReachedLine& reached : LinesAfterC51(toolsIni)) {
    const Arg where =
        Phrase(reached.inC51 ? messages::kC51Line : messages::kLineAfterC51, {ScriptText(Quoted(reached.text))});
    if (toolsini::Holds(reached.text, *tag)) {
      const bool sameEntry = reached.inC51 && EntryKey(reached.text) == key;
      if (!removeMode && !first) {
        findings.push_back({messages::kTagAlsoMatchesKept, {quotedTag, where}});
      } else if (!sameEntry) {
        findings.push_back(
            {removeMode ? messages::kTagAlsoMatchesRemoved : messages::kTagAlsoMatchesReplaced, {quotedTag, where}});
      }
      first = false;
    } else if (!removeMode && reached.inC51 && !key.empty() && reached.text.starts_with(key) &&
               reached.text.substr(key.size()).starts_with('=')) {
      findings.push_back({messages::kKeyUsed, {ScriptText(Quoted(key)), where}});
    }
  }
  return findings;
}

// A folder in DLL\ is no driver file: every reader of the kit passes it over.
void WarnFoldersInKit(RunState& state) {
  for (const std::string& folder : state.kit.passedOver) {
    Warn(state, 0, {messages::kDllSubfolder, {folder}});
  }
}

void LintScript(const ScriptLines& lines, const std::vector<Section>& sections, RunState& state) {
  LintKitSections(lines, sections, state);
  for (const Section& section : sections) {
    if (section.kind == SectionKind::kPrint || section.kind == SectionKind::kKit) continue;
    for (const std::string& line : BodyOf(lines, section)) {
      if (HoldsAnyMarker(line)) continue;  // a marker in a body is said as such
      if (const std::optional<std::string_view> tag = toolsini::LineTagOf(line)) {
        state.entryTags.push_back({state.LineNumber(line), std::string(*tag)});
      }
    }
  }
  if (sections.empty()) Warn(state, 0, messages::kNoSection);
  for (const Section& section : sections) {
    for (std::size_t i = section.beginLine + 1; i < section.endLine; ++i) {
      const Markers* opened = SectionOpenedBy(lines[i]);
      if (opened == nullptr) continue;
      const Message& readAs = section.kind == SectionKind::kPrint ? messages::kReadAsText
                              : section.kind == SectionKind::kKit ? messages::kReadAsKitLine
                                                                  : messages::kReadAsEntry;
      Warn(state, i + 1,
           {messages::kMarkerInsideSection,
            {Quoted(opened->begin), Number(section.beginLine + 1), Phrase(SectionName(section.kind)), Phrase(readAs)}});
    }
    if (const auto finding = LintMarkerLine(lines[section.beginLine], section.beginMarker)) {
      Warn(state, section.beginLine + 1, *finding);
    }
    if (!section.Closed(lines.size())) continue;
    if (const auto finding = LintMarkerLine(lines[section.endLine], section.endMarker)) {
      Warn(state, section.endLine + 1, *finding);
    }
  }
}

void ShowFindingsWithoutKeil(RunState& state) {
  const auto isEdit = [](const Section& section) {
    return section.kind == SectionKind::kLink || section.kind == SectionKind::kRemove;
  };
  if (std::any_of(state.restOfScript.begin(), state.restOfScript.end(),
                  [](const Section& section) { return section.kind == SectionKind::kLink; })) {
    WarnFoldersInKit(state);
    if (!state.kit.filesListed || state.kit.files.empty()) Warn(state, 0, NoDriverFileFinding(state.kit));
  }
  for (const Section& section : state.restOfScript) {
    if (!isEdit(section) || (state.options.uninstall && section.kind == SectionKind::kRemove)) continue;
    for (const std::string& line : BodyOf(state.script, section)) {
      if (HoldsAnyMarker(line)) continue;  // said as a marker that stands inside a section
      // Against no TOOLS.INI: the findings about the line itself.
      for (const Phrase& finding : LintEntryLine(line, section.kind == SectionKind::kRemove, {}, state.entryTags)) {
        Warn(state, state.LineNumber(line), finding);
      }
    }
  }
}

void NoteFindings(const ScriptLines& lines, const std::vector<Section>& sections, RunState& state) {
  state.findingsToLog = true;
  const int warnings = state.warnings;
  LintScript(lines, sections, state);
  state.restOfScript = sections;
  ShowFindingsWithoutKeil(state);
  state.warnings = warnings;
  state.findingsToLog = false;
}

Phrase NoDriverFileFinding(const kit::Kit& kit) {
  if (kit.driverFolderIsLink) return Phrase(messages::kReasonIsLink, {kit.PathOf(kit::kDriverFolder)});
  return Phrase(messages::kNoDriverFile);
}

}  // namespace app
