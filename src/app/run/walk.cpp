#include "app/run/walk.h"

#include <algorithm>
#include <vector>

#include "app/run/plan_view.h"
#include "app/run/findings.h"
#include "app/run/run_options.h"
#include "app/run/sections.h"

namespace app {
namespace {

PrintPart PartOf(const std::vector<Section>& sections, std::size_t index) {
  const auto works = [](const Section& section) {
    return section.kind == SectionKind::kLink || section.kind == SectionKind::kRemove;
  };
  if (std::none_of(sections.begin(), sections.begin() + static_cast<std::ptrdiff_t>(index), works)) {
    return PrintPart::kLead;
  }
  if (std::none_of(sections.begin() + static_cast<std::ptrdiff_t>(index), sections.end(), works)) {
    return PrintPart::kTrail;
  }
  return PrintPart::kMiddle;
}

// Whether a print section is written where it stands: after an uninstall's
// first link section print sections tell what to do after an install, and
// after a link section that did not land the kit's words of success would
// stand above the failure.
bool PrintsAt(const RunState& state, bool afterLink) {
  return !state.linkNotLanded && !(state.options.uninstall && afterLink);
}

}  // namespace

int ExitCodeOf(const RunState& state) {
  if (state.options.dryRun) {
    // Without Keil, a vendor's build machine still fails on a warning.
    if (state.noKeil) return state.warnings > 0 ? 1 : 2;
    return state.failed || state.warnings > 0 ? 1 : 0;
  }
  if (state.failed || state.noKeil) return 1;
  if (state.lockBusy) return kExitBusy;
  return state.refusedOlder ? kExitNewerInstalled : 0;
}

void PrintPartOnce(const ScriptLines& lines, RunState& state, PrintPart part) {
  bool& pending = part == PrintPart::kLead ? state.printLead : state.printTrail;
  if (!pending) return;
  pending = false;
  const std::vector<Section> sections = FrameSections(lines);
  bool linked = false;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    linked = linked || sections[i].kind == SectionKind::kLink;
    if (sections[i].kind != SectionKind::kPrint || PartOf(sections, i) != part) continue;
    if (!PrintsAt(state, linked)) continue;
    RunPrintSection(BodyOf(lines, sections[i]), sections[i].Closed(lines.size()));
  }
}

const Message* RunForFolder(const ScriptLines& lines, RunState& state, const std::string& folder, bool first,
                            bool fromEntry) {
  RunOptions one = state.options;
  one.keilRoot = folder;
  one.all = false;
  RunState run(one, lines, state.kit);
  run.keilFromEntry = fromEntry;
  run.firstWalk = first;
  run.printLead = false;
  run.printTrail = false;
  run.lockWaitedMs = state.lockWaitedMs;
  run.saidWaiting = state.saidWaiting;
  run.recordsShown = state.recordsShown;
  run.plannedRegistrations = state.plannedRegistrations;
  run.keptThisRun = state.keptThisRun;
  WalkScript(lines, run);
  state.keptThisRun = run.keptThisRun;
  state.lockWaitedMs = run.lockWaitedMs;
  state.saidWaiting = run.saidWaiting;
  state.recordsShown = true;
  state.failed = state.failed || run.failed || run.noKeil;
  state.lockBusy = state.lockBusy || run.lockBusy;
  state.refusedOlder = state.refusedOlder || run.refusedOlder;
  state.linkNotLanded = state.linkNotLanded || run.linkNotLanded || run.lockBusy || run.noKeil;
  state.warnings += run.warnings;
  if (run.failed || run.noKeil) return &messages::kWordFailed;
  if (run.lockBusy) return &messages::kWordBusy;
  if (run.refusedOlder) return &messages::kWordNewer;
  return nullptr;
}

void WalkScript(const ScriptLines& lines, RunState& state) {
  const std::vector<Section> sections = FrameSections(lines);
  state.identity = KitIdentityOf(lines, sections);
  if (state.options.dryRun) {
    LintScript(lines, sections, state);
  } else if (state.firstWalk) {
    NoteFindings(lines, sections, state);
  }
  bool linked = false;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Section& section = sections[i];
    state.restOfScript = std::span(sections).subspan(i);
    const ScriptBody body = BodyOf(lines, section);
    switch (section.kind) {
      case SectionKind::kPrint: {
        const PrintPart part = PartOf(sections, i);
        const bool ours = part == PrintPart::kLead    ? state.printLead
                          : part == PrintPart::kTrail ? state.printTrail
                                                      : state.firstWalk;
        if (ours && PrintsAt(state, linked)) {
          RunPrintSection(body, section.Closed(lines.size()));
        }
        break;
      }
      case SectionKind::kLink:
        linked = true;
        if (!RunLinkSection(body, state)) return;
        state.linkNotLanded = state.linkNotLanded || state.linkFailed;
        break;
      case SectionKind::kRemove:
        if (!RunRemoveSection(body, state)) return;
        break;
      case SectionKind::kKit:
        break;  // read before the walk: a link section registers the kit

    }
  }
}

}  // namespace app
