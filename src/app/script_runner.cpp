#include "app/script_runner.h"

#include <optional>
#include <tuple>

#include "app/sections.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

enum class SectionKind { kPrint, kLink, kRemove };

struct Markers {
  SectionKind kind;
  std::string_view begin;
  std::string_view end;
};

// In the order they are tested: a line holding two begin markers opens the
// first kind listed here.
constexpr Markers kSections[] = {
    {SectionKind::kPrint, "[PRINTF_BEGIN]", "[PRINTF_END]"},
    {SectionKind::kLink, "[LINK_BEGIN]", "[LINK_END]"},
    {SectionKind::kRemove, "[REMOVE_BEGIN]", "[REMOVE_END]"},
};

std::optional<Markers> SectionOpenedBy(std::string_view line) {
  for (const Markers& markers : kSections) {
    if (toolsini::Holds(line, markers.begin)) return markers;
  }
  return std::nullopt;
}

}  // namespace

ScriptLines LoadScript(const std::string& path) {
  std::string bytes;
  if (platform::ReadWholeFile(path, &bytes) != platform::ReadResult::kRead) return {};
  ScriptLines lines;
  for (std::string_view line : toolsini::SplitLines(bytes)) lines.emplace_back(line);
  return lines;
}

void WalkScript(const ScriptLines& lines) {
  std::string toolsIniPath;
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::optional<Markers> section = SectionOpenedBy(lines[i]);
    if (!section) {
      ++i;
      continue;
    }
    // The begin line itself is not searched for the end marker.
    std::size_t endLine = i + 1;
    while (endLine < lines.size() && !toolsini::Holds(lines[endLine], section->end)) ++endLine;
    const bool closed = endLine < lines.size();
    const ScriptBody body(lines.data() + i + 1, endLine - i - 1);

    switch (section->kind) {
      case SectionKind::kPrint:
        RunPrintSection(body, closed);
        break;
      case SectionKind::kLink:
        if (!RunLinkSection(body, toolsIniPath)) return;
        break;
      case SectionKind::kRemove:
        RunRemoveSection(body, toolsIniPath);
        break;
    }
    if (!closed) return;
    i = endLine + 1;
  }
}

int RunScript() {
  WalkScript(LoadScript(std::string(kScriptPath)));
  platform::WriteOutput("\n\n");
  std::ignore = platform::RunCommand("pause");
  return 0;
}

}  // namespace app
