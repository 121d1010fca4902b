#include "app/script_runner.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <tuple>

#include "app/check.h"
#include "app/command.h"
#include "app/findings.h"
#include "app/keil_choice.h"
#include "app/keil_list.h"
#include "app/kept_copy.h"
#include "app/messages.h"
#include "app/pack.h"
#include "app/registration.h"
#include "app/run_log.h"
#include "app/say.h"
#include "app/sections.h"
#include "discovery/keil_search.h"
#include "kit/kit.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"

#ifndef LINKSETUP_VERSION
#define LINKSETUP_VERSION "unknown"
#endif

namespace app {
namespace {

int ExitCode(const RunState& state) {
  if (state.options.dryRun) {
    // Without Keil, a vendor's build machine still fails on a warning.
    if (state.noKeil) return state.warnings > 0 ? 1 : 2;
    return state.failed || state.warnings > 0 ? 1 : 0;
  }
  if (state.failed || state.noKeil) return 1;
  if (state.lockBusy) return kExitBusy;
  return state.refusedOlder ? kExitNewerInstalled : 0;
}

// The end of an install or /uninstall run: a run that failed says so last,
// then the two line feeds and the pause.
int EndRun(const RunOptions& options, int exitCode) {
  if (!options.dryRun && (exitCode == 1 || exitCode == kExitNewerInstalled)) {
    Say(options.language, options.uninstall ? messages::kUninstallFailed : messages::kInstallFailed);
  }
  platform::WriteText("\n\n", platform::kCodePageGbk);
  if (options.pauseAtEnd) std::ignore = RunCommand("pause");
  return exitCode;
}

// /version: the program's, and a one-file kit's name and version when its
// kit section gives them.
int ShowVersion(const ScriptLines& lines) {
  std::string text = "LinkSetup " LINKSETUP_VERSION "\n";
  // A folder kit is not read for it: its script is empty here.
  if (const std::optional<KitIdentity> identity = KitIdentityOf(lines, FrameSections(lines))) {
    text += identity->name + (identity->version.empty() ? "" : " " + identity->version) + "\n";
  }
  platform::WriteText(text, platform::kCodePageUtf8);
  return 0;
}

// Where a print section stands among the link and remove sections.
enum class PrintPart { kLead, kMiddle, kTrail };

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

// Writes the script's print sections of one part, as a walk would.
void PrintPartOnce(const ScriptLines& lines, const RunState& state, PrintPart part) {
  const std::vector<Section> sections = FrameSections(lines);
  bool linked = false;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    linked = linked || sections[i].kind == SectionKind::kLink;
    if (sections[i].kind != SectionKind::kPrint || PartOf(sections, i) != part) continue;
    if (!PrintsAt(state, linked)) continue;
    RunPrintSection(BodyOf(lines, sections[i]), sections[i].Closed(lines.size()));
  }
}

// The script for one Keil folder, as a run with /keil= that folder does,
// but for the print sections before and after the link and remove sections
// (the caller writes those once) and the wait for other runs (one budget
// for the whole run); what happened there is folded into `state`. The word
// for a folder where the kit did not land, nullptr where it did.
const Message* RunForFolder(const ScriptLines& lines, RunState& state, const std::string& folder, bool first,
                            bool fromEntry = false) {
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
  run.plannedRegistrations = state.plannedRegistrations;
  WalkScript(lines, run);
  state.lockWaitedMs = run.lockWaitedMs;
  state.saidWaiting = run.saidWaiting;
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

// /uninstall without /keil= of a kit that has an entry: every Keil folder
// the entry lists. A folder of another version is taken out by that
// version's kept copy, started as a child for it alone (one that succeeds
// has its folder taken off the list here too: a copy of the earlier form
// knows no list); then this version's folders, each as /uninstall of it.
// False when there is no entry (the chosen folder then, as ever); `state`
// has failed when a folder stays.
bool UninstallEverywhere(const ScriptLines& lines, RunState& state) {
  const std::optional<KitIdentity> kit = KitIdentityOf(lines, FrameSections(lines));
  if (!kit) return false;
  const std::vector<ListedFolder> listed = ListedFolders(*kit, state.kit);
  if (listed.empty()) return false;
  state.identity = kit;
  if (state.printLead) PrintPartOnce(lines, state, PrintPart::kLead);
  state.printLead = false;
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
    if (exitCode != 0) {
      state.failed = true;
      continue;
    }
    const std::vector<ListedFolder> now = ListedFolders(*kit, state.kit);
    const bool stillListed = std::any_of(now.begin(), now.end(), [&](const ListedFolder& folder) {
      return toolsini::EqualsIgnoringCase(folder.folder, other.folder);
    });
    if (stillListed && !UnregisterKit(state, other.folder)) state.failed = true;
  }
  // A folder that another run kept busy stays listed and the run says 1618
  // for it, as an install does; any other that stays fails the run.
  std::vector<std::string> busy;
  bool first = true;
  for (const ListedFolder& own : ListedFolders(*kit, state.kit)) {
    if (own.version != kit->version) continue;  // a child failed there: it stays listed
    if (RunForFolder(lines, state, own.folder, first, true) == &messages::kWordBusy) busy.push_back(own.folder);
    first = false;
  }
  if (state.printTrail) PrintPartOnce(lines, state, PrintPart::kTrail);
  state.printTrail = false;
  for (const ListedFolder& left : ListedFolders(*kit, state.kit)) {
    const bool wasBusy = std::any_of(busy.begin(), busy.end(), [&](const std::string& folder) {
      return toolsini::EqualsIgnoringCase(folder, left.folder);
    });
    if (!wasBusy) state.failed = true;
  }
  return true;
}

// /repair: the kit made whole again in every Keil folder its entry lists
// (with /keil=: that one), each at the version listed for it, as one run:
// the banner once, one wait for other runs. A folder of another version is
// that version's kept copy's, started for it alone. One of this version is
// whole already (said; nothing is written), gone or unable to take the
// driver (said; it stays listed and the run fails), or installed into
// again as one step of the run: each folder all or nothing, the version
// rule and the lock as for an install, and the entry left as it is. False
// when there is nothing to repair (said): no entry, or /keil= names a
// folder it does not list.
bool RepairEverywhere(const ScriptLines& lines, RunState& state) {
  const std::optional<KitIdentity> kit = KitIdentityOf(lines, FrameSections(lines));
  const std::vector<ListedFolder> listed = kit ? ListedFolders(*kit, state.kit) : std::vector<ListedFolder>{};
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
  if (state.printLead) PrintPartOnce(lines, state, PrintPart::kLead);
  state.printLead = false;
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
      continue;
    }
    const ListedKeil keil = JudgeKeil(state, {target.folder, discovery::KeilSource::kUninstallList, ""});
    if (keil.fit.fit != Fit::kTakes) {
      cannot(target.folder, WhyNot(keil.fit.fit));
      continue;
    }
    if (keil.state == KitState::kWhole) {
      Say(language, messages::kRepairWhole, {target.folder});
      continue;
    }
    std::ignore = RunForFolder(lines, state, target.folder, first, true);
    first = false;
  }
  if (state.printTrail) PrintPartOnce(lines, state, PrintPart::kTrail);
  state.printTrail = false;
  return true;
}

