/*
 * Turns an install script's bytes into lines, frames the lines into marked sections and reads the
 * key and value lines of the kit section. Data goes from LoadScript through SplitScript to
 * FrameSections, whose result BodyOf and KitValueOf read together with the same lines. Sections
 * hold indexes and bodies are spans, so the line vector must stay alive and unchanged while either
 * is in use.
 */
#include "app/run/script.h"

#include <algorithm>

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
    {SectionKind::kKit, "[KIT_BEGIN]", "[KIT_END]"},
};

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // A non-blank character exists here, so the second search cannot fail: "  a b " has first 2 and
  // last 4, and gives the 3 characters "a b".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

ScriptLoad LoadScript(const std::string& path, ScriptLines* lines) {
  std::string bytes;
  const platform::ReadResult read = platform::ReadWholeFile(path, &bytes);
  return SplitScript(read, bytes, lines);
}

ScriptLoad SplitScript(platform::ReadResult read, std::string_view bytes, ScriptLines* lines) {
  // Cleared before the checks, so a missing or UTF-16 script leaves no lines of an earlier load
  // behind.
  lines->clear();
  if (read != platform::ReadResult::kRead) return ScriptLoad::kMissing;
  if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff")) return ScriptLoad::kUtf16;
  for (std::string_view line : toolsini::SplitLines(bytes)) lines->emplace_back(line);
  return ScriptLoad::kLoaded;
}

const Markers* SectionOpenedBy(std::string_view line) {
  for (const Markers& markers : kSections) {
    // Points into the static table, so it stays valid after the call.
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
    // The end line is skipped too, so a begin marker on it opens nothing. An unclosed section has
    // endLine == lines.size(), which puts i past the end and stops the loop.
    i = endLine + 1;
  }
  return sections;
}

ScriptBody BodyOf(const ScriptLines& lines, const Section& section) {
  return ScriptBody(lines.data() + section.beginLine + 1, section.endLine - section.beginLine - 1);
}

const char* KindName(SectionKind kind) {
  switch (kind) {
    case SectionKind::kPrint: return "print";
    case SectionKind::kLink: return "link";
    case SectionKind::kRemove: return "remove";
    case SectionKind::kKit: return "kit";
  }
  return "";
}

std::optional<std::pair<std::string, std::string>> KitLine(std::string_view line) {
  if (Trimmed(line).empty()) return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::pair{std::string(Trimmed(line)), std::string()};
  // Only the first "=" splits: "Name = a=b" gives "Name" and "a=b".
  return std::pair{std::string(Trimmed(line.substr(0, equals))), std::string(Trimmed(line.substr(equals + 1)))};
}

bool IsKitValue(std::string_view value) {
  std::size_t characters = 0;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
    if ((byte & 0xc0) != 0x80) ++characters;  // a UTF-8 continuation byte adds none
  }
  return characters <= kMaxKitValue;
}

std::optional<std::string> KitValueOf(const ScriptLines& lines, const std::vector<Section>& sections,
                                      std::string_view key) {
  const auto first = std::find_if(sections.begin(), sections.end(),
                                  [](const Section& section) { return section.kind == SectionKind::kKit; });
  if (first == sections.end()) return std::nullopt;  // only the first kit section counts
  std::optional<std::string> value;
  for (const std::string& line : BodyOf(lines, *first)) {
    const auto entry = KitLine(line);
    // Keys match by exact case. A refused value leaves the earlier one standing, but an empty
    // value is accepted and replaces it.
    if (entry && entry->first == key && IsKitValue(entry->second)) value = entry->second;
  }
  return value;
}

std::optional<KitIdentity> KitIdentityOf(const ScriptLines& lines, const std::vector<Section>& sections) {
  KitIdentity identity;
  identity.name = KitValueOf(lines, sections, "Name").value_or("");
  // A later blank "Name=" therefore cancels an earlier name, and the kit has no identity.
  if (identity.name.empty()) return std::nullopt;
  identity.publisher = KitValueOf(lines, sections, "Publisher").value_or("");
  identity.version = KitValueOf(lines, sections, "Version").value_or("");
  return identity;
}

}  // namespace app
