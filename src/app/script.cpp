#include "app/script.h"

#include "app/kit.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

// In the order they are tested: a line holding two begin markers opens the
// first kind listed here.
constexpr Markers kSections[] = {
    {SectionKind::kPrint, "[PRINTF_BEGIN]", "[PRINTF_END]"},
    {SectionKind::kLink, "[LINK_BEGIN]", "[LINK_END]"},
    {SectionKind::kRemove, "[REMOVE_BEGIN]", "[REMOVE_END]"},
};

}  // namespace

ScriptLoad LoadScript(const std::string& path, ScriptLines* lines) {
  std::string bytes;
  const platform::ReadResult read = platform::ReadWholeFile(path, &bytes);
  return SplitScript(read, bytes, lines);
}

ScriptLoad LoadKitScript(ScriptLines* lines) {
  std::string bytes;
  const platform::ReadResult read = ReadKitScript(&bytes);
  return SplitScript(read, bytes, lines);
}

ScriptLoad SplitScript(platform::ReadResult read, std::string_view bytes, ScriptLines* lines) {
  // Cleared before either early return, so a missing or UTF-16 script leaves no lines from an
  // earlier load.
  lines->clear();
  if (read != platform::ReadResult::kRead) return ScriptLoad::kMissing;
  if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff")) return ScriptLoad::kUtf16;
  for (std::string_view line : toolsini::SplitLines(bytes)) lines->emplace_back(line);
  return ScriptLoad::kLoaded;
}

const Markers* SectionOpenedBy(std::string_view line) {
  // The result points into the static table, so callers may keep it.
  for (const Markers& markers : kSections) {
    if (toolsini::Holds(line, markers.begin)) return &markers;
  }
  return nullptr;
}

bool HoldsAnyMarker(std::string_view line) {
  for (const Markers& markers : kSections) {
    if (toolsini::Holds(line, markers.begin) || toolsini::Holds(line, markers.end)) return true;
  }
  return false;
}

std::vector<Section> FrameSections(const ScriptLines& lines) {
  std::vector<Section> sections;
  std::size_t i = 0;
  while (i < lines.size()) {
    const Markers* markers = SectionOpenedBy(lines[i]);
    if (markers == nullptr) {
      ++i;
      continue;
    }
    // The begin line itself is not searched for the end marker.
    std::size_t endLine = i + 1;
    while (endLine < lines.size() && !toolsini::Holds(lines[endLine], markers->end)) ++endLine;
    sections.push_back({markers->kind, i, endLine, markers->begin, markers->end});
    // Goes on after the end line: begin at 2 and end at 5 resume the search at 6. Begin markers
    // inside an open section therefore open nothing. An unclosed section has endLine equal to the
    // line count, which ends the loop.
    i = endLine + 1;
  }
  return sections;
}

ScriptBody BodyOf(const ScriptLines& lines, const Section& section) {
  // Begin 2 and end 5 give two lines, 3 and 4. Markers on adjacent lines give an empty body, as
  // does a begin marker on the script's last line.
  return ScriptBody(lines.data() + section.beginLine + 1, section.endLine - section.beginLine - 1);
}

const char* KindName(SectionKind kind) {
  switch (kind) {
    case SectionKind::kPrint: return "print";
    case SectionKind::kLink: return "link";
    case SectionKind::kRemove: return "remove";
  }
  return "";
}

}  // namespace app
