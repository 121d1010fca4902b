#include "app/run/carry_out.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "app/words/messages.h"
#include "app/entry/registration.h"
#include "app/words/run_log.h"
#include "app/words/say.h"
#include "kit/kit.h"
#include "platform/platform.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

// Where the scratch copy of every edit goes: where the kit stands, the
// working directory for a folder kit there, beside the program otherwise.
std::string ScratchPath(const RunState& state) { return state.kit.OwnFilePath(toolsini::kScratchPath); }

// Deletes a driver file, read-only or not.
platform::FileStatus RemoveDriverFile(const std::string& path) {
  std::ignore = platform::ClearReadOnly(path);
  return platform::RemoveFile(path);
}

// Another program holds a namesake open (uVision its loaded driver): the
// copy would leave a mix of two versions. Says each such file; true when
// there is none.
bool NoneHeldSaid(const KitFilesPlan& before, RunState& state) {
  if (NoneHeld(before)) return true;
  for (const KitFile& file : before.files) {
    if (file.held) WriteField(state.language(), messages::kDriverFileHeld, before.PathThere(file));
  }
  state.failed = true;
  return false;
}

// What the copy did in C51\BIN: the files it moved into place, in order,
// each with the copy of the namesake it replaced (to put back should the
// install fail), and the kit's files that did not arrive.
struct MovedFile {
  std::string path;
  KitFileState before = KitFileState::kAbsent;
  std::string backup;  // empty: the namesake could not be kept, or there was none
};
struct Delivery {
  std::vector<MovedFile> moved;
  std::vector<std::string> notDelivered;
  std::vector<std::string> backups;  // every backup made, put back or not
};

// A file of ours beside the driver files, gone again: now, or where that
// fails, at the next restart.
void RemoveOurs(const std::string& path) {
  if (platform::RemoveFile(path) || !platform::IsFile(path)) return;
  if (platform::DeleteAtRestart(path)) LogOnly(path + " is deleted at the next restart");
}

// The namesake's bytes in a new file beside it, so that a failed install
// can move them back in one step.
std::string BackUp(const std::string& path) {
  platform::FileHandle opened = nullptr;
  std::uint64_t size = 0;
  // Shared for reading only while it is copied: nobody changes it under
  // the copy.
  if (platform::OpenToRead(path, false, &opened, &size) != platform::ReadResult::kRead) return {};
  platform::FileCloser there(opened);
  const std::string backup = toolsini::FreshNameBeside(path);
  platform::FileCloser out;
  if (!platform::CreateToWrite(backup, out.put())) return {};
  // On the disk before the namesake is replaced: a put-back moves it back
  // in one step.
  if (!kit::AppendFile(there.get(), size, out.get()) || !platform::Flushed(out.get()) ||
      !platform::Flush(out.get())) {
    platform::CloseFile(*out.put());
    *out.put() = nullptr;
    RemoveOurs(backup);
    return {};
  }
  return backup;
}

