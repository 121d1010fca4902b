#include "kit/toc.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "toolsini/text_lines.h"

namespace kit {
namespace {

constexpr std::string_view kTocHeader = "LinkSetup kit 1";

// Windows takes these for devices, with any extension: "NUL.DLL" is NUL.
bool IsDeviceName(std::string_view name) {
  const std::string_view stem = name.substr(0, name.find('.'));
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (toolsini::EqualsIgnoringCase(stem, device)) return true;
  }
  if (stem.size() == 4 && (toolsini::EqualsIgnoringCase(stem.substr(0, 3), "COM") ||
                           toolsini::EqualsIgnoringCase(stem.substr(0, 3), "LPT"))) {
    return stem[3] >= '0' && stem[3] <= '9';
  }
  return false;
}

bool HoldsForbiddenCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
  });
}

std::optional<std::uint64_t> ParseSize(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool IsSha256Hex(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// "SIZE SHA256" and what follows it (the name), from a table line.
std::optional<TocEntry> ParseEntry(std::string_view rest, bool named) {
  const std::size_t sizeEnd = rest.find(' ');
  if (sizeEnd == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint64_t> size = ParseSize(rest.substr(0, sizeEnd));
  rest.remove_prefix(sizeEnd + 1);
  const std::string_view sha = rest.substr(0, 64);
  if (!size || !IsSha256Hex(sha)) return std::nullopt;
  rest.remove_prefix(sha.size());
  TocEntry entry{"", *size, std::string(sha)};
  if (!named) return rest.empty() ? std::optional(entry) : std::nullopt;
  if (!rest.starts_with(' ') || rest.size() < 2) return std::nullopt;
  entry.name = std::string(rest.substr(1));
  return entry;
}

}  // namespace

std::string FormatToc(const KitToc& toc) {
  std::string text = std::string(kTocHeader) + "\n";
  text += "script " + std::to_string(toc.script.size) + " " + toc.script.sha256 + "\n";
  for (const TocEntry& file : toc.files) {
    text += "file " + std::to_string(file.size) + " " + file.sha256 + " " + file.name + "\n";
  }
  return text;
}

std::optional<KitToc> ParseToc(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // every line ends in LF
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (lines.size() < 2 || lines[0] != kTocHeader || !lines[1].starts_with("script ")) return std::nullopt;
  KitToc toc;
  const std::optional<TocEntry> script = ParseEntry(lines[1].substr(7), false);
  if (!script) return std::nullopt;
  toc.script = *script;
  std::vector<std::string> names;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    if (!lines[i].starts_with("file ")) return std::nullopt;
    const std::optional<TocEntry> file = ParseEntry(lines[i].substr(5), true);
    if (!file) return std::nullopt;
    toc.files.push_back(*file);
    names.push_back(file->name);
  }
  if (RefusedNames(names)) return std::nullopt;
  return toc;
}

std::optional<NameRefusal> RefusedNames(const std::vector<std::string>& names) {
  using Why = NameRefusal::Why;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.empty() || name == "." || name == "..") return NameRefusal{Why::kNoFileName, name, {}};
    if (HoldsForbiddenCharacter(name)) return NameRefusal{Why::kForbiddenCharacter, name, {}};
    if (name.back() == '.' || name.back() == ' ') return NameRefusal{Why::kEndsInDotOrBlank, name, {}};
    if (IsDeviceName(name)) return NameRefusal{Why::kDevice, name, {}};
    for (std::size_t j = 0; j < i; ++j) {
      if (toolsini::EqualsIgnoringCase(names[j], name)) return NameRefusal{Why::kAlike, name, names[j]};
    }
  }
  return std::nullopt;
}

std::string FormatTrailer(const Trailer& trailer) {
  std::string bytes(kTrailerMark);
  for (const std::uint64_t value : {trailer.kitStart, trailer.tocAt, trailer.tocSize}) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  }
  return bytes;
}

std::optional<Trailer> ParseTrailer(std::string_view bytes) {
  if (bytes.size() != kTrailerSize || !bytes.starts_with(kTrailerMark)) return std::nullopt;
  std::uint64_t values[3] = {};
  for (int v = 0; v < 3; ++v) {
    for (int i = 7; i >= 0; --i) {
      values[v] = values[v] << 8 | static_cast<unsigned char>(bytes[kTrailerMark.size() + 8 * v + i]);
    }
  }
  const Trailer trailer{values[0], values[1], values[2]};
  if (trailer.kitStart > trailer.tocAt || trailer.tocSize > UINT64_MAX - trailer.tocAt) return std::nullopt;
  return trailer;
}

bool TocStartFinder::Add(std::string_view piece) {
  if (found_) return true;
  const std::size_t overlap = kTocStart.size() - 1;
  const std::boyer_moore_horspool_searcher search(kTocStart.begin(), kTocStart.end());
  const auto holds = [&](std::string_view text) { return std::search(text.begin(), text.end(), search) != text.end(); };
  // A start that spans the pieces lies within the end of the bytes before
  // and the beginning of this one.
  std::string joint = carry_;
  joint.append(piece.substr(0, overlap));
  found_ = holds(joint) || holds(piece);
  joint = carry_;
  joint.append(piece.substr(piece.size() - std::min(piece.size(), overlap)));
  carry_ = joint.substr(joint.size() - std::min(joint.size(), overlap));
  return found_;
}

std::size_t PaddingAfter(std::uint64_t size) { return static_cast<std::size_t>((8 - size % 8) % 8); }

}  // namespace kit
