#include "app/run/every_keil.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/run/entry_folders.h"
#include "app/run/findings.h"
#include "app/run/keils.h"
#include "app/words/messages.h"
#include "app/entry/registration.h"
#include "app/words/say.h"
#include "app/run/walk.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"

namespace app {

void RunForEveryKeil(const ScriptLines& lines, RunState& state) {
  state.identity = KitIdentityOf(lines, FrameSections(lines));
  PrintPartOnce(lines, state, PrintPart::kLead);
  std::vector<std::string> folders;
  // The folders the entry lists first; each folder is served once.
  FolderOutcomes served;
  if (state.options.uninstall && !state.options.dryRun) std::ignore = UninstallEverywhere(lines, state, &served);
  const KeilListing listing = ListKeils(state);
  std::vector<std::pair<std::string, const Message*>> notDone;
  std::vector<std::string> done;
  for (const auto& [folder, word] : served) {
    if (word) {
      notDone.emplace_back(folder, word);
    } else {
      done.push_back(folder);
    }
  }
  if (state.options.uninstall) {
    for (const ListedKeil& keil : listing.keils) {
      if (!keil.state || *keil.state == KitState::kNotInstalled) continue;
      const auto same = [&](const auto& each) { return toolsini::EqualsIgnoringCase(each.first, keil.found.root); };
      if (std::any_of(served.begin(), served.end(), same)) continue;
      // A folder the entry still lists for another version is that
      // version's kept copy's to take out (it failed there): this version
      // taking it would delete the entry and that copy, and leave files of
      // that version that nothing could remove any more.
      if (!state.options.dryRun && state.identity && keil.listedVersion &&
          *keil.listedVersion != state.identity->version) {
        notDone.emplace_back(keil.found.root, &messages::kWordFailed);
        state.failed = true;
        continue;
      }
      folders.push_back(keil.found.root);
    }
  } else {
    for (const ListedKeil* keil : listing.Takers()) folders.push_back(keil->found.root);
    if (folders.empty()) {
      // /check still says what it can tell of the script without a Keil,
      // as it does for one Keil.
      const std::vector<Section> sections = FrameSections(lines);
      if (state.options.dryRun) LintScript(lines, sections, state);
      Say(state.language(), messages::kNoKeilTakes);
      if (state.options.dryRun) {
        state.restOfScript = sections;
        ShowFindingsWithoutKeil(state);
        state.restOfScript = {};
      }
      state.noKeil = true;
      return;
    }
  }
  std::vector<std::string> registered;
  if (state.options.dryRun && !state.options.uninstall) state.plannedRegistrations = &registered;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (const Message* word = RunForFolder(lines, state, folders[i], i == 0)) {
      notDone.emplace_back(folders[i], word);
    } else {
      done.push_back(folders[i]);
    }
  }
  state.plannedRegistrations = nullptr;
  // The entry as the run would leave it: every folder it would list.
  if (const std::optional<Phrase> warning = ShowRegistrationOf(state, registered)) Warn(state, 0, *warning);
  // What was done and what not, before the kit's closing text: that is
  // the last word of the run.
  if (!state.options.dryRun) {
    for (const auto& [folder, word] : notDone) Say(state.language(), messages::kAllNotDone, {folder, Phrase(*word)});
    std::string joined;
    for (const std::string& folder : done) joined += (joined.empty() ? "" : ", ") + folder;
    if (!done.empty()) Say(state.language(), messages::kAllDone, {joined});
  }
  PrintPartOnce(lines, state, PrintPart::kTrail);
}

RunOptions AskWhichKeil(const RunOptions& options, const ScriptLines& lines, const kit::Kit& kit,
                        bool* bannerWritten) {
  if (options.mode == Mode::kUnattended || options.keilRoot || !platform::IsInteractive()) return options;
  RunState probe(options, lines, kit);
  probe.identity = KitIdentityOf(lines, FrameSections(lines));
  const KeilListing listing = ListKeils(probe);
  const std::vector<const ListedKeil*> takers = listing.Takers();
  if (takers.size() < 2) return options;
  PrintPartOnce(lines, probe, PrintPart::kLead);
  *bannerWritten = true;
  std::string plain = "?";
  for (std::size_t i = 0; i < takers.size(); ++i) {
    ShowKeilBlock(*takers[i], i + 1, listing, probe);
    if (takers[i]->chosen) plain = std::to_string(i + 1);
  }
  RunOptions chosen = options;
  for (;;) {
    Say(options.language, messages::kAskWhich, {plain});
    const std::string answer = platform::ReadInputLine().value_or("");
    std::string_view typed = answer;
    while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
    if (typed.empty()) return options;
    if (typed == "A" || typed == "a") {
      chosen.all = true;
      return chosen;
    }
    // A number of the list and nothing else: digits alone, no larger than
    // the list ("x1", "2 1", "1-1" and "100001" ask again).
    const bool digits = std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::size_t number = 0;
    for (const char c : digits ? typed : std::string_view{}) {
      number = std::min(number * 10 + static_cast<std::size_t>(c - '0'), takers.size() + 1);  // never wraps
    }
    if (number >= 1 && number <= takers.size()) {
      chosen.keilRoot = takers[number - 1]->found.root;
      return chosen;
    }
    Say(options.language, messages::kAnswerTakes, {Number(takers.size()), plain});
  }
}

}  // namespace app
