/*
 * Takes the lines and driver files of a kit out of one Keil installation, or prints what doing so
 * would change. The real run edits TOOLS.INI first and goes on to the files only if that edit did
 * not fail, so a failed edit leaves no entry without its DLL. The dry run sorts the same files by
 * the same comparison but only gathers text and warnings. Both get the path of TOOLS.INI or its
 * planned text through the shared RunState and report trouble back through it.
 */
#include "app/uninstall.h"

#include <algorithm>
#include <vector>

#include "app/check.h"
#include "app/messages.h"
#include "app/sections.h"
#include "platform/platform.h"
#include "toolsini/line_edit.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

std::string BinOf(const std::string& keilRoot) { return keilRoot + "\\C51\\BIN"; }

// Whether `line` is, byte for byte, one of the body's lines.
bool IsBodyLine(ScriptBody body, std::string_view line) {
  return std::any_of(body.begin(), body.end(), [&](const std::string& own) { return own == line; });
}

}  // namespace

void Uninstall(ScriptBody body, const std::string& keilRoot, RunState& state) {
  std::vector<std::string> removed;
  const toolsini::EditResult edit = toolsini::ApplyToToolsIni(state.toolsIniPath, [&](std::string_view text) {
    // Starts the list afresh on each call, so if the edit is worked out again on newly read text,
    // only the lines of the last round are reported.
    removed.clear();
    return toolsini::TakeOutTaggedLines(text, body, &removed);
  });
  if (edit == toolsini::EditResult::kFailed) {
    WriteField(messages::kToolsIniFailed, state.toolsIniPath);
    state.failed = true;
    return;
  }
  bool found = edit == toolsini::EditResult::kUpdated;
  if (found) {
    for (const std::string& line : removed) WriteField(messages::kRemovedLine, line);
  }

  std::vector<std::string> names;
  // Without the folder there is nothing to compare with, so no file is deleted. The TOOLS.INI
  // lines are already gone by now and stay gone.
  if (!platform::ListFiles(std::string(kDriverFolder), &names)) {
    platform::WriteText(messages::kNoDllFolder, platform::kCodePageGbk);
    state.failed = true;
    return;
  }
  for (const std::string& name : names) {
    const std::string installed = BinOf(keilRoot) + "\\" + name;
    switch (StateOfKitFile(name, BinOf(keilRoot))) {
      case KitFileState::kAbsent:
        break;
      case KitFileState::kDiffers:
        WriteField(messages::kFileDiffers, installed);
        break;
      case KitFileState::kSame:
        found = true;
        // Windows refuses to delete a read-only file, so the attribute goes first. If either step
        // fails, control falls into the next case, which reports the file and marks the run as
        // failed.
        if (platform::ClearReadOnly(installed) && platform::RemoveFile(installed)) {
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
  // Absent and differing files do not set found, so an installation with only a differing file
  // gets both the line that it was kept and this one.
  if (!found) WriteField(messages::kNothingOfKit, keilRoot);
}

void ShowUninstall(ScriptBody body, const std::string& keilRoot, RunState& state) {
  std::vector<std::string> names;
  // Goes on after the warning, so the TOOLS.INI change is still shown, where Uninstall would stop.
  if (!platform::ListFiles(std::string(kDriverFolder), &names)) {
    Warn(state, 0, "there is no folder DLL: the files of the kit cannot be told");
  }
  std::string listing;
  for (const std::string& name : names) {
    const std::string installed = BinOf(keilRoot) + "\\" + name;
    switch (StateOfKitFile(name, BinOf(keilRoot))) {
      case KitFileState::kAbsent: listing += "    not there: " + installed + "\n"; break;
      case KitFileState::kSame: listing += "    would delete " + installed + "\n"; break;
      case KitFileState::kDiffers: listing += "    would keep " + installed + ": its bytes differ from the kit's\n"; break;
      case KitFileState::kUnreadable: listing += "    cannot compare " + installed + ": it would not be deleted\n"; break;
    }
  }
  if (!names.empty()) {
    platform::WriteText("the kit's files in " + BinOf(keilRoot) + ":\n" + listing, platform::kCodePageAnsi);
  }

  const std::string* before = PlannedToolsIni(body, state);
  if (before == nullptr) return;
  std::vector<std::string> removed;
  std::optional<std::string> after = toolsini::TakeOutTaggedLines(*before, body, &removed);
  for (const std::string& line : removed) {
    // Lines are taken out by tag, not by their full text, so a foreign line such as
    // "TDRV7=BIN\OTHER.DLL #Z51" goes along with the section's own. The warning is the user's
    // chance to notice.
    if (!IsBodyLine(body, line)) {
      Warn(state, SectionLineOf(body, state),
           "the line " + Quoted(line) + " holds one of this section's tags but is none of its lines: it would be "
           "taken out too");
    }
  }
  ShowPlannedChange(body, "link", std::move(after), state);
}

}  // namespace app