// /all: the script for every Keil folder that can take the driver, in the
// list's order; the banner during the first only. Each folder is all or
// nothing as ever, and a later folder's failure undoes no earlier one's
// work. Then a line for each folder where the kit did not land, and one
// for the folders done. /uninstall /all: the folders the entry lists, as
// /uninstall takes them, then every other one that holds something of the
// kit.
void RunForEveryKeil(const ScriptLines& lines, RunState& state) {
  state.identity = KitIdentityOf(lines, FrameSections(lines));
  if (state.printLead) PrintPartOnce(lines, state, PrintPart::kLead);
  state.printLead = false;
  std::vector<std::string> folders;
  if (state.options.uninstall && !state.options.dryRun) std::ignore = UninstallEverywhere(lines, state);
  const KeilListing listing = ListKeils(state);
  std::vector<std::pair<std::string, const Message*>> notDone;
  if (state.options.uninstall) {
    for (const ListedKeil& keil : listing.keils) {
      if (!keil.state || *keil.state == KitState::kNotInstalled) continue;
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
      Say(state.language(), messages::kNoKeilTakes);
      state.noKeil = true;
      return;
    }
  }
  std::vector<std::string> done;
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
  if (state.printTrail) PrintPartOnce(lines, state, PrintPart::kTrail);
  state.printTrail = false;
  if (state.options.dryRun) return;
  for (const auto& [folder, word] : notDone) Say(state.language(), messages::kAllNotDone, {folder, Phrase(*word)});
  if (done.empty()) return;
  std::string joined;
  for (const std::string& folder : done) joined += (joined.empty() ? "" : ", ") + folder;
  Say(state.language(), messages::kAllDone, {joined});
}

// An install that a person runs at a console, where more than one Keil can
// take the driver: writes the kit's banner (the print sections before the
// first link or remove section; `*bannerWritten` says so), shows those Keils
// and asks which (a number, A for all; Enter or the end of input takes the
// plain run's choice; anything else asks again). Without a console, or with
// /S, /keil= or /all, nothing is asked.
RunOptions AskWhichKeil(const RunOptions& options, const ScriptLines& lines, const kit::Kit& kit,
                        bool* bannerWritten) {
  if (options.mode != Mode::kInstall || options.uninstall || options.repair || options.keilRoot || options.all ||
      !platform::IsInteractive()) {
    return options;
  }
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
  }
}

