// Line differences between two texts of TOOLS.INI, for showing what an edit
// would change.
#pragma once

#include <string>
#include <string_view>

namespace toolsini {

// The hunks of the unified diff of the two texts' lines (3 lines of
// context), each line ending in LF; the "---" and "+++" lines that name the
// two texts are the caller's. Empty when the lines are the same (line ends
// are not compared).
std::string UnifiedDiff(std::string_view oldText, std::string_view newText);

}  // namespace toolsini
