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

enum class ScriptLoad { kLoaded, kMissing, kUtf16 };

// Reads the script as bytes into `lines`. kMissing when it is missing or
// cannot be read; kUtf16 when it starts with a UTF-16 byte order mark (a
// script saved as "Unicode"), which no 8-bit marker search can read.
ScriptLoad LoadScript(const std::string& path, ScriptLines* lines);

// A run's exit code when another LinkSetup kept TOOLS.INI busy and nothing
// else failed: deployment tools read it as "try again later".
inline constexpr int kExitBusy = 1618;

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

// Whether the line holds any begin or end marker.
bool HoldsAnyMarker(std::string_view line);

// The sections in script order. A line opens a section when it holds a begin
// marker (print before link before remove); lines outside sections are
// passed over.
std::vector<Section> FrameSections(const ScriptLines& lines);

// Hands each section's body to its handler. Stops early when a link section
// finds no Keil installation.
void WalkScript(const ScriptLines& lines, RunState& state);

// Runs the install script as the options say and returns the exit code:
// install and /S: 0 when every step the script asked for was done, 1 when
// one did not, kExitBusy when another run kept TOOLS.INI busy and nothing
// else failed; /check: 0 without warnings, 1 with warnings, 2 when no Keil
// was found.
int RunScript(const RunOptions& options);

}  // namespace app
