#include "app/sections.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "app/check.h"
#include "app/messages.h"
#include "app/run_log.h"
#include "app/uninstall.h"
#include "discovery/install_list.h"
#include "discovery/uninstall_scan.h"
#include "toolsini/line_edit.h"
#include "toolsini/text_lines.h"
#include "platform/platform.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

using platform::kCodePageAnsi;
using platform::kCodePageGbk;

// cmd.exe ends a quoted argument at a double quote and expands %NAME% even
// inside quotes; a control character (a line break above all) can end the
// command. Everything else is plain text between the quotes.
bool IsSafeInQuotes(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '%' || (byte >= 0x01 && byte <= 0x1f)) return false;
  }
  return true;
}

// uVision writes TOOLS.INI back when it exits, undoing the edits, and holds
// the driver DLLs it has loaded: the user is asked to close it first.
void WarnWhileUvisionRuns(RunState& state) {
  if (!IsUvisionRunning(platform::ListProcessNames())) return;
  platform::WriteText(messages::kUvisionRuns, kCodePageGbk);
  if (state.mode == Mode::kCheck) {
    ++state.warnings;
  } else if (state.mode == Mode::kInstall) {
    std::ignore = platform::RunCommand("pause");
  }
}

// Reports the scan's records and chooses the Keil root; nullopt when there
// is none to serve (the walk ends).
std::optional<std::string> FindKeilRoot(RunState& state) {
  discovery::ScanInstalledTools();
  const discovery::InstallList keilSnapshot = discovery::keilInstalls;
  const std::optional<std::string>& named = state.options.keilRoot;
  if (keilSnapshot.empty() && !named) {
    platform::WriteText(messages::kNoKeilFound, kCodePageGbk);
    state.noKeil = true;
    return std::nullopt;
  }
  std::vector<std::string> locations;
  if (!keilSnapshot.empty()) platform::WriteText(messages::kKeilRecords, kCodePageGbk);
  for (const discovery::InstallRecord& record : keilSnapshot) {
    WriteField(messages::kRecordName, record.Name());
    WriteField(messages::kRecordLocation, record.Location());
    locations.emplace_back(record.Location());
  }
  if (named) {
    if (named->empty() || !platform::IsFolder(*named)) {
      WriteField(messages::kKeilFolderMissing, *named);
      state.noKeil = true;
      return std::nullopt;
    }
    WriteField(messages::kInstallLocation, *named);
    return *named;
  }
  const std::size_t chosen = ChooseKeilRecord(locations);
  if (chosen + 1 != locations.size()) WriteField(messages::kInstallLocation, locations[chosen]);
  return locations[chosen];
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
    // Deleting it fails while a live run holds it.
    if (result == platform::LockResult::kHeld && platform::RemoveFile(path)) {
      result = platform::TakeLock(path, lock);
    }
    if (result == platform::LockResult::kTaken) return LockOutcome::kTaken;
    if (result == platform::LockResult::kFailed) return LockOutcome::kFailed;
    if (!state.saidWaiting) platform::WriteText(messages::kWaitingForLock, kCodePageGbk);
    state.saidWaiting = true;
    if (state.lockWaitedMs >= kLockWaitMs) {
      WriteField(messages::kLockBusy, state.toolsIniPath);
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

// No run can change a TOOLS.INI whose Keil folder is not there, or whose
// path is too long to open: there is nothing for a lock to guard, and the
// section shows what fails (the copy line, the failed copy and edit) as it
// would without one.
bool NothingToGuard(const RunState& state) {
  return state.toolsIniPath.size() >= platform::kMaxPath || !platform::IsFolder(state.keilRoot);
}

// Does the section's work while it holds the lock: from the copy to the end
// of the edit (a dry run changes nothing and takes none). A lock that cannot
// be made at all (no rights, a lock path too long) fails the section at
// once. False when the walk is to end: another run kept TOOLS.INI busy for
// too long.
template <typename Work>
bool UnderLock(RunState& state, bool guardAlways, Work&& work) {
  if (state.mode == Mode::kCheck || (!guardAlways && NothingToGuard(state))) {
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
      WriteField(messages::kToolsIniFailed, state.toolsIniPath);
      state.failed = true;
      return true;
  }
  return true;
}

void CopyDriverFiles(const std::string& keilRoot, RunState& state) {
  const std::optional<std::string> copyCommand = BuildCopyCommand(keilRoot);
  if (state.mode == Mode::kCheck) {
    ShowDriverCopy(keilRoot, copyCommand.has_value(), state);
    return;
  }
  // A root that cannot be quoted safely is never run: a failed copy.
  bool copied = false;
  if (copyCommand) {
    platform::WriteText(*copyCommand + "\n", kCodePageAnsi);
    // Windows' copy asks before it overwrites, outside batch files; an
    // unattended run has nobody to answer.
    if (state.mode == Mode::kUnattended) std::ignore = platform::SetEnvironmentValue("COPYCMD", "/Y");
    copied = platform::RunCommand(*copyCommand) == 0;
  }
  // The command interpreter's word is not enough: it says 0 after "File
  // name is too long." with nothing copied.
  if (copied) {
    const std::vector<std::string> missing = FilesNotCopied(keilRoot + "\\C51\\BIN");
    for (const std::string& name : missing) LogOnly("not copied, missing or different: " + name);
    copied = missing.empty();
  }
  if (!copied) {
    platform::WriteText(messages::kCopyFailed, kCodePageGbk);
    state.failed = true;
  }
}

void EditSection(ScriptBody body, bool removeMode, RunState& state) {
  if (state.mode == Mode::kCheck) {
    ShowSectionEdit(body, removeMode, state);
    return;
  }
  std::vector<std::size_t> unplaced;
  if (toolsini::EditToolsIni(removeMode, state.toolsIniPath, body, &unplaced) == toolsini::EditResult::kFailed) {
    WriteField(messages::kToolsIniFailed, state.toolsIniPath);
    state.failed = true;
    return;
  }
  for (const std::size_t index : unplaced) WriteField(messages::kEntryNotWritten, body[index]);
  if (!unplaced.empty()) state.failed = true;
}

// /uninstall: the link section takes out what the install put in.
bool RunUninstallSection(ScriptBody body, const std::string& keilRoot, RunState& state) {
  // A missing folder fails here as it always did: nothing to take out.
  return UnderLock(state, true, [&] {
    if (state.mode == Mode::kCheck) {
      ShowUninstall(body, keilRoot, state);
    } else {
      Uninstall(body, keilRoot, state);
    }
  });
}

}  // namespace

void WriteField(std::string_view message, std::string_view field) {
  platform::WriteText(message, kCodePageGbk);
  std::string line(field);
  line.push_back('\n');
  platform::WriteText(line, kCodePageAnsi);
}

void RunPrintSection(ScriptBody body, bool closed) {
  const unsigned savedCodePage = platform::GetOutputCodePage();
  std::ignore = platform::SetOutputCodePage(platform::kCodePageUtf8);
  for (const std::string& line : body) platform::WriteText(line + "\n", platform::kCodePageUtf8);
  if (closed) platform::WriteText("\n\n", platform::kCodePageUtf8);
  std::ignore = platform::SetOutputCodePage(savedCodePage);
}

std::optional<std::string> BuildCopyCommand(std::string_view keilRoot) {
  if (!IsSafeInQuotes(keilRoot)) return std::nullopt;
  std::string command = "copy .\\DLL\\* \"";
  command.append(keilRoot).append("\\C51\\BIN\"");
  return command;
}

bool IsUvisionRunning(const std::vector<std::string>& processNames) {
  for (const std::string& name : processNames) {
    for (const std::string_view uvision : {"UV4.exe", "UV3.exe", "Uv2.exe"}) {
      if (toolsini::EqualsIgnoringCase(name, uvision)) return true;
    }
  }
  return false;
}

std::size_t ChooseKeilRecord(const std::vector<std::string>& locations) {
  for (std::size_t i = locations.size(); i-- > 0;) {
    if (platform::IsFolder(locations[i] + "\\C51\\BIN")) return i;
  }
  return locations.size() - 1;
}

KitFileState StateOfKitFile(const std::string& name, const std::string& bin) {
  std::string there;
  switch (platform::ReadWholeFile(bin + "\\" + name, &there)) {
    case platform::ReadResult::kMissing: return KitFileState::kAbsent;
    case platform::ReadResult::kFailed: return KitFileState::kUnreadable;
    case platform::ReadResult::kRead: break;
  }
  std::string kit;
  if (platform::ReadWholeFile(std::string(kDriverFolder) + "\\" + name, &kit) != platform::ReadResult::kRead) {
    return KitFileState::kUnreadable;
  }
  return kit == there ? KitFileState::kSame : KitFileState::kDiffers;
}

std::vector<std::string> FilesNotCopied(const std::string& bin) {
  std::vector<std::string> names;
  // No DLL folder to list: the copy's own exit code decided.
  if (!platform::ListFiles(std::string(kDriverFolder), &names)) return {};
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    if (StateOfKitFile(name, bin) != KitFileState::kSame) missing.push_back(name);
  }
  return missing;
}

bool RunLinkSection(ScriptBody body, RunState& state) {
  const std::optional<std::string> keilRoot = FindKeilRoot(state);
  if (!keilRoot) return false;
  // Used as it stands: a root ending in a backslash gives two in a row.
  state.keilRoot = *keilRoot;
  state.toolsIniPath = *keilRoot + "\\TOOLS.INI";

  WarnWhileUvisionRuns(state);
  if (state.options.uninstall) return RunUninstallSection(body, *keilRoot, state);
  return UnderLock(state, false, [&] {
    CopyDriverFiles(*keilRoot, state);
    EditSection(body, false, state);
  });
}

bool RunRemoveSection(ScriptBody body, RunState& state) {
  if (state.options.uninstall) return true;  // nothing of it can be taken back
  if (state.toolsIniPath.empty() || !toolsini::AnyEntry(body)) {
    EditSection(body, true, state);  // nothing to lock for; /check still has its say
    return true;
  }
  return UnderLock(state, false, [&] { EditSection(body, true, state); });
}

}  // namespace app
