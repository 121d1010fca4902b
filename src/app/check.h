// The dry run (/check): what an install would do, shown instead of done.
// The walk and the TOOLS.INI transform are the run's own; these stand in
// only where an install would copy or write.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/sections.h"

namespace app {

// Lists the driver files that the copy would bring into <keilRoot>\C51\BIN
// and which of them would replace a file there; warns when the copy could
// not happen (`copyIsSafe` false: the root cannot go on a command line).
void ShowDriverCopy(const std::string& keilRoot, bool copyIsSafe, RunState& state);

// Lints the section's lines and shows the unified diff of what the section
// would change in TOOLS.INI, as earlier sections would have left it.
void ShowSectionEdit(ScriptBody body, bool removeMode, RunState& state);

// The script line number (from 1) of the section's begin line.
std::size_t SectionLineOf(ScriptBody body, const RunState& state);

// The section's TOOLS.INI as the earlier sections of the dry run would have
// left it; nullptr, with a warning, when it cannot be read.
const std::string* PlannedToolsIni(ScriptBody body, RunState& state);

// Shows the section's change to the planned TOOLS.INI as a unified diff
// ("no change" for nullopt) and makes `after` the planned text.
void ShowPlannedChange(ScriptBody body, std::string_view kind, std::optional<std::string> after, RunState& state);

// Writes "warning: line N: <text>" (no line part when `lineNumber` is 0)
// and counts it.
void Warn(RunState& state, std::size_t lineNumber, std::string_view text);

// The text in double quotes.
std::string Quoted(std::string_view text);

// Warnings for a begin or end line that holds its marker among other text
// (a comment that spells a marker out). Blanks and a leading byte-order mark
// around the marker are fine.
std::optional<std::string> LintMarkerLine(std::string_view line, std::string_view marker);

// Warnings for one line of a link (add) or remove section: no entry, a tag
// cut short, a tag that also finds other lines (in TOOLS.INI after [C51],
// as far as the edit reaches, or another script line's tag that it is a
// prefix of), and, for an add, an entry key that another driver line in the
// [C51] section already uses.
std::vector<std::string> LintEntryLine(std::string_view line, bool removeMode, std::string_view toolsIni,
                                       std::span<const ScriptTag> scriptTags);

}  // namespace app
