#include "toolsini/text_diff.h"

#include <dtl.hpp>

#include <sstream>
#include <vector>

#include "toolsini/text_lines.h"

namespace toolsini {
namespace {

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (const std::string_view line : SplitLines(text)) lines.emplace_back(line);
  return lines;
}

}  // namespace

std::string UnifiedDiff(std::string_view oldText, std::string_view newText) {
  const std::vector<std::string> before = LinesOf(oldText);
  const std::vector<std::string> after = LinesOf(newText);
  if (before == after) return {};
  dtl::Diff<std::string> diff(before, after);
  // The mode for huge inputs keeps memory bounded on a large TOOLS.INI, but
  // reserves room for two million path points each time: only where needed.
  constexpr std::size_t kHugeLines = 20000;
  if (before.size() + after.size() > kHugeLines) diff.onHuge();
  diff.compose();
  diff.composeUnifiedHunks();
  std::ostringstream out;
  diff.printUnifiedFormat(out);
  return out.str();
}

}  // namespace toolsini
