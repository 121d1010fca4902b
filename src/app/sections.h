// The handlers of the install script's three section kinds.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

// The lines between a section's begin line and its end line (or the end of
// the script), without line ends.
using ScriptBody = std::span<const std::string>;

// Writes each body line and a LF under console code page 65001, then "\n\n"
// when the section was closed by its end line; the code page comes back.
void RunPrintSection(ScriptBody body, bool closed);

// Scans for Keil installations, reports them, copies the driver files into
// C51\BIN of the last one and adds each body line to its TOOLS.INI, whose
// path it leaves in `toolsIniPath`. False when no Keil installation was
// found: the run is to end at once.
bool RunLinkSection(ScriptBody body, std::string& toolsIniPath);

// Removes each body line from the TOOLS.INI that the latest link section
// chose; before any link section the path is empty and nothing changes.
void RunRemoveSection(ScriptBody body, const std::string& toolsIniPath);

// The command line that copies every file of .\DLL into <keilRoot>\C51\BIN,
// the destination one quoted argument. nullopt when `keilRoot` holds a
// character that could end that argument or be expanded inside it (a double
// quote, a percent sign, a control character): it is never put on a
// command line.
std::optional<std::string> BuildCopyCommand(std::string_view keilRoot);

}  // namespace app
