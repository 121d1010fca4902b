#include "app/run/sections.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

#include "app/run/carry_out.h"
#include "app/run/plan_view.h"
#include "app/run/interpreter.h"
#include "app/run/keil_choice.h"
#include "app/words/messages.h"
#include "app/run/plan.h"
#include "app/entry/registration.h"
#include "app/words/run_log.h"
#include "app/words/say.h"
#include "discovery/install_list.h"
#include "discovery/keil_search.h"
#include "discovery/uninstall_scan.h"
#include "kit/kit.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

using platform::kCodePageGbk;

// uVision writes TOOLS.INI back when it exits, undoing the edits, and holds
// the driver DLLs it has loaded: the user is asked to close it first.
bool SayWhetherUvisionRuns(const RunState& state) {
  if (!IsUvisionRunning(platform::ListProcessNames())) return false;
  Say(state.language(), messages::kUvisionRuns);
  return true;
}

// A root found elsewhere, said as the one used, with its source in /check
// and the log.
void SayFoundElsewhere(const discovery::FoundKeil& found, const RunState& state) {
  WriteField(state.language(), messages::kInstallLocation, found.root);
  if (state.options.dryRun) {
    const Message& through = found.source == discovery::KeilSource::kOtherKeyEntry ? messages::kFoundByOtherKeyEntry
                             : found.source == discovery::KeilSource::kKeilKey     ? messages::kFoundByKeilKey
                             : found.source == discovery::KeilSource::kUserEntry   ? messages::kFoundByUserEntry
                                                                                   : messages::kFoundByUsualFolder;
    Say(state.language(), through, {found.where});
  } else {
    LogOnly("Keil found through " + discovery::DescribeSource(found));
  }
}

// Where no Keil is to be served: /check first shows what it can tell of the
// script without one.
void SayNoKeil(RunState& state) {
  if (state.options.dryRun) ShowFindingsWithoutKeil(state);
  state.noKeil = true;
}

// The folder above `folder`, or the one above that, when it holds
// TOOLS.INI: the Keil folder a user meant who named ...\C51 or ...\C51\BIN.
std::optional<std::string> KeilFolderAbove(const std::string& folder) {
  std::string above = folder;
  for (int level = 0; level < 2; ++level) {
    above = kit::FolderOf(above);
    if (above.empty()) break;
    if (platform::IsFile(above + "\\TOOLS.INI")) return above;
  }
  return std::nullopt;
}

// The /keil= folder when it can be served; nullopt, said, when not.
std::optional<std::string> NamedKeilRoot(const std::string& named, RunState& state) {
  const bool isFolder = platform::IsFolder(named);
  const bool holdsToolsIni = isFolder && platform::IsFile(named + "\\TOOLS.INI");
  // /uninstall still takes the kit's files out of a folder that lost its
  // TOOLS.INI; a folder with neither is a Keil that is gone.
  const bool gone = !isFolder || (!holdsToolsIni && !platform::IsFolder(BinFolderOf(named)));
  if (holdsToolsIni || (state.options.uninstall && !gone)) {
    WriteField(state.language(), messages::kInstallLocation, named);
    return named;
  }
  const std::optional<std::string> above = isFolder ? KeilFolderAbove(named) : std::nullopt;
  if (state.options.dryRun) ShowFindingsWithoutKeil(state);
  WriteField(state.language(),
             isFolder               ? messages::kNotKeilFolder
             : state.keilFromEntry ? messages::kListedKeilFolderGone
                                    : messages::kKeilFolderMissing,
             named);
  if (above) WriteField(state.language(), messages::kKeilFolderMaybe, *above);
  // Windows' uninstall of a kit whose Keil is gone: its entry and kept
  // copy go, and that is all there is to do.
  const bool unregistered = state.options.uninstall && !state.options.dryRun && gone && UnregisterKit(state, named);
  state.noKeil = !unregistered;
  return std::nullopt;
}

// Where an install chose a record that can take the driver: /check says why
// where more than one could, or where a later record was passed over; the
// log says it of every run.
void SayWhyChosen(const KeilChoice& choice, const std::vector<std::string>& locations, const RunState& state) {
  const Language language = state.language();
  std::size_t takers = 0;
  for (const KeilFit& fit : choice.fits) takers += fit.fit == Fit::kTakes ? 1 : 0;
  if (takers > 1) {
    const Phrase chose(messages::kChoseOfSeveral, {locations[choice.record], Number(takers)});
    // Said by /check (the log gets it as said); a run's log alone notes it.
    if (state.options.dryRun) {
      Say(language, chose);
    } else {
      LogOnly(TextOf(Language::kEnglish, chose));
    }
  }
  for (std::size_t i = choice.record + 1; i < choice.fits.size(); ++i) {
    const Phrase passed(messages::kPassedOver, {locations[i], WhyNot(choice.fits[i].fit)});
    if (state.options.dryRun) {
      Say(language, passed);
    } else {
      LogOnly(TextOf(Language::kEnglish, passed));
    }
  }
}

