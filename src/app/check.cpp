#include "app/check.h"

#include <algorithm>

#include "app/kit.h"
#include "app/registration.h"
#include "platform/platform.h"
#include "toolsini/line_edit.h"
#include "toolsini/text_diff.h"
#include "toolsini/text_lines.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

using platform::kCodePageAnsi;

void Say(std::string_view text) { platform::WriteText(text, kCodePageAnsi); }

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

void Warn(RunState& state, std::size_t lineNumber, std::string_view text) {
  std::string warning = "warning: ";
  if (lineNumber != 0) warning += "line " + std::to_string(lineNumber) + ": ";
  warning.append(text).push_back('\n');
  Say(warning);
  ++state.warnings;
}

std::optional<std::string> LintMarkerLine(std::string_view line, std::string_view marker) {
  std::string_view rest = line;
  if (rest.starts_with("\xef\xbb\xbf")) rest.remove_prefix(3);
  const std::size_t first = rest.find_first_not_of(" \t");
  const std::size_t last = rest.find_last_not_of(" \t");
  if (first != std::string_view::npos && rest.substr(first, last - first + 1) == marker) return std::nullopt;
  return "this line acts as " + Quoted(marker) + " although it holds other text; a comment must not spell a marker out";
}

std::vector<std::string> LintEntryLine(std::string_view line, bool removeMode, std::string_view toolsIni,
                                       std::span<const ScriptTag> scriptTags) {
  std::vector<std::string> findings;
  const std::optional<std::string_view> tag = toolsini::LineTagOf(line);
  if (!tag) {
    if (!IsBlank(line)) {
      findings.push_back(line.starts_with('#') ? "ignored: the line starts with \"#\", so it is no entry"
                                                : "ignored: no \"#\" starts a tag, so the line is no entry");
    }
    return findings;
  }
  const std::string_view fromHash = line.substr(line.find('#'));
  if (tag->size() < fromHash.size()) {
    findings.push_back("the tag is cut to " + Quoted(*tag) + ", not " + Quoted(fromHash) +
                       ": a tag holds at most as many characters as stand in front of its \"#\"" +
                       " plus its run of \"#\"");
  }
  for (const ScriptTag& other : scriptTags) {
    if (other.tag != *tag && other.tag.starts_with(*tag)) {
      findings.push_back("the tag " + Quoted(*tag) + " is a prefix of the tag " + Quoted(other.tag) + " on line " +
                         std::to_string(other.lineNumber) + ": it also finds that line's entry");
    }
  }

  // An add replaces the first line after [C51] that holds the tag; a
  // remove drops them all. Either may thus reach another driver's line.
  const std::string_view key = EntryKey(line);
  bool first = true;
  for (const ReachedLine& reached : LinesAfterC51(toolsIni)) {
    const std::string where = (reached.inC51 ? "the [C51] line " : "the line after [C51]'s section ") + Quoted(reached.text);
    if (toolsini::Holds(reached.text, *tag)) {
      const bool sameEntry = reached.inC51 && EntryKey(reached.text) == key;
      if (!removeMode && !first) {
        findings.push_back("the tag " + Quoted(*tag) + " also matches " + where + ", which this line would not replace");
      } else if (!sameEntry) {
        findings.push_back("the tag " + Quoted(*tag) + " also matches " + where + ", another entry, which this line would " +
                           (removeMode ? "remove" : "replace"));
      }
      first = false;
    } else if (!removeMode && reached.inC51 && !key.empty() && reached.text.starts_with(key) &&
               reached.text.substr(key.size()).starts_with('=')) {
      findings.push_back("the key " + Quoted(key) + " is already used by " + where);
    }
  }
  return findings;
}