// The driver files are written by the program itself, from the kit's files
// held open since the run read the kit (a folder kit's DLL\ is read through
// them, and no command line is made of the Keil folder): first every file
// new beside its target, each flushed to the disk while the next is
// written, then, once all of them are on the disk, each moved over its
// target in one step, in the order of the plan, until one fails. Nothing of C51\BIN changes before every file is on the disk. A
// folder kit shows the step as the copy users know; a one-file kit says
// each file. True when each file arrived.
bool CopyDriverFiles(const KitFilesPlan& before, RunState& state, Delivery* delivery) {
  const bool eachSaid = SaysEachDriverFile(state.kit);
  if (!eachSaid) platform::WriteText(CopyLine(state.keilRoot) + "\n", platform::kCodePageOwnText);
  if (before.files.empty()) return false;  // nothing to copy from: a failed copy
  struct Written {
    const KitFile* file;
    std::string fresh;
    platform::FileHandle handle;
  };
  std::vector<Written> written;
  const auto dropWritten = [&](std::size_t from) {
    for (std::size_t i = from; i < written.size(); ++i) {
      platform::CloseFile(written[i].handle);
      written[i].handle = nullptr;
      RemoveOurs(written[i].fresh);
    }
  };
  const auto notDelivered = [&](std::size_t from) {
    for (std::size_t i = from; i < before.files.size(); ++i) {
      if (before.files[i].state != KitFileState::kSame) delivery->notDelivered.push_back(before.files[i].name);
    }
  };
  std::size_t stoppedAt = before.files.size();
  for (std::size_t i = 0; i < before.files.size(); ++i) {
    const KitFile& file = before.files[i];
    const std::string path = before.PathThere(file);
    if (eachSaid) WriteField(state.language(), messages::kWritingDriverFile, path);
    // Looked at again right before: a link made since the section's own
    // look would carry the write elsewhere.
    if (const std::optional<std::string> link = LinkOnTheWay(state.keilRoot, {path})) {
      WriteField(state.language(), messages::kLinkRefused, *link);
      stoppedAt = i;
      break;
    }
    // One with the kit's bytes needs no writing: uVision may hold it open.
    if (file.state == KitFileState::kSame) continue;
    const kit::DriverFile* kitFile = state.kit.Find(file.name);
    if (kitFile == nullptr || kitFile->read != platform::ReadResult::kRead) {
      stoppedAt = i;
      break;
    }
    Written next{&file, toolsini::FreshNameBeside(path), nullptr};
    const platform::FileStatus created = platform::CreateToWrite(next.fresh, &next.handle);
    written.push_back(next);
    if (!created || !kit::AppendDriverFile(*kitFile, next.handle)) {
      stoppedAt = i;
      break;
    }
    // On its way to the disk while the next one is written.
    platform::FlushBeside(next.handle);
  }
  // The kept copy goes to the disk with them.
  if (stoppedAt == before.files.size()) PrepareRegistration(state);
  // Every file on the disk before any takes its place.
  bool whole = stoppedAt == before.files.size();
  for (Written& each : written) {
    whole = platform::Flushed(each.handle).ok() && whole;
    platform::CloseFile(each.handle);
    each.handle = nullptr;
  }
  if (!whole) {
    dropWritten(0);
    notDelivered(0);
  }
  for (std::size_t i = 0; whole && i < written.size(); ++i) {
    const KitFile& file = *written[i].file;
    const std::string path = before.PathThere(file);
    const auto stop = [&] {
      dropWritten(i);
      for (std::size_t j = i; j < written.size(); ++j) delivery->notDelivered.push_back(written[j].file->name);
      whole = false;
    };
    MovedFile moved{path, file.state, {}};
    if (file.state != KitFileState::kAbsent) {
      moved.backup = BackUp(path);
      if (!moved.backup.empty()) delivery->backups.push_back(moved.backup);
      // The user's driver is never replaced without a copy to put back.
      if (moved.backup.empty()) {
        stop();
        break;
      }
      // A read-only namesake is replaced like any other, as `copy /Y` does.
      std::ignore = platform::ClearReadOnly(path);
    }
    if (const platform::FileStatus done = platform::ReplaceFileWith(written[i].fresh, path); !done) {
      stop();
      break;
    }
    delivery->moved.push_back(std::move(moved));
  }
  for (const std::string& name : delivery->notDelivered) LogOnly("not written, missing or different: " + name);
  return whole;
}

// The backups of a copy that stands go.
void DropBackups(const Delivery& delivery) {
  for (const std::string& backup : delivery.backups) RemoveOurs(backup);
}

// A file the copy added goes again; one already gone is fine.
platform::FileStatus DeleteAdded(const std::string& path) {
  const platform::FileStatus removed = RemoveDriverFile(path);
  if (!removed && !platform::IsFile(path) && platform::LinkKindOf(path) == platform::LinkKind::kNone) return {};
  return removed;
}