// Reports the scan's records and chooses the Keil root; nullopt when there
// is none to serve (the walk ends). An install chooses a folder that can
// take the driver: the last listed record that can, else one found
// elsewhere that can; only when none can, the last listed record that holds
// C51\BIN, one found elsewhere that does, or the last one listed.
std::optional<std::string> FindKeilRoot(ScriptBody body, RunState& state) {
  discovery::ScanInstalledTools();
  const discovery::InstallList keilSnapshot = discovery::keilInstalls;
  std::vector<std::string> locations;
  // A run over several folders says them before the first one only.
  if (!keilSnapshot.empty() && !state.recordsShown) {
    Say(state.language(), messages::kKeilRecords);
    for (const discovery::InstallRecord& record : keilSnapshot) {
      WriteField(state.language(), messages::kRecordName, record.Name());
      WriteField(state.language(), messages::kRecordLocation, record.Location());
    }
  }
  for (const discovery::InstallRecord& record : keilSnapshot) locations.emplace_back(record.Location());
  if (state.options.keilRoot) return NamedKeilRoot(*state.options.keilRoot, state);
  const KeilChoice choice = ChooseKeil(body, locations, !state.options.uninstall);
  if (choice.rule == ChoiceRule::kNone) {
    SayNoKeil(state);
    Say(state.language(), messages::kNoKeilFound);
    Say(state.language(), messages::kKeilHint);
    return std::nullopt;
  }
  if (choice.elsewhere) {
    SayFoundElsewhere(*choice.elsewhere, state);
    return choice.elsewhere->root;
  }
  if (choice.rule == ChoiceRule::kRecordTakes) SayWhyChosen(choice, locations, state);
  if (choice.record + 1 != locations.size()) WriteField(state.language(), messages::kInstallLocation, locations[choice.record]);
  return locations[choice.record];
}

enum class LockOutcome { kTaken, kBusy, kFailed };

// One LinkSetup at a time per Keil installation: the lock file beside
// TOOLS.INI. Waits while another run holds it, kLockWaitMs at most over the
// whole run.
LockOutcome TakeSectionLock(RunState& state, platform::LockHandle* lock) {
  const std::string path = state.toolsIniPath + std::string(kLockSuffix);
  for (;;) {
    platform::LockResult result = platform::TakeLock(path, lock);
    // Left behind by a run that died with its file system (a power cut)?
    // Deleting it fails while a live run holds it, and for anything that is
    // not an empty file of one name (a link, a file somebody put there).
    if (result == platform::LockResult::kHeld && platform::RemoveStaleLock(path)) {
      result = platform::TakeLock(path, lock);
    }
    if (result == platform::LockResult::kTaken) return LockOutcome::kTaken;
    if (result == platform::LockResult::kFailed) return LockOutcome::kFailed;
    if (!state.saidWaiting) Say(state.language(), messages::kWaitingForLock);
    state.saidWaiting = true;
    if (state.lockWaitedMs >= kLockWaitMs) {
      WriteField(state.language(), messages::kLockBusy, state.toolsIniPath);
      state.lockBusy = true;
      return LockOutcome::kBusy;
    }
    const std::uint64_t before = platform::MonotonicMilliseconds();
    platform::SleepMilliseconds(kLockPollMs);
    state.lockWaitedMs += std::max<std::uint64_t>(platform::MonotonicMilliseconds() - before, 1);
  }
}

// Lets go of the lock (which deletes its file) whatever path leaves the
// section.
struct HeldLock {
  platform::LockHandle handle = nullptr;
  ~HeldLock() { platform::ReleaseLock(handle); }
};

// Holds the Keil folder for the section's work: the root (an
// administrator's link to it taken), C51 in it and C51\BIN in that, opened
// once, so that nobody can put a link in the place of one of them between a
// look and a write, and every file below them is opened in them. A folder
// that is not there is held absent: what needs it fails as it would, and a
// folder made there meanwhile does not count. False, said, when one is a
// link or cannot be held: nothing is written there.
bool HoldKeilFolder(RunState& state, platform::HeldFolders& held) {
  const std::string& root = state.keilRoot;
  const std::pair<std::string, bool> folders[] = {{root, true}, {root + "\\C51", false}, {BinFolderOf(root), false}};
  for (const auto& [folder, ownedLinkTaken] : folders) {
    platform::FileStatus failure;
    switch (held.Hold(folder, ownedLinkTaken, &failure)) {
      case platform::HoldResult::kHeld:
      case platform::HoldResult::kMissing:
        continue;
      case platform::HoldResult::kLink:
        WriteField(state.language(), messages::kLinkRefused, folder);
        LogOnly("nothing written to this Keil installation: " + folder + " is a link that points elsewhere");
        break;
      case platform::HoldResult::kFailed:
        WriteField(state.language(), messages::kKeilFolderNotHeld, folder);
        SayCause(state.language(), failure);
        break;
    }
    state.failed = true;
    return false;
  }
  return true;
}

