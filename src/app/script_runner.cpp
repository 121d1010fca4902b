#include "app/script_runner.h"

#include <tuple>

#include "app/check.h"
#include "app/messages.h"
#include "platform/platform.h"
#include "toolsini/line_edit.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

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

const Markers* SectionOpenedBy(std::string_view line) {
  for (const Markers& markers : kSections) {
    if (toolsini::Holds(line, markers.begin)) return &markers;
  }
  return nullptr;
}

ScriptBody BodyOf(const ScriptLines& lines, const Section& section) {
  return ScriptBody(lines.data() + section.beginLine + 1, section.endLine - section.beginLine - 1);
}

// /check: the script's own findings, before any section runs.
void LintScript(const ScriptLines& lines, const std::vector<Section>& sections, RunState& state) {
  for (const Section& section : sections) {
    if (section.kind == SectionKind::kPrint) continue;
    for (const std::string& line : BodyOf(lines, section)) {
      if (const std::optional<std::string_view> tag = toolsini::LineTagOf(line)) {
        state.entryTags.push_back({state.LineNumber(line), std::string(*tag)});
      }
    }
  }
  for (const Section& section : sections) {
    if (const auto finding = LintMarkerLine(lines[section.beginLine], section.beginMarker)) {
      Warn(state, section.beginLine + 1, *finding);
    }
    if (!section.Closed(lines.size())) continue;
    if (const auto finding = LintMarkerLine(lines[section.endLine], section.endMarker)) {
      Warn(state, section.endLine + 1, *finding);
    }
  }
}

int ExitCode(const RunState& state) {
  if (state.mode == Mode::kCheck) {
    if (state.noKeil) return 2;
    return state.failed || state.warnings > 0 ? 1 : 0;
  }
  return state.failed || state.noKeil ? 1 : 0;
}

}  // namespace

std::optional<ScriptLines> LoadScript(const std::string& path) {
  std::string bytes;
  if (platform::ReadWholeFile(path, &bytes) != platform::ReadResult::kRead) return std::nullopt;
  ScriptLines lines;
  for (std::string_view line : toolsini::SplitLines(bytes)) lines.emplace_back(line);
  return lines;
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
    i = endLine + 1;
  }
  return sections;
}

void WalkScript(const ScriptLines& lines, RunState& state) {
  const std::vector<Section> sections = FrameSections(lines);
  if (state.mode == Mode::kCheck) LintScript(lines, sections, state);
  for (const Section& section : sections) {
    const ScriptBody body = BodyOf(lines, section);
    switch (section.kind) {
      case SectionKind::kPrint:
        RunPrintSection(body, section.Closed(lines.size()));
        break;
      case SectionKind::kLink:
        if (!RunLinkSection(body, state)) return;
        break;
      case SectionKind::kRemove:
        RunRemoveSection(body, state);
        break;
    }
  }
}

int RunScript(Mode mode) {
  if (mode == Mode::kUsage) {
    platform::WriteText(kUsageText, platform::kCodePageAnsi);
    return 0;
  }
  const std::optional<ScriptLines> lines = LoadScript(std::string(kScriptPath));
  const ScriptLines noLines;
  RunState state(mode, lines ? *lines : noLines);
  if (lines) {
    WalkScript(*lines, state);
  } else {
    platform::WriteText(messages::kNoScript, platform::kCodePageGbk);
    state.failed = true;
  }
  platform::WriteText("\n\n", platform::kCodePageGbk);
  if (mode == Mode::kInstall) std::ignore = platform::RunCommand("pause");
  return ExitCode(state);
}

}  // namespace app
