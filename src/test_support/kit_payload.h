// One-file kits as packing lays them out, for tests: a program file with a
// kit after it, made from its parts (which a test may damage), and the kit
// read back from such bytes, each file checked by its own reading.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/sha256.h"
#include "kit/toc.h"

namespace testing_support {

// Driver files by name and bytes.
using DriverFiles = std::vector<std::pair<std::string, std::string>>;

struct KitParts {
  std::string script;
  DriverFiles files;  // in the table's order
  std::string toc;
  bool operator==(const KitParts&) const = default;
};

// The parts of a kit: its files in byte order of their names, and the
// table that names them.
inline KitParts PartsOf(const std::string& script, DriverFiles files) {
  std::sort(files.begin(), files.end());
  kit::KitToc toc;
  toc.script = {"", script.size(), kit::Sha256Hex(script)};
  for (const auto& [name, bytes] : files) toc.files.push_back({name, bytes.size(), kit::Sha256Hex(bytes)});
  return {script, std::move(files), kit::FormatToc(toc)};
}

// The program, then the parts as they stand, the padding and the trailer.
inline std::string LaidOut(std::string program, const KitParts& parts) {
  const std::uint64_t kitStart = program.size();
  program += parts.script;
  for (const auto& [name, bytes] : parts.files) program += bytes;
  const std::uint64_t tocAt = program.size();
  program += parts.toc;
  program += std::string(kit::PaddingAfter(program.size()), '\0');
  return program + kit::FormatTrailer({kitStart, tocAt, parts.toc.size()});
}

inline std::string WithKit(std::string program, const std::string& script, DriverFiles files) {
  return LaidOut(std::move(program), PartsOf(script, std::move(files)));
}

// The kit after the program in `bytes` (no signature after it), when its
// trailer, table, script and every file agree; nullopt otherwise.
inline std::optional<KitParts> KitOf(std::string_view bytes) {
  if (bytes.size() < kit::kTrailerSize) return std::nullopt;
  const std::optional<kit::Trailer> trailer = kit::ParseTrailer(bytes.substr(bytes.size() - kit::kTrailerSize));
  if (!trailer || trailer->tocAt + trailer->tocSize > bytes.size()) return std::nullopt;
  KitParts parts;
  parts.toc = std::string(bytes.substr(trailer->tocAt, trailer->tocSize));
  const std::optional<kit::KitToc> toc = kit::ParseToc(parts.toc);
  if (!toc) return std::nullopt;
  std::uint64_t at = trailer->kitStart;
  const auto take = [&](const kit::TocEntry& entry, std::string* out) {
    if (at + entry.size > trailer->tocAt) return false;
    *out = std::string(bytes.substr(at, entry.size));
    at += entry.size;
    return kit::Sha256Hex(*out) == entry.sha256;
  };
  if (!take(toc->script, &parts.script)) return std::nullopt;
  for (const kit::TocEntry& entry : toc->files) {
    std::string file;
    if (!take(entry, &file)) return std::nullopt;
    parts.files.emplace_back(entry.name, std::move(file));
  }
  if (at != trailer->tocAt) return std::nullopt;
  return parts;
}

}  // namespace testing_support