// No run can change a TOOLS.INI whose Keil folder is not there: there is
// nothing for a lock to guard, and the section shows what fails (the copy
// line, the failed copy) as it would without one.
bool NothingToGuard(const RunState& state) { return !platform::IsFolder(state.keilRoot); }

// /check: whether another run holds the folder's TOOLS.INI now (its lock
// file is there), said once per folder; the run would wait for it.
void SayWhetherBusy(RunState& state) {
  if (state.saidBusy == state.keilRoot || !platform::IsFile(state.toolsIniPath + std::string(kLockSuffix))) return;
  Say(state.language(), messages::kBusyNow, {state.keilRoot});
  state.saidBusy = state.keilRoot;
}

// Does the section's work while it holds the lock: from the copy to the end
// of the edit. A lock that cannot be made at all (no rights, a lock path
// too long) fails the section at once. False when the walk is to end:
// another run kept TOOLS.INI busy for too long.
template <typename Work>
bool UnderLock(RunState& state, bool guardAlways, Work&& work) {
  if (!guardAlways && NothingToGuard(state)) {
    work();
    return true;
  }
  HeldLock lock;
  switch (TakeSectionLock(state, &lock.handle)) {
    case LockOutcome::kTaken:
      work();
      return true;
    case LockOutcome::kBusy:
      return false;
    case LockOutcome::kFailed:
      WriteField(state.language(), messages::kToolsIniFailed, state.toolsIniPath);
      state.failed = true;
      return true;
  }
  return true;
}

}  // namespace

void RunPrintSection(ScriptBody body, bool closed) {
  const unsigned savedCodePage = platform::GetOutputCodePage();
  std::ignore = platform::SetOutputCodePage(platform::kCodePageUtf8);
  for (const std::string& line : body) platform::WriteText(line + "\n", platform::kCodePageUtf8);
  if (closed) platform::WriteText("\n\n", platform::kCodePageUtf8);
  std::ignore = platform::SetOutputCodePage(savedCodePage);
}

bool IsUvisionRunning(const std::vector<std::string>& processNames) {
  for (const std::string& name : processNames) {
    for (const std::string_view uvision : {"UV4.exe", "UV3.exe", "Uv2.exe"}) {
      if (toolsini::EqualsIgnoringCase(name, uvision)) return true;
    }
  }
  return false;
}

bool RunLinkSection(ScriptBody body, RunState& state) {
  // Failed until its install has landed (CarryOutSection says).
  state.linkFailed = !state.options.dryRun;
  const std::optional<std::string> keilRoot = FindKeilRoot(body, state);
  if (!keilRoot) return false;
  state.keilRoot = *keilRoot;
  // Used as it stands: a root ending in a backslash gives two in a row.
  state.toolsIniPath = *keilRoot + "\\TOOLS.INI";

  const bool uvisionRuns = SayWhetherUvisionRuns(state);
  const EditKind kind = state.options.uninstall ? EditKind::kTakeOut : EditKind::kAdd;
  if (state.options.dryRun) {
    if (uvisionRuns) ++state.warnings;
    SayWhetherBusy(state);
    ShowSection(kind, body, state);
    return true;
  }
  if (uvisionRuns && state.options.pauseForUvision) std::ignore = RunCommand("pause");
  platform::HeldFolders held;
  if (!HoldKeilFolder(state, held)) return true;
  // A missing folder fails an uninstall as it always did: nothing to take out.
  return UnderLock(state, kind == EditKind::kTakeOut, [&] { CarryOutSection(kind, body, state); });
}

bool RunRemoveSection(ScriptBody body, RunState& state) {
  if (state.options.uninstall) return true;  // nothing of it can be taken back
  if (state.linkFailed) {
    // Taking the old driver's lines out would leave uVision with none.
    Say(state.language(), messages::kOldEntriesKept);
    return true;
  }
  if (state.options.dryRun) {
    ShowSection(EditKind::kRemove, body, state);
    return true;
  }
  if (state.toolsIniPath.empty() || !MayEditToolsIni(EditKind::kRemove, body)) return true;  // nothing to lock for
  platform::HeldFolders held;
  if (!HoldKeilFolder(state, held)) return true;
  return UnderLock(state, false, [&] { CarryOutSection(EditKind::kRemove, body, state); });
}

}  // namespace app