namespace {

// The script line number (from 1) of the section's begin line, which stands
// right in front of the body.
std::size_t SectionLineOf(ScriptBody body, const RunState& state) {
  return static_cast<std::size_t>(body.data() - state.script.data());
}

// A folder in DLL\ is no driver file: every reader of the kit passes it over.
void WarnFoldersInKit(RunState& state) {
  for (const std::string& folder : FoldersInKit()) {
    Warn(state, 0, "DLL\\" + folder + " is a folder: only the files directly in DLL are driver files, it is passed over");
  }
}

constexpr std::string_view kNoDriverFile = "the folder DLL holds no file: nothing would be copied";

// The driver files that the copy would bring into C51\BIN, and which of
// them would replace a file there; warns when the copy could not happen.
void ShowDriverCopy(RunState& state) {
  WarnFoldersInKit(state);
  const std::string& keilRoot = state.keilRoot;
  if (!BuildCopyCommand(keilRoot)) {
    Warn(state, 0, "the Keil folder " + Quoted(keilRoot) + " cannot be put on a command line safely: no file would be copied");
    return;
  }
  const KitFilesPlan plan = PlanKitFiles(keilRoot);
  if (!plan.kitListed || plan.files.empty()) {
    Warn(state, 0, kNoDriverFile);
    return;
  }
  if (!plan.binListed) {
    Warn(state, 0, "there is no folder " + Quoted(plan.bin) + ": the copy would fail");
    return;
  }
  std::string listing = "would copy into " + plan.bin + ":\n";
  std::vector<std::string> held;
  for (const KitFile& file : plan.files) {
    listing += "    " + file.name;
    if (file.held) {
      listing += "  (held open by another program: cannot be replaced)\n";
      held.push_back(plan.PathThere(file));
    } else if (file.state == KitFileState::kAbsent) {
      listing += "  (new)\n";
    } else if (file.state == KitFileState::kSame) {
      listing += "  (the same bytes are there: left as it is)\n";
    } else {
      listing += "  (replaces the file there)\n";
    }
  }
  Say(listing);
  for (const std::string& path : held) {
    Warn(state, 0, path + " is held open by another program: an install would stop before the copy; close it (Keil uVision) first");
  }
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
    Warn(state, SectionLineOf(body, state), "there is no " + state.toolsIniPath + ": nothing would be written there");
    return nullptr;
  }
  if (!state.plannedToolsIni) {
    Warn(state, SectionLineOf(body, state), "cannot read " + state.toolsIniPath + ": it would not be updated");
    return nullptr;
  }
  return &*state.plannedToolsIni;
}

// Shows the section's change to the planned TOOLS.INI as a unified diff
// ("no change" for nullopt) and makes `after` the planned text.
void ShowPlannedChange(ScriptBody body, std::string_view kind, std::optional<std::string> after, RunState& state) {
  const std::string& before = *state.plannedToolsIni;
  Say(std::string(kind) + " section at line " + std::to_string(SectionLineOf(body, state)) + ", " +
      state.toolsIniPath + ":\n");
  const std::string diff = after ? toolsini::UnifiedDiff(before, *after) : std::string();
  if (!diff.empty()) {
    Say(diff);
  } else if (after && *after != before) {
    Say("no change but line ends: every line would end in CR LF\n");
  } else {
    Say("no change\n");
  }
  if (after) state.plannedToolsIni = std::move(after);
}

// Lints the section's lines and shows the unified diff of what the section
// would change in TOOLS.INI.
void ShowSectionEdit(ScriptBody body, EditKind kind, RunState& state) {
  const bool removeMode = kind == EditKind::kRemove;
  if (state.toolsIniPath.empty()) {
    if (removeMode) Warn(state, SectionLineOf(body, state), "a remove section before any link section does nothing");
    return;
  }
  const std::string* before = PlannedToolsIni(body, state);
  if (before == nullptr) return;
  for (const std::string& line : body) {
    if (HoldsAnyMarker(line)) continue;  // said as a marker that stands inside a section
    for (const std::string& finding : LintEntryLine(line, removeMode, *before, state.entryTags)) {
      Warn(state, state.LineNumber(line), finding);
    }
  }

  ToolsIniChange change = PlanToolsIniChange(kind, body, *before);
  for (const std::size_t index : change.unplaced) {
    Warn(state, state.LineNumber(body[index]),
         "the entry would not be written: TOOLS.INI has no line at or after \"[C51]\", outside marker blocks, "
         "that holds its tag or \"TDRV\"");
  }
  ShowPlannedChange(body, removeMode ? "remove" : "link", std::move(change.after), state);
}

