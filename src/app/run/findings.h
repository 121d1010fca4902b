// The install script's own findings: what /check warns of in a script
// before it looks at any Keil, what /pack shows, and what a real run notes
// in its log. Says findings; knows nothing of registration or packing.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/run_state.h"
#include "app/words/say.h"
#include "app/run/script.h"

namespace app {

// /check where no Keil is to be served, and /pack: every finding about the
// lines of the sections from the state's current one on that needs no
// TOOLS.INI, and about the kit's DLL folder (empty, missing, holding a
// folder) when a link section is among them.
void ShowFindingsWithoutKeil(RunState& state);

// The script's own findings, before any section runs: markers among other
// text, begin markers inside another section, a script without sections.
// Also notes every entry's tag for LintEntryLine.
void LintScript(const ScriptLines& lines, const std::vector<Section>& sections, RunState& state);

// A real run's log gets the script's findings (what LintScript and
// ShowFindingsWithoutKeil would say) as English notes; the screen nothing.
void NoteFindings(const ScriptLines& lines, const std::vector<Section>& sections, RunState& state);

// Writes "warning: line N: <finding>" (no line part when `lineNumber` is 0)
// in the run's language and counts it; notes it in the log only while the
// state says findingsToLog.
void Warn(RunState& state, std::size_t lineNumber, const Phrase& finding);

// The text in double quotes.
std::string Quoted(std::string_view text);

// Warnings for a begin or end line that holds its marker among other text
// (a comment that spells a marker out). Blanks and a leading byte-order mark
// around the marker are fine.
std::optional<Phrase> LintMarkerLine(std::string_view line, std::string_view marker);

// Warnings for one line of a link (add) or remove section: no entry, a tag
// cut short, a tag that also finds other lines (in TOOLS.INI after [C51],
// as far as the edit reaches, or another script line's tag that it is a
// prefix of), and, for an add, an entry key that another driver line in the
// [C51] section already uses.
std::vector<Phrase> LintEntryLine(std::string_view line, bool removeMode, std::string_view toolsIni,
                                  std::span<const ScriptTag> scriptTags);

// A folder in DLL\ is no driver file: warns of each, as every reader of the
// kit passes it over.
void WarnFoldersInKit(RunState& state);

// What /check says of a kit without driver files to copy: its DLL\ is a
// link (never read), or holds no file.
Phrase NoDriverFileFinding(const kit::Kit& kit);

}  // namespace app
