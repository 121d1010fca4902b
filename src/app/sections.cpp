#include "app/sections.h"

#include <string>
#include <tuple>

#include "app/check.h"
#include "app/messages.h"
#include "discovery/install_list.h"
#include "discovery/uninstall_scan.h"
#include "toolsini/text_lines.h"
#include "platform/platform.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

using platform::kCodePageAnsi;
using platform::kCodePageGbk;

// A message, then a field of the system's ANSI code page, then a LF.
void WriteField(std::string_view message, std::string_view field) {
  platform::WriteText(message, kCodePageGbk);
  std::string line(field);
  line.push_back('\n');
  platform::WriteText(line, kCodePageAnsi);
}

// cmd.exe ends a quoted argument at a double quote and expands %NAME% even
// inside quotes; a control character (a line break above all) can end the
// command. Everything else is plain text between the quotes.
bool IsSafeInQuotes(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '%' || (byte >= 0x01 && byte <= 0x1f)) return false;
  }
  return true;
}

// uVision writes TOOLS.INI back when it exits, undoing the edits, and holds
// the driver DLLs it has loaded: the user is asked to close it first.
void WarnWhileUvisionRuns(RunState& state) {
  if (!IsUvisionRunning(platform::ListProcessNames())) return;
  platform::WriteText(messages::kUvisionRuns, kCodePageGbk);
  if (state.mode == Mode::kCheck) {
    ++state.warnings;
  } else if (state.mode == Mode::kInstall) {
    std::ignore = platform::RunCommand("pause");
  }
}

void CopyDriverFiles(const std::string& keilRoot, RunState& state) {
  const std::optional<std::string> copyCommand = BuildCopyCommand(keilRoot);
  if (state.mode == Mode::kCheck) {
    ShowDriverCopy(keilRoot, copyCommand.has_value(), state);
    return;
  }
  // A root that cannot be quoted safely is never run: a failed copy.
  bool copied = false;
  if (copyCommand) {
    platform::WriteText(*copyCommand + "\n", kCodePageAnsi);
    // Windows' copy asks before it overwrites, outside batch files; an
    // unattended run has nobody to answer.
    if (state.mode == Mode::kUnattended) std::ignore = platform::SetEnvironmentValue("COPYCMD", "/Y");
    copied = platform::RunCommand(*copyCommand) == 0;
  }
  if (!copied) {
    platform::WriteText(messages::kCopyFailed, kCodePageGbk);
    state.failed = true;
  }
}

void EditSection(ScriptBody body, bool removeMode, RunState& state) {
  if (state.mode == Mode::kCheck) {
    ShowSectionEdit(body, removeMode, state);
    return;
  }
  if (toolsini::EditToolsIni(removeMode, state.toolsIniPath, body) == toolsini::EditResult::kFailed) {
    WriteField(messages::kToolsIniFailed, state.toolsIniPath);
    state.failed = true;
  }
}

}  // namespace

void RunPrintSection(ScriptBody body, bool closed) {
  const unsigned savedCodePage = platform::GetOutputCodePage();
  std::ignore = platform::SetOutputCodePage(platform::kCodePageUtf8);
  for (const std::string& line : body) platform::WriteText(line + "\n", platform::kCodePageUtf8);
  if (closed) platform::WriteText("\n\n", platform::kCodePageUtf8);
  std::ignore = platform::SetOutputCodePage(savedCodePage);
}

std::optional<std::string> BuildCopyCommand(std::string_view keilRoot) {
  if (!IsSafeInQuotes(keilRoot)) return std::nullopt;
  std::string command = "copy .\\DLL\\* \"";
  command.append(keilRoot).append("\\C51\\BIN\"");
  return command;
}

bool IsUvisionRunning(const std::vector<std::string>& processNames) {
  for (const std::string& name : processNames) {
    for (const std::string_view uvision : {"UV4.exe", "UV3.exe", "Uv2.exe"}) {
      if (toolsini::EqualsIgnoringCase(name, uvision)) return true;
    }
  }
  return false;
}

bool RunLinkSection(ScriptBody body, RunState& state) {
  discovery::ScanInstalledTools();
  const discovery::InstallList keilSnapshot = discovery::keilInstalls;
  if (keilSnapshot.empty()) {
    platform::WriteText(messages::kNoKeilFound, kCodePageGbk);
    state.noKeil = true;
    return false;
  }

  platform::WriteText(messages::kKeilRecords, kCodePageGbk);
  std::string keilRoot;
  for (const discovery::InstallRecord& record : keilSnapshot) {
    WriteField(messages::kRecordName, record.Name());
    WriteField(messages::kRecordLocation, record.Location());
    keilRoot = record.Location();
  }
  // Used as it stands: a root ending in a backslash gives two in a row.
  state.toolsIniPath = keilRoot + "\\TOOLS.INI";

  WarnWhileUvisionRuns(state);
  CopyDriverFiles(keilRoot, state);
  EditSection(body, false, state);
  return true;
}

void RunRemoveSection(ScriptBody body, RunState& state) { EditSection(body, true, state); }

}  // namespace app
