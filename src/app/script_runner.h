// The program's whole flow: load the install script, walk its sections, end
// every run the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr std::string_view kScriptPath = "./CFG/Link_Info.ini";

// The script's lines in file order, without line ends.
using ScriptLines = std::vector<std::string>;

// Reads the script as bytes; a script that is missing or cannot be read
// gives no lines.
ScriptLines LoadScript(const std::string& path);

// Frames each section by its begin line and its own end line and hands the
// body to its handler. Stops early when a link section finds no Keil
// installation, and after an unclosed section.
void WalkScript(const ScriptLines& lines);

// Loads ./CFG/Link_Info.ini, walks it, writes "\n\n" and runs "pause".
// Always 0.
int RunScript();

}  // namespace app
