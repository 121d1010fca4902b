#include "app/sections.h"

#include <string>
#include <tuple>

#include "discovery/install_list.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

constexpr unsigned kUtf8CodePage = 65001;

// The console messages are code page 936 (GBK) bytes.
// "没有找到Keil应用安装记录\n": no Keil installation record was found.
constexpr std::string_view kNoKeilFound =
    "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd"
    "Keil"
    "\xd3\xa6\xd3\xc3\xb0\xb2\xd7\xb0\xbc\xc7\xc2\xbc\n";
// "Keil安装记录:\n": Keil installation records.
constexpr std::string_view kKeilRecords =
    "Keil"
    "\xb0\xb2\xd7\xb0\xbc\xc7\xc2\xbc:\n";
// "    名称:": name.
constexpr std::string_view kRecordName = "    \xc3\xfb\xb3\xc6:";
// "    位置:": location.
constexpr std::string_view kRecordLocation = "    \xce\xbb\xd6\xc3:";

void WriteLine(std::string_view prefix, std::string_view text) {
  std::string line;
  line.reserve(prefix.size() + text.size() + 1);
  line.append(prefix).append(text).push_back('\n');
  platform::WriteOutput(line);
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

void EditEachLine(ScriptBody body, bool removeMode, const std::string& toolsIniPath) {
  for (const std::string& line : body) toolsini::EditToolsIni(removeMode, toolsIniPath, line);
}

}  // namespace

void RunPrintSection(ScriptBody body, bool closed) {
  const unsigned savedCodePage = platform::GetOutputCodePage();
  std::ignore = platform::SetOutputCodePage(kUtf8CodePage);
  for (const std::string& line : body) WriteLine("", line);
  if (closed) platform::WriteOutput("\n\n");
  std::ignore = platform::SetOutputCodePage(savedCodePage);
}

std::optional<std::string> BuildCopyCommand(std::string_view keilRoot) {
  if (!IsSafeInQuotes(keilRoot)) return std::nullopt;
  std::string command = "copy .\\DLL\\* \"";
  command.append(keilRoot).append("\\C51\\BIN\"");
  return command;
}

bool RunLinkSection(ScriptBody body, std::string& toolsIniPath) {
  discovery::ScanInstalledTools();
  const discovery::InstallList keilSnapshot = discovery::keilInstalls;
  if (keilSnapshot.empty()) {
    platform::WriteOutput(kNoKeilFound);
    return false;
  }

  platform::WriteOutput(kKeilRecords);
  std::string keilRoot;
  for (const discovery::InstallRecord& record : keilSnapshot) {
    WriteLine(kRecordName, record.Name());
    WriteLine(kRecordLocation, record.Location());
    keilRoot = record.Location();
  }
  // Used as it stands: a root ending in a backslash gives two in a row.
  toolsIniPath = keilRoot + "\\TOOLS.INI";

  // A root that cannot be quoted safely is treated like a failed copy.
  if (const std::optional<std::string> copyCommand = BuildCopyCommand(keilRoot)) {
    WriteLine("", *copyCommand);
    std::ignore = platform::RunCommand(*copyCommand);
  }

  EditEachLine(body, false, toolsIniPath);
  return true;
}

void RunRemoveSection(ScriptBody body, const std::string& toolsIniPath) {
  EditEachLine(body, true, toolsIniPath);
}

}  // namespace app