// Puts C51\BIN back as the look before the copy found it: each file the
// copy replaced gets its old bytes back, each it added is deleted. Says
// that it did, or each file it could not put back.
void PutBack(const Delivery& delivery, RunState& state) {
  bool whole = true;
  std::vector<std::string> kept;  // backups that could not be put back
  for (const MovedFile& file : delivery.moved) {
    // Looked at again right before: a link made since the section's own
    // look would carry the write elsewhere.
    if (const std::optional<std::string> link = LinkOnTheWay(state.keilRoot, {file.path})) {
      WriteField(state.language(), messages::kLinkRefused, *link);
      whole = false;
      continue;
    }
    bool done = false;
    platform::FileStatus status;
    if (!file.backup.empty()) {
      // Its bytes are on the disk: one move, and a file is never half put
      // back.
      status = platform::ReplaceFileWith(file.backup, file.path);
      done = status.ok();
      if (done) LogOnly("put back: " + file.path);
    } else if (file.before == KitFileState::kAbsent) {
      status = DeleteAdded(file.path);
      done = status.ok();
      if (done) LogOnly("deleted, the copy had added it: " + file.path);
    }
    if (!done) {
      WriteField(state.language(), messages::kRestoreFailed, file.path);
      if (!status.ok()) SayCause(state.language(), status);
      whole = false;
      // Its old bytes stay where they are: they may be all that is left of them.
      if (!file.backup.empty()) {
        LogOnly("not put back: the earlier " + file.path + " is kept as " + file.backup);
        kept.push_back(file.backup);
      }
    }
  }
  for (const std::string& backup : delivery.backups) {
    if (std::find(kept.begin(), kept.end(), backup) == kept.end()) RemoveOurs(backup);
  }
  if (whole) Say(state.language(), messages::kDriverRestored);
  state.failed = true;
}

// One all-or-nothing replacement of TOOLS.INI with the section's change,
// worked out again when another program changed the file meanwhile. What
// the last application found is left in `change`.
toolsini::EditResult ReplaceToolsIni(EditKind kind, ScriptBody body, RunState& state, ToolsIniChange* change,
                                     platform::FileStatus* failure) {
  return toolsini::ApplyToToolsIni(
      state.toolsIniPath,
      [&](std::string_view text) {
        *change = PlanToolsIniChange(kind, body, text);
        // A link section writes all its lines or none.
        if (!change->unplaced.empty()) return std::optional<std::string>();
        return change->after;
      },
      ScratchPath(state), failure);
}

bool IsFailure(toolsini::EditResult result) {
  return result == toolsini::EditResult::kFailed || result == toolsini::EditResult::kRefused ||
         result == toolsini::EditResult::kScratchFailed;
}

// A failed edit is said with TOOLS.INI's path, or the scratch file's when
// that is what could not be written, then the cause when a file step
// failed; true when it failed.
bool SaidEditFailed(toolsini::EditResult result, platform::FileStatus failure, RunState& state) {
  if (!IsFailure(result)) return false;
  if (result == toolsini::EditResult::kScratchFailed) {
    WriteField(state.language(), messages::kScratchUnwritable, platform::FullPath(ScratchPath(state)));
  } else {
    WriteField(state.language(),
               result == toolsini::EditResult::kRefused ? messages::kLinkRefused : messages::kToolsIniFailed,
               state.toolsIniPath);
  }
  if (!failure.ok()) SayCause(state.language(), failure);
  state.failed = true;
  return true;
}

// Applies the section's change to TOOLS.INI and says what failed; `landed`
// (when given) tells whether every line of a link section found its place.
toolsini::EditResult EditToolsIni(EditKind kind, ScriptBody body, RunState& state, bool* landed = nullptr) {
  if (state.toolsIniPath.empty() || !MayEditToolsIni(kind, body)) return toolsini::EditResult::kNothingToDo;
  ToolsIniChange change;
  platform::FileStatus failure;
  const toolsini::EditResult result = ReplaceToolsIni(kind, body, state, &change, &failure);
  if (SaidEditFailed(result, failure, state)) return result;
  // No TOOLS.INI is made where Keil has none: a link section's entries
  // find no place there, and a remove section has nothing to take out.
  if (result == toolsini::EditResult::kMissing) change = PlanToolsIniChange(kind, body, {});
  for (const std::size_t index : change.unplaced) {
    WriteLineField(state.language(), messages::kEntryNotWritten, body[index]);
  }
  if (!change.unplaced.empty()) state.failed = true;
  if (landed != nullptr) *landed = change.unplaced.empty();
  return result;
}

