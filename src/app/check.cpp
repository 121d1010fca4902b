#include "app/check.h"

#include <algorithm>

#include "app/registration.h"
#include "app/run_log.h"
#include "app/run_options.h"
#include "app/say.h"
#include "platform/platform.h"
#include "toolsini/line_edit.h"
#include "toolsini/text_diff.h"
#include "toolsini/text_lines.h"
#include "toolsini/tools_ini.h"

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

namespace {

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

// The script line number (from 1) of the section's begin line, which stands
// right in front of the body.
std::size_t SectionLineOf(ScriptBody body, const RunState& state) {
  return static_cast<std::size_t>(body.data() - state.script.data());
}

// A folder in DLL\ is no driver file: every reader of the kit passes it over.
void WarnFoldersInKit(RunState& state) {
  for (const std::string& folder : state.kit.passedOver) {
    Warn(state, 0, {messages::kDllSubfolder, {folder}});
  }
}

// Where the kit is older than what the Keil folder has: a run would be
// refused with 1638 (a warning), or with /force would downgrade.
void ShowOlderDriver(const KitFilesPlan& plan, RunState& state) {
  const std::optional<std::string> kitVersion =
      state.identity ? std::optional<std::string>(state.identity->version) : std::nullopt;
  const std::optional<std::string> listed =
      state.identity ? ListedVersion(*state.identity, state.keilRoot) : std::nullopt;
  const OlderDriver older = OlderThanThere(plan, kitVersion, listed);
  if (!older.Any()) return;
  const Language language = state.language();
  if (older.listed) Say(language, messages::kNewerKitListed, {KitText(*older.listed), KitText(*kitVersion)});
  if (state.options.force) {
    Say(language, messages::kWouldDowngrade);
  } else {
    Warn(state, 0, messages::kWouldRefuseOlder);
  }
}

// The driver files that the copy would bring into C51\BIN, and which of
// them would replace a file there; warns when the copy could not happen.
void ShowDriverCopy(RunState& state) {
  WarnFoldersInKit(state);
  const std::string& keilRoot = state.keilRoot;
  if (!BuildCopyCommand(keilRoot)) {
    Warn(state, 0, {messages::kKeilFolderUnsafe, {Quoted(keilRoot)}});
    return;
  }
  const KitFilesPlan plan = PlanKitFiles(state.kit, keilRoot);
  if (!plan.kitListed || plan.files.empty()) {
    Warn(state, 0, messages::kNoDriverFile);
    return;
  }
  if (!plan.binListed) {
    Warn(state, 0, {messages::kNoBinFolder, {Quoted(plan.bin)}});
    return;
  }
  const Language language = state.language();
  if (state.kit.kind == kit::Kind::kFolder && WritesDriverFilesItself(state.kit)) {
    Say(language, messages::kKitFolderTooLongForCopy);
  }
  Say(language, messages::kWouldCopyInto, {plan.bin});
  std::vector<std::string> held;
  for (const KitFile& file : plan.files) {
    platform::WriteText("    " + file.name, platform::kCodePageOwnText);
    // The versions where either side has one: "  2.3.0.0 -> 2.1.0.0".
    if (file.versionThere || file.versionKit) {
      platform::WriteText("  " + (file.versionThere ? file.versionThere->Text() : std::string("-")) + " -> " +
                              (file.versionKit ? file.versionKit->Text() : std::string("-")),
                          platform::kCodePageOwnText);
      if (file.Older()) Say(language, messages::kListedOlder);
    }
    if (file.held) {
      Say(language, messages::kListedHeld);
      held.push_back(plan.PathThere(file));
    } else if (file.state == KitFileState::kAbsent) {
      Say(language, messages::kListedNew);
    } else if (file.state == KitFileState::kSame) {
      Say(language, messages::kListedSame);
    } else {
      Say(language, messages::kListedReplaces);
    }
  }
  for (const std::string& path : held) Warn(state, 0, {messages::kHeldBeforeCopy, {path}});
  ShowOlderDriver(plan, state);
}

// Whether a link section would write nothing at all, known before its copy:
// it has an entry to write, and TOOLS.INI (as the earlier sections of the
// dry run would have left it) is missing or has no place for one of them.
bool LinkWritesNothing(ScriptBody body, const RunState& state) {
  if (state.toolsIniPath.empty() || !MayEditToolsIni(EditKind::kAdd, body)) return false;
  if (state.plannedPath != state.toolsIniPath) {
    const Fit fit = FitOf(body, state.keilRoot).fit;
    return fit == Fit::kNoToolsIni || fit == Fit::kNoPlace;
  }
  if (state.plannedToolsIniMissing) return true;
  if (!state.plannedToolsIni) return false;
  return !PlanToolsIniChange(EditKind::kAdd, body, *state.plannedToolsIni).unplaced.empty();
}

// The section's TOOLS.INI as the earlier sections of the dry run would have
// left it; nullptr, with a warning, when it cannot be read.
const std::string* PlannedToolsIni(ScriptBody body, RunState& state) {
  // A link section that chose another Keil starts from that one's file.
  if (state.plannedPath != state.toolsIniPath) {
    state.plannedPath = state.toolsIniPath;
    state.plannedToolsIni = toolsini::ReadToolsIni(state.toolsIniPath);
    state.plannedToolsIniMissing = !platform::IsFile(state.toolsIniPath);
  }
  if (state.plannedToolsIniMissing) {
    // No run makes a TOOLS.INI where Keil has none.
    Warn(state, SectionLineOf(body, state), {messages::kNoToolsIniThere, {state.toolsIniPath}});
    return nullptr;
  }
  if (!state.plannedToolsIni) {
    Warn(state, SectionLineOf(body, state), {messages::kToolsIniUnreadable, {state.toolsIniPath}});
    return nullptr;
  }
  return &*state.plannedToolsIni;
}

// Shows the section's change to the planned TOOLS.INI as a unified diff
// ("no change" for nullopt) and makes `after` the planned text.
void ShowPlannedChange(ScriptBody body, const Message& kind, std::optional<std::string> after, RunState& state) {
  const std::string& before = *state.plannedToolsIni;
  const Language language = state.language();
  Say(language, messages::kSectionAtLine, {Number(SectionLineOf(body, state)), Phrase(kind), state.toolsIniPath});
  const std::string diff = after ? toolsini::UnifiedDiff(before, *after) : std::string();
  if (!diff.empty()) {
    Say(language, messages::kDiffHeader);
    platform::WriteText(diff, platform::kCodePageAnsi);
  } else if (after && *after != before) {
    Say(language, messages::kNoChangeButLineEnds);
  } else {
    Say(language, messages::kNoChange);
  }
  if (after) state.plannedToolsIni = std::move(after);
}

// Lints the section's lines and shows the unified diff of what the section
// would change in TOOLS.INI.
void ShowSectionEdit(ScriptBody body, EditKind kind, RunState& state) {
  const bool removeMode = kind == EditKind::kRemove;
  if (state.toolsIniPath.empty()) {
    if (removeMode) Warn(state, SectionLineOf(body, state), messages::kRemoveBeforeLink);
    return;
  }
  const std::string* before = PlannedToolsIni(body, state);
  if (before == nullptr) return;
  for (const std::string& line : body) {
    if (HoldsAnyMarker(line)) continue;  // said as a marker that stands inside a section
    for (const Phrase& finding : LintEntryLine(line, removeMode, *before, state.entryTags)) {
      Warn(state, state.LineNumber(line), finding);
    }
  }

  ToolsIniChange change = PlanToolsIniChange(kind, body, *before);
  for (const std::size_t index : change.unplaced) {
    Warn(state, state.LineNumber(body[index]), messages::kEntryWithoutPlace);
  }
  // A link section writes all its lines or none.
  if (!change.unplaced.empty()) change.after.reset();
  const Message& kindName = removeMode ? messages::kRemoveSection : messages::kLinkSection;
  ShowPlannedChange(body, kindName, std::move(change.after), state);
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
    }
    if (!named) Warn(state, section.beginLine + 1, messages::kKitWithoutName);
  }
}

