// The resources of a one-file kit, as packing makes them, for tests that
// put a kit into the substitute program's image.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/kit.h"

namespace testing_support {

inline std::map<unsigned, std::string> Payload(const std::string& script, std::vector<app::KitFileBytes> files) {
  const app::KitToc toc = app::MakeToc(script, &files);
  std::map<unsigned, std::string> resources = {{app::kTocResource, app::FormatToc(toc)},
                                               {app::kScriptResource, script}};
  for (std::size_t i = 0; i < files.size(); ++i) {
    resources[app::kFirstFileResource + static_cast<unsigned>(i)] = files[i].bytes;
  }
  return resources;
}

}  // namespace testing_support
