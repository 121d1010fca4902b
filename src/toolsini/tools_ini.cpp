#include "toolsini/tools_ini.h"

#include <optional>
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

}  // namespace

void EditToolsIni(bool removeMode, std::string toolsIniPath, std::string scriptLine) {
  if (scriptLine.empty() || toolsIniPath.empty() || !LineTagOf(scriptLine)) return;

  // A missing file edits as an empty one; one we cannot read stays as it is.
  std::string oldText;
  if (platform::ReadWholeFile(toolsIniPath, &oldText) == platform::ReadResult::kFailed) return;

  const std::optional<std::string> newText = EditToolsIniText(oldText, scriptLine, removeMode);
  const std::string scratch(kScratchPath);
  if (!platform::WriteWholeFile(scratch, *newText)) return;
  // The scratch copy stays behind when TOOLS.INI could not be replaced.
  if (ReplaceWholeFile(toolsIniPath, *newText)) std::ignore = platform::RemoveFile(scratch);
}

}  // namespace toolsini