int RunScriptLogged(const RunOptions& options, const kit::Kit& kit, kit::OwnKit own, const ScriptLines& lines,
                    ScriptLoad load) {
  const bool oneFile = kit.kind == kit::Kind::kOneFile;
  switch (options.mode) {
    case Mode::kRefused:
      // Nothing is read, locked or written: a typo never installs.
      WriteField(options.language, messages::kUnrecognizedArgument, options.refusedArgument);
      if (options.refusedArgument.find('"') != std::string::npos) Say(options.language, messages::kQuoteInArgument);
      if (IsOtherInstallersSwitch(options.refusedArgument)) Say(options.language, messages::kUnattendedTakesS);
      platform::WriteText(UsageText(options.language, oneFile), platform::kCodePageGbk);
      return kExitBadArguments;
    case Mode::kUsage:
      platform::WriteText(UsageText(options.language, oneFile), platform::kCodePageGbk);
      return 0;
    case Mode::kVersion:
      return ShowVersion(lines);
    default:
      break;
  }
  // Refused before anything is read further or changed: a kit that large is
  // no driver, and the 32-bit program could not hold it.
  if (kit.DriverBytes() > kit::kMaxDriverBytes) {
    Say(options.language, messages::kKitTooLarge, {Number(kit.DriverBytes()), Number(kit::kMaxDriverBytes)});
    return options.mode == Mode::kPack ? 1 : EndRun(options, 1);
  }
  if (options.mode == Mode::kPack) return PackKit(options, kit);
  if (own == kit::OwnKit::kDamaged) {
    // Caught damage, not tampering: only the signature vouches for that.
    WriteField(options.language, messages::kKitDamaged, platform::ProgramPath());
    if (options.mode == Mode::kUnpack) return 1;
    return EndRun(options, 1);
  }
  if (options.mode == Mode::kUnpack) return UnpackKit(options, kit);
  if (options.mode == Mode::kList) {
    // Reads only: no folding of earlier entries, no lock, no pause.
    RunState state(options, lines, kit);
    state.identity = KitIdentityOf(lines, FrameSections(lines));
    return options.json ? ShowKeilListJson(state) : ShowKeilList(state);
  }
  bool bannerWritten = false;
  RunState state(load == ScriptLoad::kLoaded ? AskWhichKeil(options, lines, kit, &bannerWritten) : options, lines, kit);
  state.printLead = !bannerWritten;
  if (options.dryRun && oneFile) ShowOneFileKit(options.language, kit);
  switch (load) {
    case ScriptLoad::kLoaded:
      if (state.options.all) {
        RunForEveryKeil(lines, state);
        break;
      }
      if (options.repair) {
        if (RepairEverywhere(lines, state)) break;
        // Nothing to repair is a command line that cannot be carried out.
        platform::WriteText("\n\n", platform::kCodePageGbk);
        return kExitBadArguments;
      }
      if (options.uninstall && !options.keilRoot && !options.dryRun && UninstallEverywhere(lines, state)) break;
      WalkScript(lines, state);
      break;
    case ScriptLoad::kMissing:
      Say(options.language, messages::kNoScript);
      state.failed = true;
      break;
    case ScriptLoad::kUtf16:
      Say(options.language, messages::kScriptUtf16);
      state.failed = true;
      break;
  }
  return EndRun(options, ExitCode(state));
}

}  // namespace

int SayInternalError(Language language, std::string_view reason) {
  Say(language, messages::kInternalError, {reason});
  LogOnly("internal error: " + std::string(reason));
  return 1;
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

int RunScript(const RunOptions& givenOptions) {
  // Held from the start: while the run lives, nobody can put another file
  // at the program's path, whose bytes a named kit keeps.
  std::ignore = platform::HoldOwnFile();
  RunOptions options = givenOptions;
  // One absolute form, from here to the registration: the working
  // directory it is relative to is the one the run was started in.
  if (options.keilRoot) options.keilRoot = KeilFolderOf(*options.keilRoot);
  // The program's own kit, when it holds one, is the run's, whatever the
  // working directory holds. A folder kit is loaded once, whole: what the
  // run installs, checks and keeps is what it read. The one beside the
  // program serves when the working directory holds none (a shortcut that
  // starts elsewhere). /?, /version, /unpack and a refused command line
  // never read one.
  kit::Kit kit;
  const kit::OwnKit own = kit::LoadOwnKit(&kit);
  const bool readsFolderKit = options.mode != Mode::kRefused && options.mode != Mode::kUsage &&
                              options.mode != Mode::kVersion && options.mode != Mode::kUnpack;
  // A damaged kit is none to pack: /pack takes a folder kit, as without one.
  const bool folderKitServes =
      own == kit::OwnKit::kNone || (own == kit::OwnKit::kDamaged && options.mode == Mode::kPack);
  if (folderKitServes && readsFolderKit) kit = kit::LoadFolderKit(kit::FindFolderKit());
  ScriptLines lines;
  const ScriptLoad load = SplitScript(kit.scriptRead, kit.script, &lines);
  // One language for the whole run, before its first word.
  options.language = ChooseLanguage(options.askedLanguage, KitValueOf(lines, FrameSections(lines), "Language"),
                                    platform::UserInterfaceLanguage());
  std::optional<RunLog> log;
  if (options.logPath) log.emplace(kit.OwnFilePath(*options.logPath), options.arguments, options.language);
  int exitCode = 1;
  try {
    exitCode = RunScriptLogged(options, kit, own, lines, load);
  } catch (const std::exception& error) {
    exitCode = SayInternalError(options.language, error.what());
  }
  if (log) log->Finish(exitCode);
  platform::ReleaseOwnFile();
  return exitCode;
}

}  // namespace app
