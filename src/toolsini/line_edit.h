// The TOOLS.INI edit as a pure text transform: old bytes and one script line
// in, new bytes out. The file steps around it live in tools_ini.h.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace toolsini {

inline constexpr std::string_view kC51Section = "[C51]";
inline constexpr std::string_view kDriverEntry = "TDRV";
inline constexpr std::string_view kBlockBegin = "#VELMAR_Zantor begin";
inline constexpr std::string_view kBlockEnd = "#VELMAR_Zantor end";

// The line tag of a script line: from its first '#' (which must not be the
// first character), p + r characters long, where p is the index of that '#'
// and r the length of the run of '#' that starts there; cut short at the end
// of the line. No tag (nullopt): the line is no entry.
std::optional<std::string_view> LineTagOf(std::string_view scriptLine);

// Whether any of the lines is an entry (has a line tag).
bool AnyEntry(std::span<const std::string> scriptLines);

// Applies one script line to the text of TOOLS.INI, in add or remove mode.
// From the first line holding "[C51]" on, marker blocks are dropped; then
// either the first line holding the tag is replaced (add) or every such line
// is dropped (remove), or, when the text holds no tag, the script line goes
// in front of the first "TDRV" line (add). Every line comes out ending in
// CR LF. nullopt when the script line is no entry. `placed`, when given,
// tells whether an add wrote the script line (false in remove mode).
std::optional<std::string> EditToolsIniText(std::string_view oldText, std::string_view scriptLine,
                                            bool removeMode, bool* placed = nullptr);

// Applies a section's script lines in order, each to the text the lines
// before it produced; lines that are no entry are skipped. nullopt when no
// line is an entry: the section changes nothing. `unplaced`, when given,
// gets the indexes of the add lines that found no place.
std::optional<std::string> EditToolsIniTextLines(std::string_view oldText,
                                                 std::span<const std::string> scriptLines, bool removeMode,
                                                 std::vector<std::size_t>* unplaced = nullptr);

// Takes out every line at or after the first "[C51]" line that holds the
// tag of one of the script lines; marker blocks stay, and every other line
// keeps its bytes and its line end. nullopt when no line was taken out.
// `removed`, when given, gets the lines taken out, in file order.
std::optional<std::string> TakeOutTaggedLines(std::string_view oldText, std::span<const std::string> scriptLines,
                                              std::vector<std::string>* removed = nullptr);

}  // namespace toolsini
