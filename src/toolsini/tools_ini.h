// Applying an install-script section to Keil's TOOLS.INI on disk.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace toolsini {

// Scratch copy of every edit's result, in the working directory unless the
// caller names another place.
inline constexpr std::string_view kScratchPath = "./_temp_file.ini";
// Suffix of the temporary file, beside TOOLS.INI, that replaces it (a
// random part follows, so that it is always created new).
inline constexpr std::string_view kReplacementSuffix = ".linksetup-new";
// How often a section's change is worked out when another program keeps
// changing TOOLS.INI between our read and our replacement.
inline constexpr int kMaxReads = 4;
// How long the move over TOOLS.INI is tried while another program holds
// the file open, and how long it waits between tries.
inline constexpr unsigned kMoveTries = 20;
inline constexpr unsigned kMovePauseMs = 50;

enum class EditResult {
  kNothingToDo,  // no path, or nothing to change: no file was touched
  kUpdated,      // TOOLS.INI holds the section's result
  kFailed,       // TOOLS.INI is as it was; see ApplyToToolsIni for what is left
  kRefused,      // TOOLS.INI is a link (it points elsewhere): nothing was written through it
  kMissing,      // there is no TOOLS.INI at the path: none is made, and no scratch file
  kScratchFailed,  // the scratch copy could not be written: TOOLS.INI is as it was
};

// A name beside `path` for a file of the run's own that is to replace it:
// the path, kReplacementSuffix and a random part.
std::string FreshNameBeside(const std::string& path);

// Replaces the file at `path` whole: the bytes go into a file created new
// under FreshNameBeside, which is then moved over `path` in one step. A link
// that stands at `path` is replaced, its target never written; a folder
// there fails it. Why not when it failed; nothing of ours is left then.
platform::FileStatus WriteInPlace(const std::string& path, std::string_view bytes);

// TOOLS.INI as an edit sees it: a missing file is empty text. nullopt when
// it exists but cannot be read.
std::optional<std::string> ReadToolsIni(const std::string& toolsIniPath);

// A section's change to the text of TOOLS.INI; nullopt: nothing to write.
using TextEdit = std::function<std::optional<std::string>(std::string_view oldText)>;

// One edit of TOOLS.INI: one read, the change in memory, one replacement
// (written beside it, then moved over it). Right before the move TOOLS.INI
// is read again; when another program changed it since our read, the
// change is worked out anew on its new text, kMaxReads reads in all. A
// TOOLS.INI that has become a link is not replaced (kRefused). A move
// refused while another program holds the file open is tried again for
// about a second. TOOLS.INI holds its old text or the whole result at every
// moment. When the replacement fails, the scratch file keeps the result; a
// TOOLS.INI that exists but cannot be read is left alone, with no scratch
// file. Every file is created new and moved into place, so that nothing is
// written through a link that stands at its name. A TOOLS.INI that is not
// there (or is gone before the move) is never made: kMissing.
// The scratch copy goes to `scratchPath`.
// `failure`, when given, gets the cause of a failed file step (kFailed,
// kScratchFailed); it stays as it was when none failed or none is known.
EditResult ApplyToToolsIni(const std::string& toolsIniPath, const TextEdit& edit,
                           const std::string& scratchPath = std::string(kScratchPath),
                           platform::FileStatus* failure = nullptr);

// Adds (removeMode false) or removes a section's script lines in the
// TOOLS.INI at `toolsIniPath`, as one ApplyToToolsIni. `unplaced`, when
// given, gets the indexes of the add lines that found no place in the last
// text the lines were applied to.
EditResult EditToolsIni(bool removeMode, std::string toolsIniPath, std::span<const std::string> scriptLines,
                        std::vector<std::size_t>* unplaced = nullptr, platform::FileStatus* failure = nullptr);

}  // namespace toolsini
