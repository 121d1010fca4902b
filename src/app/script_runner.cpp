#include "app/script_runner.h"

#include <tuple>

#include "app/check.h"
#include "app/messages.h"
#include "app/run_log.h"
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

const char* KindName(SectionKind kind) {
  switch (kind) {
    case SectionKind::kPrint: return "print";
    case SectionKind::kLink: return "link";
    case SectionKind::kRemove: return "remove";
  }
  return "";
}

// /check: the script's own findings, before any section runs.
void LintScript(const ScriptLines& lines, const std::vector<Section>& sections, RunState& state) {
  for (const Section& section : sections) {
    if (section.kind == SectionKind::kPrint) continue;
    for (const std::string& line : BodyOf(lines, section)) {
      if (HoldsAnyMarker(line)) continue;  // a marker in a body is said as such
      if (const std::optional<std::string_view> tag = toolsini::LineTagOf(line)) {
        state.entryTags.push_back({state.LineNumber(line), std::string(*tag)});
      }
    }
  }
  if (sections.empty()) Warn(state, 0, "the script has no section: a run does nothing");
  for (const Section& section : sections) {
    for (std::size_t i = section.beginLine + 1; i < section.endLine; ++i) {
      const Markers* opened = SectionOpenedBy(lines[i]);
      if (opened == nullptr) continue;
      std::string finding = Quoted(opened->begin);
      finding.append(" stands inside the ").append(KindName(section.kind)).append(" section begun at line ");
      finding.append(std::to_string(section.beginLine + 1)).append(", which has no end line before it: it is ");
      finding.append(section.kind == SectionKind::kPrint ? "printed as text" : "read as an entry");
      Warn(state, i + 1, finding);
    }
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
  if (state.failed || state.noKeil) return 1;
  return state.lockBusy ? kExitBusy : 0;
}

int RunScriptLogged(const RunOptions& options) {
  if (options.mode == Mode::kUsage) {
    platform::WriteText(kUsageText, platform::kCodePageAnsi);
    return 0;
  }
  ScriptLines lines;
  const ScriptLoad load = LoadScript(std::string(kScriptPath), &lines);
  RunState state(options, lines);
  switch (load) {
    case ScriptLoad::kLoaded:
      WalkScript(lines, state);
      break;
    case ScriptLoad::kMissing:
      platform::WriteText(messages::kNoScript, platform::kCodePageGbk);
      state.failed = true;
      break;
    case ScriptLoad::kUtf16:
      platform::WriteText(messages::kScriptUtf16, platform::kCodePageGbk);
      state.failed = true;
      break;
  }
  platform::WriteText("\n\n", platform::kCodePageGbk);
  if (options.mode == Mode::kInstall) std::ignore = platform::RunCommand("pause");
  return ExitCode(state);
}

}  // namespace

ScriptLoad LoadScript(const std::string& path, ScriptLines* lines) {
  lines->clear();
  std::string bytes;
  if (platform::ReadWholeFile(path, &bytes) != platform::ReadResult::kRead) return ScriptLoad::kMissing;
  if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff")) return ScriptLoad::kUtf16;
  for (std::string_view line : toolsini::SplitLines(bytes)) lines->emplace_back(line);
  return ScriptLoad::kLoaded;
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
    i = endLine + 1;
  }
  return sections;
}

void WalkScript(const ScriptLines& lines, RunState& state) {
  const std::vector<Section> sections = FrameSections(lines);
  if (state.mode == Mode::kCheck) LintScript(lines, sections, state);
  bool linked = false;
  for (const Section& section : sections) {
    const ScriptBody body = BodyOf(lines, section);
    switch (section.kind) {
      case SectionKind::kPrint:
        // After an uninstall's first link section, print sections tell
        // what to do after an install.
        if (!state.options.uninstall || !linked) RunPrintSection(body, section.Closed(lines.size()));
        break;
      case SectionKind::kLink:
        linked = true;
        if (!RunLinkSection(body, state)) return;
        break;
      case SectionKind::kRemove:
        if (!RunRemoveSection(body, state)) return;
        break;
    }
  }
}

int RunScript(const RunOptions& options) {
  std::optional<RunLog> log;
  if (options.logPath) log.emplace(*options.logPath, options.arguments);
  const int exitCode = RunScriptLogged(options);
  if (log) log->Finish(exitCode);
  return exitCode;
}

}  // namespace app