// A kit older than what the Keil folder has (a file there of a higher
// version, or a higher version listed for the folder) changes nothing
// unless /force is given: says why, and true when refused. With /force,
// says each file that an older one replaces.
bool RefusedAsOlder(const KitFilesPlan& before, RunState& state) {
  const OlderDriver older = OlderDriverIn(before, state);
  if (!older.Any()) return false;
  const Language language = state.language();
  for (const KitFile* file : older.files) {
    const Phrase said(state.options.force ? messages::kDowngrading : messages::kNewerFileThere,
                      {before.PathThere(*file), file->versionThere->Text(), file->versionKit->Text()});
    Say(language, said);  // the log gets it as said
  }
  if (state.options.force) {
    if (older.listed) {
      LogOnly("/force: version " + *older.listed + " was listed for this folder, " + state.identity->version + " goes in");
    }
    return false;
  }
  if (older.listed) Say(language, messages::kNewerKitListed, {KitText(*older.listed), KitText(state.identity->version)});
  Say(language, messages::kForceInstallsOlder);
  state.refusedOlder = true;
  return true;
}

// A link section: the driver files and TOOLS.INI change together, or not
// at all. Nothing starts while another program holds a namesake; a copy
// that fails, or an edit that fails after it, puts C51\BIN back. True when
// it was refused because the driver there is newer (nothing changed).
bool Install(ScriptBody body, RunState& state) {
  // A section that cannot write all its lines writes none of them, and no
  // file: known before the copy, so the user's driver stays as it was.
  const KeilFit fit = FitOf(body, state.keilRoot);
  if (fit.fit == Fit::kNoToolsIni || fit.fit == Fit::kNoPlace) {
    for (const std::size_t index : fit.unplaced) {
      WriteLineField(state.language(), messages::kEntryNotWritten, body[index]);
    }
    state.failed = true;
    return false;
  }
  // Nothing of an elevated run is read through a link.
  if (state.kit.driverFolderIsLink) {
    Say(state.language(), messages::kCopyFailed);
    SayReason(state.language(), Phrase(messages::kReasonIsLink, {state.kit.PathOf(kit::kDriverFolder)}));
    state.failed = true;
    return false;
  }
  // A kit with no driver file would write the entry of a driver that is
  // not there.
  if (state.kit.filesListed && state.kit.files.empty()) {
    Say(state.language(), messages::kCopyFailed);
    SayReason(state.language(), Phrase(messages::kReasonNoDriverFile));
    state.failed = true;
    return false;
  }
  const KitFilesPlan before = PlanKitFiles(state.kit, state.keilRoot);
  if (!NoneHeldSaid(before, state)) return false;
  if (RefusedAsOlder(before, state)) return true;
  for (const KitFile& file : before.files) {
    if (file.state == KitFileState::kDiffers) LogOnly("kept, to put back should the install fail: " + before.PathThere(file));
  }
  Delivery delivery;
  if (!CopyDriverFiles(before, state, &delivery)) {
    Say(state.language(), messages::kCopyFailed);
    state.failed = true;
    if (delivery.moved.empty()) {
      DropBackups(delivery);
      return false;
    }
    for (const std::string& name : delivery.notDelivered) WriteField(state.language(), messages::kFileNotCopied, name);
    PutBack(delivery, state);
    return false;
  }
  // TOOLS.INI changed since the look before the copy: a line that finds no
  // place now fails the section as a failed edit does.
  bool landed = true;
  const toolsini::EditResult edit = EditToolsIni(EditKind::kAdd, body, state, &landed);
  const bool editFailed = IsFailure(edit) || !landed;
  if (editFailed && !delivery.moved.empty()) {
    PutBack(delivery, state);
  } else {
    DropBackups(delivery);
  }
  return false;
}

