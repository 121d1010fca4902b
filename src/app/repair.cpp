#include "app/repair.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/findings.h"
#include "app/keil_list.h"
#include "app/kept_copy.h"
#include "app/messages.h"
#include "app/registration.h"
#include "app/run_log.h"
#include "app/say.h"
#include "app/walk.h"
#include "discovery/keil_search.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"

namespace app {

bool RepairEverywhere(const ScriptLines& lines, RunState& state) {
  const std::optional<KitIdentity> kit = KitIdentityOf(lines, FrameSections(lines));
  // A dry run reads the entries as they are; a repair folds the earlier ones in.
  std::vector<ListedFolder> listed;
  if (kit) listed = state.options.dryRun ? ListedFolders(*kit) : FoldInEarlierEntries(*kit, state.kit);
  std::vector<ListedFolder> targets;
  for (const ListedFolder& folder : listed) {
    if (!state.options.keilRoot || toolsini::EqualsIgnoringCase(folder.folder, *state.options.keilRoot)) {
      targets.push_back(folder);
    }
  }
  if (listed.empty()) {
    Say(state.language(), messages::kNothingToRepair);
    return false;
  }
  if (targets.empty()) {
    WriteField(state.language(), messages::kRepairNotListed, *state.options.keilRoot);
    return false;
  }
  state.identity = kit;
  PrintPartOnce(lines, state, PrintPart::kLead);
  const Language language = state.language();
  const auto cannot = [&](const std::string& folder, const Phrase& why) {
    if (state.options.dryRun) {
      Warn(state, 0, {messages::kRepairCannot, {folder, why}});
    } else {
      Say(language, messages::kRepairCannot, {folder, why});
      state.failed = true;
    }
    state.linkNotLanded = true;
  };
  bool first = true;
  for (const ListedFolder& target : targets) {
    if (target.version != kit->version) {
      const std::optional<std::string> kept = KeptCopyPath(*kit, target.version);
      const bool there = kept && platform::IsFile(*kept);
      if (!there) {
        cannot(target.folder, Phrase(messages::kReasonNoKeptCopy, {KitText(target.version), target.folder}));
        continue;
      }
      if (state.options.dryRun) {
        Say(language, messages::kWouldRepairWithCopy, {KitText(target.version), target.folder});
        continue;
      }
      const int exitCode = RunKeptCopy(*kept, target.folder, state.options, state.kit);
      LogOnly("the kept copy of version " + target.version + " repaired " + target.folder + ": exit code " +
              std::to_string(exitCode));
      if (exitCode == kExitBusy) {
        state.lockBusy = true;
      } else if (exitCode == kExitNewerInstalled) {
        state.refusedOlder = true;
      } else if (exitCode != 0) {
        state.failed = true;
      }
      if (exitCode != 0) state.linkNotLanded = true;
      continue;
    }
    if (!platform::IsFolder(target.folder)) {
      cannot(target.folder, Phrase(messages::kReasonFolderGone));
      Say(language, messages::kDropGoneFolder, {target.folder});
      continue;
    }
    const ListedKeil keil = JudgeKeil(state, {target.folder, discovery::KeilSource::kUninstallList, ""});
    if (keil.fit.fit != Fit::kTakes) {
      cannot(target.folder, WhyNot(keil.fit.fit));
      continue;
    }
    if (!RepairWrites(keil)) {
      Say(language, messages::kRepairWhole, {target.folder});
      continue;
    }
    std::ignore = RunForFolder(lines, state, target.folder, first, true);
    first = false;
  }
  PrintPartOnce(lines, state, PrintPart::kTrail);
  return true;
}

int RunRepair(const CommandCall& call) {
  return RepairEverywhere(call.lines, *call.state) ? ExitCodeOf(*call.state) : kExitBadArguments;
}

}  // namespace app
