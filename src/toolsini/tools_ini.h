// Applying an install-script section to Keil's TOOLS.INI on disk.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace toolsini {

// Scratch copy of every edit's result, in the working directory.
inline constexpr std::string_view kScratchPath = "./_temp_file.ini";
// Suffix of the temporary file, beside TOOLS.INI, that replaces it.
inline constexpr std::string_view kReplacementSuffix = ".linksetup-new";

enum class EditResult {
  kNothingToDo,  // no path, or no line is an entry: no file was touched
  kUpdated,      // TOOLS.INI holds the section's result
  kFailed,       // TOOLS.INI is as it was; see EditToolsIni for what is left
};

// TOOLS.INI as an edit sees it: a missing file is empty text. nullopt when
// it exists but cannot be read.
std::optional<std::string> ReadToolsIni(const std::string& toolsIniPath);

// Adds (removeMode false) or removes a section's script lines in the
// TOOLS.INI at `toolsIniPath`, as one edit: one read, the lines applied in
// order in memory, one replacement. TOOLS.INI holds its old text or the
// section's whole result at every moment. When the replacement fails, the
// scratch file keeps the section's result; a TOOLS.INI that exists but
// cannot be read is left alone, with no scratch file.
EditResult EditToolsIni(bool removeMode, std::string toolsIniPath, std::span<const std::string> scriptLines);

}  // namespace toolsini
