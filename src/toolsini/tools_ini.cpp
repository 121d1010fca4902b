#include "toolsini/tools_ini.h"

#include <tuple>

#include "platform/platform.h"
#include "toolsini/line_edit.h"

namespace toolsini {
namespace {

// Moves the replacement over TOOLS.INI; Windows refuses while any program
// holds TOOLS.INI open, which a reader does only for a moment.
platform::FileStatus MoveIntoPlace(const std::string& replacement, const std::string& toolsIniPath) {
  for (unsigned attempt = 1;; ++attempt) {
    const platform::FileStatus moved = platform::ReplaceFileWith(replacement, toolsIniPath);
    if (moved || attempt == kMoveTries) return moved;
    platform::SleepMilliseconds(kMovePauseMs);
  }
}

// Moves the replacement over TOOLS.INI unless TOOLS.INI changed since our
// read `oldText` (kNothingToDo, with `oldText` now the new text: work the
// change out anew, as long as the reads allow) or turned into a link
// (kRefused). The replacement is gone afterwards, moved or deleted.
EditResult MoveOverToolsIni(const std::string& replacement, const std::string& toolsIniPath, std::string* oldText,
                            int read, platform::FileStatus* failure) {
  EditResult result = EditResult::kFailed;
  std::string nowText;
  const platform::ReadResult looked = platform::ReadWholeFile(toolsIniPath, &nowText, failure);
  if (looked == platform::ReadResult::kMissing) {
    result = EditResult::kMissing;  // deleted meanwhile: the move would make one
  } else if (looked == platform::ReadResult::kFailed) {
    // Unreadable now: kFailed.
  } else if (nowText != *oldText) {
    // Changed since our read (uVision exited, an editor saved): never
    // overwrite that.
    result = read == kMaxReads ? EditResult::kFailed : EditResult::kNothingToDo;
    *oldText = std::move(nowText);
  } else if (platform::LinkKindOf(toolsIniPath) == platform::LinkKind::kLink) {
    result = EditResult::kRefused;
  } else if (const platform::FileStatus moved = MoveIntoPlace(replacement, toolsIniPath); moved) {
    return EditResult::kUpdated;
  } else {
    *failure = moved;
  }
  std::ignore = platform::RemoveFile(replacement);
  return result;
}

}  // namespace

std::string FreshNameBeside(const std::string& path) {
  std::string fresh = path;
  fresh.append(kReplacementSuffix).append(".").append(platform::RandomName());
  return fresh;
}

platform::FileStatus WriteInPlace(const std::string& path, std::string_view bytes) {
  const std::string fresh = FreshNameBeside(path);
  platform::FileStatus done = platform::WriteWholeFile(fresh, bytes);
  if (done) done = platform::ReplaceFileWith(fresh, path);
  if (!done) std::ignore = platform::RemoveFile(fresh);
  return done;
}

std::optional<std::string> ReadToolsIni(const std::string& toolsIniPath) {
  std::string text;
  if (platform::ReadWholeFile(toolsIniPath, &text) == platform::ReadResult::kFailed) return std::nullopt;
  return text;
}

EditResult ApplyToToolsIni(const std::string& toolsIniPath, const TextEdit& edit, const std::string& scratch,
                           platform::FileStatus* failure) {
  platform::FileStatus unused;
  if (failure == nullptr) failure = &unused;
  std::optional<std::string> oldText = std::string();
  switch (platform::ReadWholeFile(toolsIniPath, &*oldText, failure)) {
    case platform::ReadResult::kRead: break;
    case platform::ReadResult::kMissing: return EditResult::kMissing;
    case platform::ReadResult::kFailed: return EditResult::kFailed;
  }
  for (int read = 1;; ++read) {
    const std::optional<std::string> newText = edit(*oldText);
    if (!newText) return EditResult::kNothingToDo;
    if (const platform::FileStatus written = WriteInPlace(scratch, *newText); !written) {
      *failure = written;
      return EditResult::kScratchFailed;
    }
    // The scratch copy stays behind when TOOLS.INI could not be replaced,
    // for the user to put in place by hand.
    const std::string replacement = FreshNameBeside(toolsIniPath);
    if (const platform::FileStatus written = platform::WriteWholeFile(replacement, *newText); !written) {
      *failure = written;
      std::ignore = platform::RemoveFile(replacement);
      return EditResult::kFailed;
    }
    const EditResult result = MoveOverToolsIni(replacement, toolsIniPath, &*oldText, read, failure);
    if (result == EditResult::kNothingToDo) continue;  // changed since our read: work it out anew
    if (result == EditResult::kUpdated || result == EditResult::kMissing) std::ignore = platform::RemoveFile(scratch);
    return result;
  }
}

EditResult EditToolsIni(bool removeMode, std::string toolsIniPath, std::span<const std::string> scriptLines,
                        std::vector<std::size_t>* unplaced, platform::FileStatus* failure) {
  if (toolsIniPath.empty() || !AnyEntry(scriptLines)) return EditResult::kNothingToDo;
  return ApplyToToolsIni(toolsIniPath, [&](std::string_view oldText) {
    if (unplaced != nullptr) unplaced->clear();
    return EditToolsIniTextLines(oldText, scriptLines, removeMode, unplaced);
  }, std::string(kScratchPath), failure);
}

}  // namespace toolsini
