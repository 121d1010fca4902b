#include "app/run/entry_folders.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/run/findings.h"
#include "app/run/keils.h"
#include "app/entry/kept_copy.h"
#include "app/words/messages.h"
#include "app/entry/registration.h"
#include "app/words/run_log.h"
#include "app/words/say.h"
#include "app/run/walk.h"
#include "discovery/keil_search.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"

namespace app {

bool UninstallEverywhere(const ScriptLines& lines, RunState& state, FolderOutcomes* served) {
  const std::optional<KitIdentity> kit = KitIdentityOf(lines, FrameSections(lines));
  if (!kit) return false;
  const std::vector<ListedFolder> listed = FoldInEarlierEntries(*kit, state.kit);
  if (listed.empty()) return false;
  state.identity = kit;
  PrintPartOnce(lines, state, PrintPart::kLead);
  // The folders that stay listed for a reason the run says in its exit
  // code: another run keeps them busy (1618), a newer driver is there (1638).
  std::vector<std::string> busy;
  std::vector<std::string> newer;
  for (const ListedFolder& other : listed) {
    if (other.version == kit->version) continue;
    const std::optional<std::string> kept = KeptCopyPath(*kit, other.version);
    const int exitCode = kept && platform::IsFile(*kept) ? RunKeptCopy(*kept, other.folder, state.options, state.kit) : -1;
    LogOnly("the kept copy of version " + other.version + " took out " + other.folder + ": exit code " +
            std::to_string(exitCode));
    if (exitCode == -1) {
      // No copy of that version to run: the folder stays listed.
      const Phrase reason(messages::kReasonNoKeptCopy, {KitText(other.version), other.folder});
      WriteField(state.language(), messages::kRegisterFailed, EntryFullKeyName(*kit));
      SayReason(state.language(), reason);  // the log gets it as said
    }
    // Its answer is the run's where it is one of the run's own: the folder
    // is busy, or holds a newer driver; the folder stays listed.
    const auto outcome = [&](const Message* word) {
      if (served) served->emplace_back(other.folder, word);
    };
    if (exitCode == kExitBusy) {
      state.lockBusy = true;
      busy.push_back(other.folder);
      outcome(&messages::kWordBusy);
      continue;
    }
    if (exitCode == kExitNewerInstalled) {
      state.refusedOlder = true;
      newer.push_back(other.folder);
      outcome(&messages::kWordNewer);
      continue;
    }
    if (exitCode != 0) {
      state.failed = true;
      outcome(&messages::kWordFailed);
      continue;
    }
    const std::vector<ListedFolder> now = FoldInEarlierEntries(*kit, state.kit);
    const bool stillListed = std::any_of(now.begin(), now.end(), [&](const ListedFolder& folder) {
      return toolsini::EqualsIgnoringCase(folder.folder, other.folder);
    });
    if (stillListed && !UnregisterKit(state, other.folder)) {
      state.failed = true;
      outcome(&messages::kWordFailed);
      continue;
    }
    outcome(nullptr);
  }
  // A folder that another run kept busy stays listed and the run says 1618
  // for it, as an install does; any other that stays fails the run.
  bool first = true;
  for (const ListedFolder& own : FoldInEarlierEntries(*kit, state.kit)) {
    if (own.version != kit->version) continue;  // a child failed there: it stays listed
    const Message* word = RunForFolder(lines, state, own.folder, first, true);
    if (word == &messages::kWordBusy) busy.push_back(own.folder);
    if (served) served->emplace_back(own.folder, word);
    first = false;
  }
  PrintPartOnce(lines, state, PrintPart::kTrail);
  for (const ListedFolder& left : FoldInEarlierEntries(*kit, state.kit)) {
    const auto among = [&](const std::vector<std::string>& folders) {
      return std::any_of(folders.begin(), folders.end(),
                         [&](const std::string& folder) { return toolsini::EqualsIgnoringCase(folder, left.folder); });
    };
    if (!among(busy) && !among(newer)) state.failed = true;
  }
  return true;
}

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
    // A folder that is gone is said so, whatever version it listed: a kept
    // copy started for it (one before /repair installs instead) would only
    // fail there.
    if (!platform::IsFolder(target.folder)) {
      cannot(target.folder, Phrase(messages::kReasonFolderGone));
      Say(language, messages::kDropGoneFolder, {target.folder});
      continue;
    }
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

}  // namespace app
