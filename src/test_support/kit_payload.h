// The resources of a one-file kit, as packing makes them, for tests that
// put a kit into the substitute program's image.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kit/toc.h"

namespace testing_support {

inline std::map<unsigned, std::string> Payload(const std::string& script, std::vector<kit::KitFileBytes> files) {
  const kit::KitToc toc = kit::MakeToc(script, &files);
  std::map<unsigned, std::string> resources = {{kit::kTocResource, kit::FormatToc(toc)},
                                               {kit::kScriptResource, script}};
  for (std::size_t i = 0; i < files.size(); ++i) {
    resources[kit::kFirstFileResource + static_cast<unsigned>(i)] = files[i].bytes;
  }
  return resources;
}

}  // namespace testing_support
