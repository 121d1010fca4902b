// Applying one install-script line to Keil's TOOLS.INI on disk.
#pragma once

#include <string>
#include <string_view>

namespace toolsini {

// Scratch copy of every edit's result, in the working directory.
inline constexpr std::string_view kScratchPath = "./_temp_file.ini";
// Suffix of the temporary file, beside TOOLS.INI, that replaces it.
inline constexpr std::string_view kReplacementSuffix = ".linksetup-new";

// Adds (removeMode false) or removes one script line in the TOOLS.INI at
// `toolsIniPath`. Reports nothing. TOOLS.INI holds its old text or its new
// text, whole, at every moment; a TOOLS.INI that exists but cannot be read
// is left alone. An empty path, or a line that is no entry, touches nothing.
void EditToolsIni(bool removeMode, std::string toolsIniPath, std::string scriptLine);

}  // namespace toolsini
