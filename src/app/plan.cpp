#include "app/plan.h"

#include <algorithm>

#include "platform/platform.h"
#include "toolsini/line_edit.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

// cmd.exe ends a quoted argument at a double quote and expands %NAME% even
// inside quotes; a control character (a line break above all) can end the
// command. Everything else is plain text between the quotes.
bool IsSafeInQuotes(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A quote would end the quoted path, and the command shell expands % even inside quotes, so
    // C:\100%\Keil is refused. Bytes from 0x80 up, as in UTF-8 names, pass.
    if (c == '"' || c == '%' || (byte >= 0x01 && byte <= 0x1f)) return false;
  }
  return true;
}

KitFileState Compare(const std::string& kitPath, const std::string& pathThere) {
  std::string there;
  switch (platform::ReadWholeFile(pathThere, &there)) {
    case platform::ReadResult::kMissing: return KitFileState::kAbsent;
    case platform::ReadResult::kFailed: return KitFileState::kUnreadable;
    case platform::ReadResult::kRead: break;
  }
  std::string kit;
  if (platform::ReadWholeFile(kitPath, &kit) != platform::ReadResult::kRead) return KitFileState::kUnreadable;
  return kit == there ? KitFileState::kSame : KitFileState::kDiffers;
}

}  // namespace

KitFilesPlan PlanKitFiles(const std::string& bin) {
  KitFilesPlan plan;
  plan.bin = bin;
  std::vector<std::string> names;
  plan.kitListed = platform::ListFiles(std::string(kDriverFolder), &names);
  if (!plan.kitListed) return plan;
  std::vector<std::string> binNames;
  plan.binListed = platform::ListFiles(bin, &binNames);
  for (std::string& name : names) {
    KitFile file{name, name, KitFileState::kAbsent};
    const auto there = std::find_if(binNames.begin(), binNames.end(),
                                    [&](const std::string& other) { return toolsini::EqualsIgnoringCase(other, name); });
    if (there != binNames.end()) {
      file.nameThere = *there;
      file.state = Compare(std::string(kDriverFolder) + "\\" + name, plan.PathThere(file));
    }
    plan.files.push_back(std::move(file));
  }
  return plan;
}

std::vector<std::string> NotDelivered(const KitFilesPlan& plan) {
  std::vector<std::string> missing;
  for (const KitFile& file : plan.files) {
    if (file.state != KitFileState::kSame) missing.push_back(file.name);
  }
  return missing;
}

std::optional<std::string> BuildCopyCommand(std::string_view keilRoot) {
  if (!IsSafeInQuotes(keilRoot)) return std::nullopt;
  // The source is relative, so the command works only when run from the kit's folder. For C:\Keil
  // the result is: copy .\DLL\* "C:\Keil\C51\BIN".
  std::string command = "copy .\\DLL\\* \"";
  command.append(keilRoot).append("\\C51\\BIN\"");
  return command;
}

ToolsIniChange PlanToolsIniChange(EditKind kind, ScriptBody body, std::string_view before) {
  ToolsIniChange change;
  if (kind == EditKind::kTakeOut) {
    change.after = toolsini::TakeOutTaggedLines(before, body, &change.removed);
  } else {
    change.after = toolsini::EditToolsIniTextLines(before, body, kind == EditKind::kRemove, &change.unplaced);
  }
  return change;
}

bool MayEditToolsIni(EditKind kind, ScriptBody body) {
  return kind == EditKind::kTakeOut || toolsini::AnyEntry(body);
}

}  // namespace app
