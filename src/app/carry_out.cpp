#include "app/carry_out.h"

#include <string>
#include <tuple>
#include <vector>

#include "app/messages.h"
#include "app/run_log.h"
#include "platform/platform.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

using platform::kCodePageAnsi;
using platform::kCodePageGbk;

std::string BinOf(const std::string& keilRoot) { return keilRoot + "\\C51\\BIN"; }

void CopyDriverFiles(RunState& state) {
  const std::optional<std::string> copyCommand = BuildCopyCommand(state.keilRoot);
  // A root that cannot be quoted safely is never run: a failed copy.
  bool copied = false;
  if (copyCommand) {
    platform::WriteText(*copyCommand + "\n", kCodePageAnsi);
    // Windows' copy asks before it overwrites, outside batch files; an
    // unattended run has nobody to answer.
    if (state.options.overwriteWithoutAsking) std::ignore = platform::SetEnvironmentValue("COPYCMD", "/Y");
    copied = platform::RunCommand(*copyCommand) == 0;
  }
  // The command interpreter's word is not enough: it says 0 after "File
  // name is too long." with nothing copied.
  if (copied) {
    const std::vector<std::string> missing = NotDelivered(PlanKitFiles(BinOf(state.keilRoot)));
    for (const std::string& name : missing) LogOnly("not copied, missing or different: " + name);
    copied = missing.empty();
  }
  if (!copied) {
    platform::WriteText(messages::kCopyFailed, kCodePageGbk);
    state.failed = true;
  }
}

// One all-or-nothing replacement of TOOLS.INI with the section's change,
// worked out again when another program changed the file meanwhile. What
// the last application found is left in `change`.
toolsini::EditResult ReplaceToolsIni(EditKind kind, ScriptBody body, RunState& state, ToolsIniChange* change) {
  return toolsini::ApplyToToolsIni(state.toolsIniPath, [&](std::string_view text) {
    *change = PlanToolsIniChange(kind, body, text);
    return change->after;
  });
}

void EditToolsIni(EditKind kind, ScriptBody body, RunState& state) {
  if (state.toolsIniPath.empty() || !MayEditToolsIni(kind, body)) return;
  ToolsIniChange change;
  if (ReplaceToolsIni(kind, body, state, &change) == toolsini::EditResult::kFailed) {
    WriteField(messages::kToolsIniFailed, state.toolsIniPath);
    state.failed = true;
    return;
  }
  for (const std::size_t index : change.unplaced) WriteField(messages::kEntryNotWritten, body[index]);
  if (!change.unplaced.empty()) state.failed = true;
}

// /uninstall: first the tagged lines of TOOLS.INI, then, unless that
// failed, the files of the kit whose bytes C51\BIN holds too.
void Uninstall(ScriptBody body, RunState& state) {
  ToolsIniChange change;
  const toolsini::EditResult edit = ReplaceToolsIni(EditKind::kTakeOut, body, state, &change);
  if (edit == toolsini::EditResult::kFailed) {
    WriteField(messages::kToolsIniFailed, state.toolsIniPath);
    state.failed = true;
    return;
  }
  bool found = edit == toolsini::EditResult::kUpdated;
  if (found) {
    for (const std::string& line : change.removed) WriteField(messages::kRemovedLine, line);
  }

  const KitFilesPlan plan = PlanKitFiles(BinOf(state.keilRoot));
  if (!plan.kitListed) {
    platform::WriteText(messages::kNoDllFolder, kCodePageGbk);
    state.failed = true;
    return;
  }
  for (const KitFile& file : plan.files) {
    const std::string installed = plan.bin + "\\" + file.name;
    switch (file.state) {
      case KitFileState::kAbsent:
        break;
      case KitFileState::kDiffers:
        WriteField(messages::kFileDiffers, installed);
        break;
      case KitFileState::kSame:
        found = true;
        if (platform::ClearReadOnly(plan.PathThere(file)) && platform::RemoveFile(plan.PathThere(file))) {
          WriteField(messages::kFileDeleted, installed);
          break;
        }
        [[fallthrough]];
      case KitFileState::kUnreadable:
        found = true;
        WriteField(messages::kDeleteFailed, installed);
        state.failed = true;
        break;
    }
  }
  if (!found) WriteField(messages::kNothingOfKit, state.keilRoot);
}

}  // namespace

void CarryOutSection(EditKind kind, ScriptBody body, RunState& state) {
  switch (kind) {
    case EditKind::kAdd:
      CopyDriverFiles(state);
      EditToolsIni(kind, body, state);
      break;
    case EditKind::kRemove:
      EditToolsIni(kind, body, state);
      break;
    case EditKind::kTakeOut:
      Uninstall(body, state);
      break;
  }
}

}  // namespace app