// Whether `line` is, byte for byte, one of the body's lines.
bool IsBodyLine(ScriptBody body, std::string_view line) {
  return std::any_of(body.begin(), body.end(), [&](const std::string& own) { return own == line; });
}

// /check /uninstall: what the take-out would delete, keep or not find, and
// its TOOLS.INI change as a diff; warns for a line that would be taken out
// although it is none of the body's lines.
void ShowUninstall(ScriptBody body, RunState& state) {
  const KitFilesPlan plan = PlanKitFiles(state.kit, state.keilRoot);
  if (!plan.kitListed) Warn(state, 0, messages::kNoDllToTell);
  if (!plan.files.empty()) Say(state.language(), messages::kKitFilesIn, {plan.bin});
  for (const KitFile& file : plan.files) {
    const std::string installed = plan.bin + "\\" + file.name;
    switch (file.state) {
      case KitFileState::kAbsent: Say(state.language(), messages::kNotThere, {installed}); break;
      case KitFileState::kSame: Say(state.language(), messages::kWouldDelete, {installed}); break;
      case KitFileState::kDiffers: Say(state.language(), messages::kWouldKeep, {installed}); break;
      case KitFileState::kUnreadable: Say(state.language(), messages::kCannotCompare, {installed}); break;
    }
  }

  const std::string* before = PlannedToolsIni(body, state);
  if (before == nullptr) return;
  ToolsIniChange change = PlanToolsIniChange(EditKind::kTakeOut, body, *before);
  for (const std::string& line : change.removed) {
    if (!IsBodyLine(body, line)) {
      Warn(state, SectionLineOf(body, state), {messages::kAlsoTakenOut, {ScriptText(Quoted(line))}});
    }
  }
  ShowPlannedChange(body, messages::kLinkSection, std::move(change.after), state);
}

}  // namespace

