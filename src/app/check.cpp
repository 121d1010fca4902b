#include "app/check.h"

#include <algorithm>

#include "platform/platform.h"
#include "toolsini/line_edit.h"
#include "toolsini/text_diff.h"
#include "toolsini/text_lines.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

using platform::kCodePageAnsi;

void Say(std::string_view text) { platform::WriteText(text, kCodePageAnsi); }

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text).push_back('"');
  return quoted;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
  });
}

// The lines of TOOLS.INI's [C51] section: after the first line that holds
// "[C51]", up to the next section header.
std::vector<std::string_view> C51Lines(std::string_view toolsIni) {
  std::vector<std::string_view> section;
  bool inSection = false;
  for (const std::string_view line : toolsini::SplitLines(toolsIni)) {
    if (inSection && line.starts_with('[')) break;
    if (inSection) section.push_back(line);
    if (!inSection && toolsini::Holds(line, toolsini::kC51Section)) inSection = true;
  }
  return section;
}

// The text before '=' when it stands before the tag: "TDRV9" of
// "TDRV9=BIN\X.DLL #X".
std::string_view EntryKey(std::string_view line) {
  const std::size_t equals = line.find('=');
  return equals == std::string_view::npos || equals > line.find('#') ? std::string_view() : line.substr(0, equals);
}

}  // namespace

void Warn(RunState& state, std::size_t lineNumber, std::string_view text) {
  std::string warning = "warning: ";
  if (lineNumber != 0) warning += "line " + std::to_string(lineNumber) + ": ";
  warning.append(text).push_back('\n');
  Say(warning);
  ++state.warnings;
}

std::optional<std::string> LintMarkerLine(std::string_view line, std::string_view marker) {
  std::string_view rest = line;
  if (rest.starts_with("\xef\xbb\xbf")) rest.remove_prefix(3);
  const std::size_t first = rest.find_first_not_of(" \t");
  const std::size_t last = rest.find_last_not_of(" \t");
  if (first != std::string_view::npos && rest.substr(first, last - first + 1) == marker) return std::nullopt;
  return "this line acts as " + Quoted(marker) + " although it holds other text; a comment must not spell a marker out";
}

std::vector<std::string> LintEntryLine(std::string_view line, bool removeMode, std::string_view toolsIni,
                                       std::span<const ScriptTag> scriptTags) {
  std::vector<std::string> findings;
  const std::optional<std::string_view> tag = toolsini::LineTagOf(line);
  if (!tag) {
    if (!IsBlank(line)) {
      findings.push_back(line.starts_with('#') ? "ignored: the line starts with \"#\", so it is no entry"
                                                : "ignored: no \"#\" starts a tag, so the line is no entry");
    }
    return findings;
  }
  const std::string_view fromHash = line.substr(line.find('#'));
  if (tag->size() < fromHash.size()) {
    findings.push_back("the tag is cut to " + Quoted(*tag) + ", not " + Quoted(fromHash) +
                       ": a tag holds at most as many characters as stand in front of its \"#\"" +
                       " plus its run of \"#\"");
  }
  for (const ScriptTag& other : scriptTags) {
    if (other.tag != *tag && other.tag.starts_with(*tag)) {
      findings.push_back("the tag " + Quoted(*tag) + " is a prefix of the tag " + Quoted(other.tag) + " on line " +
                         std::to_string(other.lineNumber) + ": it also finds that line's entry");
    }
  }

  const std::string_view key = EntryKey(line);
  bool replaced = false;
  for (const std::string_view c51Line : C51Lines(toolsIni)) {
    if (toolsini::Holds(c51Line, *tag)) {
      const bool sameEntry = EntryKey(c51Line) == key;
      if (removeMode ? !sameEntry : replaced || !sameEntry) {
        findings.push_back("the tag " + Quoted(*tag) + " also matches the [C51] line " + Quoted(c51Line) +
                           (removeMode ? ", which this line would remove too" : ", which this line would not replace"));
      }
      replaced = true;
    } else if (!removeMode && !key.empty() && c51Line.starts_with(key) && c51Line.substr(key.size()).starts_with('=')) {
      findings.push_back("the key " + Quoted(key) + " is already used by the [C51] line " + Quoted(c51Line));
    }
  }
  return findings;
}

void ShowDriverCopy(const std::string& keilRoot, bool copyIsSafe, RunState& state) {
  const std::string bin = keilRoot + "\\C51\\BIN";
  if (!copyIsSafe) {
    Warn(state, 0, "the Keil folder " + Quoted(keilRoot) + " cannot be put on a command line safely: no file would be copied");
    return;
  }
  std::vector<std::string> driverFiles;
  std::vector<std::string> binFiles;
  if (!platform::ListFiles(".\\DLL", &driverFiles) || driverFiles.empty()) {
    Warn(state, 0, "the folder DLL holds no file: nothing would be copied");
    return;
  }
  if (!platform::ListFiles(bin, &binFiles)) {
    Warn(state, 0, "there is no folder " + Quoted(bin) + ": the copy would fail");
    return;
  }
  std::string listing = "would copy into " + bin + ":\n";
  for (const std::string& file : driverFiles) {
    const bool replaces = std::any_of(binFiles.begin(), binFiles.end(),
                                      [&](const std::string& there) { return SameName(there, file); });
    listing += "    " + file + (replaces ? "  (replaces the file there)\n" : "  (new)\n");
  }
  Say(listing);
}

void ShowSectionEdit(ScriptBody body, bool removeMode, RunState& state) {
  // The begin line stands right in front of the body.
  const std::size_t sectionLine = static_cast<std::size_t>(body.data() - state.script.data());
  if (state.toolsIniPath.empty()) {
    if (removeMode) Warn(state, sectionLine, "a remove section before any link section does nothing");
    return;
  }
  if (!state.plannedToolsIni) {
    state.plannedToolsIni = toolsini::ReadToolsIni(state.toolsIniPath);
    if (!state.plannedToolsIni) {
      Warn(state, sectionLine, "cannot read " + state.toolsIniPath + ": it would not be updated");
      return;
    }
  }
  const std::string& before = *state.plannedToolsIni;
  for (const std::string& line : body) {
    for (const std::string& finding : LintEntryLine(line, removeMode, before, state.entryTags)) {
      Warn(state, state.LineNumber(line), finding);
    }
  }

  std::optional<std::string> after = toolsini::EditToolsIniTextLines(before, body, removeMode);
  Say(std::string(removeMode ? "remove" : "link") + " section at line " + std::to_string(sectionLine) + ", " +
      state.toolsIniPath + ":\n");
  const std::string diff = after ? toolsini::UnifiedDiff(before, *after) : std::string();
  if (!diff.empty()) {
    Say(diff);
  } else if (after && *after != before) {
    Say("no change but line ends: every line would end in CR LF\n");
  } else {
    Say("no change\n");
  }
  if (after) state.plannedToolsIni = std::move(after);
}

}  // namespace app
