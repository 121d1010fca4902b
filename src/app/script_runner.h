// The program's whole flow: load the install script, walk its sections, end
// every run the same way.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_options.h"
#include "app/sections.h"

namespace app {

inline constexpr std::string_view kScriptPath = "./CFG/Link_Info.ini";

// Reads the script as bytes. nullopt when it is missing or cannot be read.
std::optional<ScriptLines> LoadScript(const std::string& path);

enum class SectionKind { kPrint, kLink, kRemove };

// One section of the script, framed by its begin line and the first later
// line that holds its own end marker (endLine == the line count when none
// does: the section is unclosed and the last one).
struct Section {
  SectionKind kind;
  std::size_t beginLine;  // indexes into the script's lines
  std::size_t endLine;
  std::string_view beginMarker;
  std::string_view endMarker;
  bool Closed(std::size_t lineCount) const { return endLine < lineCount; }
};

// The sections in script order. A line opens a section when it holds a begin
// marker (print before link before remove); lines outside sections are
// passed over.
std::vector<Section> FrameSections(const ScriptLines& lines);

// Hands each section's body to its handler. Stops early when a link section
// finds no Keil installation.
void WalkScript(const ScriptLines& lines, RunState& state);

// Runs the install script in the given mode and returns the exit code:
// install and /S: 0 when every step the script asked for was done, else 1;
// /check: 0 without warnings, 1 with warnings, 2 when no Keil was found.
int RunScript(Mode mode);

}  // namespace app