// The kit section: a name, known keys, values a registry entry can show;
// only the first one counts.
void LintKitSections(const ScriptLines& lines, const std::vector<Section>& sections, RunState& state) {
  bool first = true;
  for (const Section& section : sections) {
    if (section.kind != SectionKind::kKit) continue;
    if (!first) {
      Warn(state, section.beginLine + 1, "only the first kit section counts: this one is passed over");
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
        Warn(state, number, Quoted(key) + " is no key of a kit section (Name, Publisher, Version): it is passed over");
        continue;
      }
      if (!IsKitValue(value)) {
        Warn(state, number, "the value of " + key + " holds a control character or more than " +
                                std::to_string(kMaxKitValue) + " characters: it is passed over");
        continue;
      }
      named = named || (key == "Name" && !value.empty());
    }
    if (!named) Warn(state, section.beginLine + 1, "the kit section gives no Name=: the kit registers nothing");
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
  const KitFilesPlan plan = PlanKitFiles(state.keilRoot);
  if (!plan.kitListed) Warn(state, 0, "there is no folder DLL: the files of the kit cannot be told");
  std::string listing;
  for (const KitFile& file : plan.files) {
    const std::string installed = plan.bin + "\\" + file.name;
    switch (file.state) {
      case KitFileState::kAbsent: listing += "    not there: " + installed + "\n"; break;
      case KitFileState::kSame: listing += "    would delete " + installed + "\n"; break;
      case KitFileState::kDiffers: listing += "    would keep " + installed + ": its bytes differ from the kit's\n"; break;
      case KitFileState::kUnreadable: listing += "    cannot compare " + installed + ": it would not be deleted\n"; break;
    }
  }
  if (!plan.files.empty()) Say("the kit's files in " + plan.bin + ":\n" + listing);

  const std::string* before = PlannedToolsIni(body, state);
  if (before == nullptr) return;
  ToolsIniChange change = PlanToolsIniChange(EditKind::kTakeOut, body, *before);
  for (const std::string& line : change.removed) {
    if (!IsBodyLine(body, line)) {
      Warn(state, SectionLineOf(body, state),
           "the line " + Quoted(line) + " holds one of this section's tags but is none of its lines: it would be "
           "taken out too");
    }
  }
  ShowPlannedChange(body, "link", std::move(change.after), state);
}

}  // namespace

void ShowSection(EditKind kind, ScriptBody body, RunState& state) {
  if (!state.toolsIniPath.empty()) {
    if (const std::optional<std::string> link = LinkBelowRoot(state.keilRoot)) {
      Warn(state, SectionLineOf(body, state),
           Quoted(*link) + " is a link that points elsewhere: for safety a run would write nothing to this Keil "
           "installation");
    }
  }
  switch (kind) {
    case EditKind::kAdd:
      ShowDriverCopy(state);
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
    if (const std::optional<std::string> warning = ShowRegistration(state)) Warn(state, SectionLineOf(body, state), *warning);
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
  if (sections.empty()) Warn(state, 0, "the script has no section: a run does nothing");
  for (const Section& section : sections) {
    for (std::size_t i = section.beginLine + 1; i < section.endLine; ++i) {
      const Markers* opened = SectionOpenedBy(lines[i]);
      if (opened == nullptr) continue;
      std::string finding = Quoted(opened->begin);
      finding.append(" stands inside the ").append(KindName(section.kind)).append(" section begun at line ");
      finding.append(std::to_string(section.beginLine + 1)).append(", which has no end line before it: it is ");
      finding.append(section.kind == SectionKind::kPrint ? "printed as text"
                     : section.kind == SectionKind::kKit ? "read as a line of the kit's name"
                                                         : "read as an entry");
      Warn(state, i + 1, finding);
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
    std::vector<std::string> names;
    if (!ListKitFiles(&names) || names.empty()) Warn(state, 0, kNoDriverFile);
  }
  for (const Section& section : state.restOfScript) {
    if (!isEdit(section) || (state.options.uninstall && section.kind == SectionKind::kRemove)) continue;
    for (const std::string& line : BodyOf(state.script, section)) {
      if (HoldsAnyMarker(line)) continue;  // said as a marker that stands inside a section
      // Against no TOOLS.INI: the findings about the line itself.
      for (const std::string& finding : LintEntryLine(line, section.kind == SectionKind::kRemove, {}, state.entryTags)) {
        Warn(state, state.LineNumber(line), finding);
      }
    }
  }
}

void ShowOneFileKit() {
  const EmbeddedKit* kit = OneFileKit();
  if (kit == nullptr) return;
  std::string text = "one-file kit " + platform::ProgramPath() + ":\n";
  text += "    CFG\\Link_Info.ini  " + std::to_string(kit->script.size()) + " bytes\n";
  for (const PackedFile& file : kit->files) {
    text += "    DLL\\" + file.name + "  " + std::to_string(file.bytes.size()) + " bytes\n";
  }
  platform::WriteText(text, platform::kCodePageOwnText);
}

}  // namespace app
