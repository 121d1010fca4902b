#include "app/run/plan_view.h"

#include <algorithm>

#include "app/entry/registration.h"
#include "app/words/run_log.h"
#include "app/run/run_options.h"
#include "app/words/say.h"
#include "platform/platform.h"
#include "toolsini/line_edit.h"
#include "toolsini/text_diff.h"
#include "toolsini/text_lines.h"
#include "toolsini/tools_ini.h"

namespace app {

namespace {

// The script line number (from 1) of the section's begin line, which stands
// right in front of the body.
std::size_t SectionLineOf(ScriptBody body, const RunState& state) {
  return static_cast<std::size_t>(body.data() - state.script.data());
}

// Where the kit is older than what the Keil folder has: a run would be
// refused with 1638 (a warning), or with /force would downgrade. True when
// it would be refused.
bool ShowOlderDriver(const KitFilesPlan& plan, RunState& state) {
  const OlderDriver older = OlderDriverIn(plan, state);
  if (!older.Any()) return false;
  const Language language = state.language();
  if (older.listed) Say(language, messages::kNewerKitListed, {KitText(*older.listed), KitText(state.identity->version)});
  if (state.options.force) {
    Say(language, messages::kWouldDowngrade);
    return false;
  }
  Warn(state, 0, messages::kWouldRefuseOlder);
  return true;
}

// The driver files that the copy would bring into C51\BIN, and which of
// them would replace a file there; warns when the copy could not happen.
// False where a run would change nothing: an older driver would be refused.
bool ShowDriverCopy(RunState& state) {
  WarnFoldersInKit(state);
  const std::string& keilRoot = state.keilRoot;
  const KitFilesPlan plan = PlanKitFiles(state.kit, keilRoot);
  if (!plan.kitListed || plan.files.empty()) {
    Warn(state, 0, NoDriverFileFinding(state.kit));
    return true;
  }
  if (!plan.binListed) {
    Warn(state, 0, {messages::kNoBinFolder, {Quoted(plan.bin)}});
    return true;
  }
  const Language language = state.language();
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
  return !ShowOlderDriver(plan, state);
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
  // A run registers nothing where the section would change nothing.
  bool registers = kind != EditKind::kRemove;
  switch (kind) {
    case EditKind::kAdd:
      if (LinkWritesNothing(body, state)) {
        WarnFoldersInKit(state);
        Say(state.language(), messages::kSectionWritesNothing);
        registers = false;
      } else {
        registers = ShowDriverCopy(state);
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
  // A repair leaves the entry as it is.
  if (!registers || state.options.repair) return;
  // /check /all says the entry once, after every folder's plan, and each
  // folder in it once, however many link sections would register it.
  if (kind == EditKind::kAdd && state.plannedRegistrations) {
    std::vector<std::string>& planned = *state.plannedRegistrations;
    if (std::find(planned.begin(), planned.end(), state.keilRoot) == planned.end()) planned.push_back(state.keilRoot);
    return;
  }
  if (const std::optional<Phrase> warning = ShowRegistration(state)) Warn(state, SectionLineOf(body, state), *warning);
}

}  // namespace app
