// Line differences between two texts of TOOLS.INI, for showing what an edit
// would change.
#pragma once

#include <string>
#include <string_view>

namespace toolsini {

// The unified diff of the two texts' lines (3 lines of context), headed
// "--- TOOLS.INI before" and "+++ TOOLS.INI after", each line ending in LF.
// Empty when the lines are the same (line ends are not compared).
std::string UnifiedDiff(std::string_view oldText, std::string_view newText);

}  // namespace toolsini
