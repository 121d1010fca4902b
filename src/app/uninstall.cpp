#include "app/uninstall.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/kept_copy.h"
#include "app/messages.h"
#include "app/registration.h"
#include "app/run_log.h"
#include "app/say.h"
#include "app/walk.h"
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

int RunUninstall(const CommandCall& call) {
  RunState& state = *call.state;
  if (state.options.keilRoot || !UninstallEverywhere(call.lines, state)) WalkScript(call.lines, state);
  return ExitCodeOf(state);
}

}  // namespace app
