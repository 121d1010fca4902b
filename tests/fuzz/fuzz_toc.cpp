// Fuzzes the table of contents of a one-file kit: the one part of a kit's
// payload that is parsed before anything is checked. Whatever parses must
// name only files a kit may hold, and read back as itself once written.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "kit/toc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<kit::KitToc> toc = kit::ParseToc(text);
  if (!toc) return 0;
  std::vector<std::string> names;
  for (const kit::TocEntry& file : toc->files) names.push_back(file.name);
  if (kit::RefusedNames(names)) std::abort();
  if (kit::ParseToc(kit::FormatToc(*toc)) != toc) std::abort();
  return 0;
}
