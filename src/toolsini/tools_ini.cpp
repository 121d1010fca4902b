#include "toolsini/tools_ini.h"

#include <tuple>

#include "platform/platform.h"
#include "toolsini/line_edit.h"

namespace toolsini {
namespace {

// Moves the replacement over TOOLS.INI; Windows refuses while any program
// holds TOOLS.INI open, which a reader does only for a moment.
bool MoveIntoPlace(const std::string& replacement, const std::string& toolsIniPath) {
  for (unsigned attempt = 1;; ++attempt) {
    if (platform::ReplaceFileWith(replacement, toolsIniPath)) return true;
    if (attempt == kMoveTries) return false;
    platform::SleepMilliseconds(kMovePauseMs);
  }
}

}  // namespace

std::optional<std::string> ReadToolsIni(const std::string& toolsIniPath) {
  std::string text;
  if (platform::ReadWholeFile(toolsIniPath, &text) == platform::ReadResult::kFailed) return std::nullopt;
  return text;
}

EditResult ApplyToToolsIni(const std::string& toolsIniPath, const TextEdit& edit) {
  std::optional<std::string> oldText = ReadToolsIni(toolsIniPath);
  if (!oldText) return EditResult::kFailed;
  const std::string scratch(kScratchPath);
  std::string replacement = toolsIniPath;
  replacement.append(kReplacementSuffix);
  for (int read = 1;; ++read) {
    const std::optional<std::string> newText = edit(*oldText);
    if (!newText) return EditResult::kNothingToDo;
    if (!platform::WriteWholeFile(scratch, *newText)) return EditResult::kFailed;
    // The scratch copy stays behind when TOOLS.INI could not be replaced,
    // for the user to put in place by hand.
    if (!platform::WriteWholeFile(replacement, *newText)) break;
    std::optional<std::string> nowText = ReadToolsIni(toolsIniPath);
    if (!nowText) break;
    if (*nowText != *oldText) {
      // Changed since our read (uVision exited, an editor saved): never
      // overwrite that; work the change out on what is there now.
      if (read == kMaxReads) break;
      oldText = std::move(nowText);
      continue;
    }
    if (!MoveIntoPlace(replacement, toolsIniPath)) break;
    std::ignore = platform::RemoveFile(scratch);
    return EditResult::kUpdated;
  }
  std::ignore = platform::RemoveFile(replacement);
  return EditResult::kFailed;
}

EditResult EditToolsIni(bool removeMode, std::string toolsIniPath, std::span<const std::string> scriptLines,
                        std::vector<std::size_t>* unplaced) {
  if (toolsIniPath.empty() || !AnyEntry(scriptLines)) return EditResult::kNothingToDo;
  return ApplyToToolsIni(toolsIniPath, [&](std::string_view oldText) {
    if (unplaced != nullptr) unplaced->clear();
    return EditToolsIniTextLines(oldText, scriptLines, removeMode, unplaced);
  });
}

}  // namespace toolsini
