#include "toolsini/tools_ini.h"

#include <tuple>

#include "platform/platform.h"
#include "toolsini/line_edit.h"

namespace toolsini {
namespace {

// Puts `text` in the place of the file at `path` in one step: written beside
// it first, then moved over it. On failure the file is as it was and the
// temporary file is gone.
bool ReplaceWholeFile(const std::string& path, std::string_view text) {
  std::string replacement = path;
  replacement.append(kReplacementSuffix);
  if (platform::WriteWholeFile(replacement, text) && platform::ReplaceFileWith(replacement, path)) {
    return true;
  }
  std::ignore = platform::RemoveFile(replacement);
  return false;
}

bool AnyEntry(std::span<const std::string> scriptLines) {
  for (const std::string& line : scriptLines) {
    if (LineTagOf(line)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> ReadToolsIni(const std::string& toolsIniPath) {
  std::string text;
  if (platform::ReadWholeFile(toolsIniPath, &text) == platform::ReadResult::kFailed) return std::nullopt;
  return text;
}

EditResult EditToolsIni(bool removeMode, std::string toolsIniPath, std::span<const std::string> scriptLines) {
  if (toolsIniPath.empty() || !AnyEntry(scriptLines)) return EditResult::kNothingToDo;

  const std::optional<std::string> oldText = ReadToolsIni(toolsIniPath);
  if (!oldText) return EditResult::kFailed;
  const std::optional<std::string> newText = EditToolsIniTextLines(*oldText, scriptLines, removeMode);

  const std::string scratch(kScratchPath);
  if (!platform::WriteWholeFile(scratch, *newText)) return EditResult::kFailed;
  // The scratch copy stays behind when TOOLS.INI could not be replaced, for
  // the user to put in place by hand.
  if (!ReplaceWholeFile(toolsIniPath, *newText)) return EditResult::kFailed;
  std::ignore = platform::RemoveFile(scratch);
  return EditResult::kUpdated;
}

}  // namespace toolsini
