#include "toolsini/line_edit.h"

#include <vector>

#include "toolsini/text_lines.h"

namespace toolsini {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Index of the last line holding the end marker, or -1. A begin marker at or
// after it opens no block: with nothing to close it, the block would swallow
// the rest of the user's file.
long LastEndMarker(const std::vector<std::string_view>& lines) {
  for (long i = static_cast<long>(lines.size()) - 1; i >= 0; --i) {
    if (Holds(lines[static_cast<std::size_t>(i)], kBlockEnd)) return i;
  }
  return -1;
}

bool AnyLineHolds(const std::vector<std::string_view>& lines, std::string_view part) {
  for (std::string_view line : lines) {
    if (Holds(line, part)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string_view> LineTagOf(std::string_view scriptLine) {
  const std::size_t p = scriptLine.find('#');
  if (p == std::string_view::npos || p == 0) return std::nullopt;
  const std::size_t runEnd = scriptLine.find_first_not_of('#', p);
  const std::size_t r = (runEnd == std::string_view::npos ? scriptLine.size() : runEnd) - p;
  // The tag's length is the index just past the run, not the run's length.
  return scriptLine.substr(p, p + r);
}

std::optional<std::string> EditToolsIniText(std::string_view oldText, std::string_view scriptLine,
                                            bool removeMode) {
  const std::optional<std::string_view> tag = LineTagOf(scriptLine);
  if (!tag) return std::nullopt;

  const std::vector<std::string_view> lines = SplitLines(oldText);
  // The tag holds no line end, so the text holds it exactly when a line does.
  const bool tagInFile = AnyLineHolds(lines, *tag);
  const long lastEnd = LastEndMarker(lines);

  std::string out;
  out.reserve(oldText.size() + lines.size() + scriptLine.size() + 2 * kLineEnd.size());
  const auto write = [&out](std::string_view line) {
    out.append(line);
    out.append(kLineEnd);
  };

  bool inSection = false;
  bool inBlock = false;
  bool done = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // The order matters: the block test runs before "[C51]" sets the
    // section flag, so a marker on the "[C51]" line itself opens no block.
    if (inSection && Holds(line, kBlockBegin) && static_cast<long>(i) <= lastEnd) inBlock = true;
    if (inSection && inBlock && Holds(line, kBlockEnd)) {
      inBlock = false;
      continue;
    }
    if (inBlock) continue;
    if (Holds(line, kC51Section)) inSection = true;

    if (inSection && !done) {
      if (tagInFile && Holds(line, *tag)) {
        if (removeMode) continue;
        write(scriptLine);
        done = true;
        continue;
      }
      if (!tagInFile && !removeMode && Holds(line, kDriverEntry)) {
        write(scriptLine);
        done = true;
      }
    }
    write(line);
  }
  return out;
}

}  // namespace toolsini