void ShowSection(EditKind kind, ScriptBody body, RunState& state) {
  if (!state.toolsIniPath.empty()) {
    if (const std::optional<std::string> link = LinkBelowRoot(state.kit, state.keilRoot)) {
      Warn(state, SectionLineOf(body, state), {messages::kLinkElsewhere, {Quoted(*link)}});
    }
  }
  switch (kind) {
    case EditKind::kAdd:
      if (LinkWritesNothing(body, state)) {
        WarnFoldersInKit(state);
        Say(state.language(), messages::kSectionWritesNothing);
      } else {
        ShowDriverCopy(state);
      }
      ShowSectionEdit(body, kind, state);
      break;
    case EditKind::kRemove:
      ShowSectionEdit(body, kind, state);
      break;
    case EditKind::kTakeOut:
      ShowUninstall(body, state);
      break;
  }
  if (kind != EditKind::kRemove) {
    if (const std::optional<Phrase> warning = ShowRegistration(state)) Warn(state, SectionLineOf(body, state), *warning);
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
    if (!state.kit.filesListed || state.kit.files.empty()) Warn(state, 0, messages::kNoDriverFile);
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

void ShowOneFileKit(Language language, const kit::Kit& kit) {
  Say(language, messages::kOneFileKitAt, {platform::ProgramPath()});
  Say(language, messages::kSizeLine, {"CFG\\Link_Info.ini", Number(kit.script.size())});
  for (const kit::KitFileBytes& file : kit.files) {
    Say(language, messages::kSizeLine, {"DLL\\" + file.name, Number(file.bytes.size())});
  }
}

}  // namespace app
