#include "app/uninstall.h"

#include <algorithm>
#include <vector>

#include "app/check.h"
#include "app/messages.h"
#include "platform/platform.h"
#include "toolsini/line_edit.h"
#include "toolsini/text_diff.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

constexpr std::string_view kDriverFolder = ".\\DLL";

enum class FileFate {
  kAbsent,     // not in C51\BIN: nothing to do
  kKits,       // the kit's bytes: to be deleted
  kDiffers,    // another version or another vendor's file: kept
  kUnreadable, // cannot be compared
};

FileFate FateOf(const std::string& name, const std::string& installed) {
  std::string there;
  switch (platform::ReadWholeFile(installed, &there)) {
    case platform::ReadResult::kMissing: return FileFate::kAbsent;
    case platform::ReadResult::kFailed: return FileFate::kUnreadable;
    case platform::ReadResult::kRead: break;
  }
  std::string kit;
  if (platform::ReadWholeFile(std::string(kDriverFolder) + "\\" + name, &kit) != platform::ReadResult::kRead) {
    return FileFate::kUnreadable;
  }
  return kit == there ? FileFate::kKits : FileFate::kDiffers;
}

std::string BinPath(const std::string& keilRoot, const std::string& name) {
  return keilRoot + "\\C51\\BIN\\" + name;
}

// Whether `line` is, byte for byte, one of the body's lines.
bool IsBodyLine(ScriptBody body, std::string_view line) {
  return std::any_of(body.begin(), body.end(), [&](const std::string& own) { return own == line; });
}

}  // namespace

void Uninstall(ScriptBody body, const std::string& keilRoot, RunState& state) {
  std::vector<std::string> removed;
  const toolsini::EditResult edit = toolsini::ApplyToToolsIni(state.toolsIniPath, [&](std::string_view text) {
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
  if (!platform::ListFiles(std::string(kDriverFolder), &names)) {
    platform::WriteText(messages::kNoDllFolder, platform::kCodePageGbk);
    state.failed = true;
    return;
  }
  for (const std::string& name : names) {
    const std::string installed = BinPath(keilRoot, name);
    switch (FateOf(name, installed)) {
      case FileFate::kAbsent:
        break;
      case FileFate::kDiffers:
        WriteField(messages::kFileDiffers, installed);
        break;
      case FileFate::kKits:
        found = true;
        if (platform::ClearReadOnly(installed) && platform::RemoveFile(installed)) {
          WriteField(messages::kFileDeleted, installed);
          break;
        }
        [[fallthrough]];
      case FileFate::kUnreadable:
        found = true;
        WriteField(messages::kDeleteFailed, installed);
        state.failed = true;
        break;
    }
  }
  if (!found) WriteField(messages::kNothingOfKit, keilRoot);
}

void ShowUninstall(ScriptBody body, const std::string& keilRoot, RunState& state) {
  std::vector<std::string> names;
  if (!platform::ListFiles(std::string(kDriverFolder), &names)) {
    Warn(state, 0, "there is no folder DLL: the files of the kit cannot be told");
  }
  std::string listing;
  for (const std::string& name : names) {
    const std::string installed = BinPath(keilRoot, name);
    switch (FateOf(name, installed)) {
      case FileFate::kAbsent: listing += "    not there: " + installed + "\n"; break;
      case FileFate::kKits: listing += "    would delete " + installed + "\n"; break;
      case FileFate::kDiffers: listing += "    would keep " + installed + ": its bytes differ from the kit's\n"; break;
      case FileFate::kUnreadable: listing += "    cannot compare " + installed + ": it would not be deleted\n"; break;
    }
  }
  if (!names.empty()) {
    platform::WriteText("the kit's files in " + keilRoot + "\\C51\\BIN:\n" + listing, platform::kCodePageAnsi);
  }

  const std::size_t sectionLine = static_cast<std::size_t>(body.data() - state.script.data());
  // Earlier sections of the dry run may have changed this TOOLS.INI already.
  std::optional<std::string> before = state.plannedPath == state.toolsIniPath
                                          ? state.plannedToolsIni
                                          : toolsini::ReadToolsIni(state.toolsIniPath);
  state.plannedPath = state.toolsIniPath;
  if (!before) {
    state.plannedToolsIni.reset();
    Warn(state, sectionLine, "cannot read " + state.toolsIniPath + ": it would not be updated");
    return;
  }
  std::vector<std::string> removed;
  const std::optional<std::string> after = toolsini::TakeOutTaggedLines(*before, body, &removed);
  for (const std::string& line : removed) {
    if (!IsBodyLine(body, line)) {
      Warn(state, sectionLine,
           "the line " + Quoted(line) + " holds one of this section's tags but is none of its lines: it would be "
           "taken out too");
    }
  }
  platform::WriteText("link section at line " + std::to_string(sectionLine) + ", " + state.toolsIniPath + ":\n",
                      platform::kCodePageAnsi);
  platform::WriteText(after ? toolsini::UnifiedDiff(*before, *after) : std::string("no change\n"),
                      platform::kCodePageAnsi);
  state.plannedToolsIni = after ? after : before;
}

}  // namespace app
