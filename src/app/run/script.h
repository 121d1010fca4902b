// The install script's shape: its lines, its sections and their markers.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace app {

// The script's lines in file order, without line ends.
using ScriptLines = std::vector<std::string>;

// The lines between a section's begin line and its end line (or the end of
// the script), without line ends; a range of the run's ScriptLines.
using ScriptBody = std::span<const std::string>;

// A link or remove line's tag, with the script line it stands on (from 1).
struct ScriptTag {
  std::size_t lineNumber;
  std::string tag;
};

enum class ScriptLoad { kLoaded, kMissing, kUtf16 };

// Reads the script at `path` as bytes into `lines`. kMissing when it is
// missing or cannot be read; kUtf16 when it starts with a UTF-16 byte order
// mark (a script saved as "Unicode"), which no 8-bit marker search can read.
ScriptLoad LoadScript(const std::string& path, ScriptLines* lines);

// The script's bytes as `read` left them, into `lines`.
ScriptLoad SplitScript(platform::ReadResult read, std::string_view bytes, ScriptLines* lines);

enum class SectionKind { kPrint, kLink, kRemove, kKit };

// The begin and end markers of a section kind.
struct Markers {
  SectionKind kind;
  std::string_view begin;
  std::string_view end;
};

// One section of the script, framed by its begin line and the first later
// line that holds its own end marker (endLine == the line count when none
// does: the section is unclosed and the last one).
struct Section {
  SectionKind kind;
  std::size_t beginLine;  // indexes into the script's lines
  std::size_t endLine;
  std::string_view beginMarker;
  std::string_view endMarker;
  bool Closed(std::size_t lineCount) const { return endLine < lineCount; }
};

// The markers of the section that the line opens (print before link before
// remove before kit); nullptr when it holds no begin marker.
const Markers* SectionOpenedBy(std::string_view line);

// Whether the line holds any begin or end marker.
bool HoldsAnyMarker(std::string_view line);

// The sections in script order. A line opens a section when it holds a begin
// marker (print before link before remove); lines outside sections are
// passed over.
std::vector<Section> FrameSections(const ScriptLines& lines);

ScriptBody BodyOf(const ScriptLines& lines, const Section& section);

// "print", "link", "remove" or "kit".
const char* KindName(SectionKind kind);

// What a kit says of itself in its first kit section: "Name=", "Publisher="
// and "Version=" lines, blanks around key and value trimmed, the value
// UTF-8 text as banner text is. A kit with a name registers as an installed
// program.
struct KitIdentity {
  std::string name;
  std::string publisher;
  std::string version;
};

// The keys a kit section knows.
inline constexpr std::string_view kKitKeys[] = {"Name", "Publisher", "Version", "Language"};
// The longest value a kit section may give.
inline constexpr std::size_t kMaxKitValue = 200;

// Whether a kit section's value may stand in the registry: UTF-8 of at most
// kMaxKitValue characters, without a control character.
bool IsKitValue(std::string_view value);

// One "key=value" line of a kit section, trimmed; nullopt for a blank line.
// A line without "=" is a key with an empty value.
std::optional<std::pair<std::string, std::string>> KitLine(std::string_view line);

// The identity the first kit section gives; nullopt when there is none, or
// it names no kit (no "Name=", or an empty one).
std::optional<KitIdentity> KitIdentityOf(const ScriptLines& lines, const std::vector<Section>& sections);

// The value the first kit section gives `key` (the last line that does, a
// value IsKitValue takes); nullopt when it gives none. "Language" chooses
// the run's messages (zh, en or auto).
std::optional<std::string> KitValueOf(const ScriptLines& lines, const std::vector<Section>& sections,
                                      std::string_view key);

}  // namespace app