// /uninstall: first the tagged lines of TOOLS.INI, then, unless that
// failed, the files of the kit whose bytes C51\BIN holds too.
void Uninstall(ScriptBody body, RunState& state) {
  ToolsIniChange change;
  platform::FileStatus failure;
  const toolsini::EditResult edit = ReplaceToolsIni(EditKind::kTakeOut, body, state, &change, &failure);
  if (SaidEditFailed(edit, failure, state)) return;
  // A Keil folder that lost its TOOLS.INI (what Keil's uninstaller leaves
  // when our files are in C51\BIN): there is nothing in it to take out, and
  // the files still go.
  bool found = edit == toolsini::EditResult::kUpdated;
  if (found) {
    for (const std::string& line : change.removed) WriteLineField(state.language(), messages::kRemovedLine, line);
  }

  const KitFilesPlan plan = PlanKitFiles(state.kit, state.keilRoot);
  if (!plan.kitListed) {
    Say(state.language(), messages::kNoDllFolder);
    if (state.kit.driverFolderIsLink) {
      SayReason(state.language(), Phrase(messages::kReasonIsLink, {state.kit.PathOf(kit::kDriverFolder)}));
    }
    state.failed = true;
    return;
  }
  for (const KitFile& file : plan.files) {
    const std::string installed = plan.bin + "\\" + file.name;
    switch (file.state) {
      case KitFileState::kAbsent:
        break;
      case KitFileState::kDiffers:
        WriteField(state.language(), messages::kFileDiffers, installed);
        break;
      case KitFileState::kSame:
        found = true;
        if (const std::optional<std::string> link = LinkOnTheWay(state.keilRoot, {plan.PathThere(file)})) {
          WriteField(state.language(), messages::kLinkRefused, *link);
          state.failed = true;
          break;
        }
        if (const platform::FileStatus removed = RemoveDriverFile(plan.PathThere(file)); !removed) {
          WriteField(state.language(), messages::kDeleteFailed, installed);
          SayCause(state.language(), removed);
          state.failed = true;
        } else {
          WriteField(state.language(), messages::kFileDeleted, installed);
        }
        break;
      case KitFileState::kUnreadable:
        found = true;
        WriteField(state.language(), messages::kDeleteFailed, installed);
        state.failed = true;
        break;
    }
  }
  if (!found) WriteField(state.language(), messages::kNothingOfKit, state.keilRoot);
}

}  // namespace

void CarryOutSection(EditKind kind, ScriptBody body, RunState& state) {
  // An elevated run writes nowhere that a standard user could redirect.
  if (const std::optional<std::string> link = LinkBelowRoot(state.kit, state.keilRoot)) {
    WriteField(state.language(), messages::kLinkRefused, *link);
    LogOnly("nothing written to this Keil installation: " + *link + " is a link that points elsewhere");
    state.failed = true;
    return;
  }
  // What failed in this section alone decides whether a named kit is
  // registered, or unregistered.
  const bool failedBefore = state.failed;
  state.failed = false;
  switch (kind) {
    case EditKind::kAdd: {
      const bool refused = Install(body, state);
      state.linkFailed = state.failed || refused;
      // A repair puts back what the entry lists: the entry stays as it is.
      if (!state.failed && !refused && state.identity && !state.options.repair) RegisterKit(state);
      break;
    }
    case EditKind::kRemove:
      EditToolsIni(kind, body, state);
      break;
    case EditKind::kTakeOut:
      // Nothing of the kit left there (a file with other bytes is another
      // version's): the entry goes too.
      Uninstall(body, state);
      if (!state.failed) std::ignore = UnregisterKit(state, state.keilRoot);
      break;
  }
  state.failed = state.failed || failedBefore;
}

}  // namespace app
