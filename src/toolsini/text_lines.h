// Splitting 8-bit text into lines, the same way for the install script and
// for TOOLS.INI.
#pragma once

#include <string_view>
#include <vector>

namespace toolsini {

// Lines end at LF; a CR directly before that LF belongs to the line end. A
// last line without a line end still counts; a line end at the very end adds
// no empty line. Every other byte, CR and Ctrl-Z included, is text. The
// views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

// Whether `line` holds `part` anywhere, byte for byte.
inline bool Holds(std::string_view line, std::string_view part) {
  return line.find(part) != std::string_view::npos;
}

// Whether the two texts are equal when ASCII letters are compared without
// regard to case, as Windows compares file and program names.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Whether `a` comes before `b` when ASCII letters are compared without regard
// to case, as Windows lists the names of a folder.
bool LessIgnoringCase(std::string_view a, std::string_view b);

}  // namespace toolsini
