// Installations found in the uninstall registry, and the three lists that
// the scan fills.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace discovery {

// One found installation, held by value. Both fields are UTF-8 of at most
// 259 UTF-16 units and always end in a NUL within their buffers.
struct InstallRecord {
  char name[platform::kRegTextBytes] = {};
  char location[platform::kRegTextBytes] = {};

  std::string_view Name() const { return name; }
  std::string_view Location() const { return location; }
};

// In the order found; nothing sorted, merged or de-duplicated.
using InstallList = std::vector<InstallRecord>;

// Written only by ScanInstalledTools; each scan empties and refills them.
extern InstallList keilInstalls;
extern InstallList jlinkInstalls;
extern InstallList iarInstalls;
// The uninstall roots of HKEY_LOCAL_MACHINE that the latest scan could not
// open, as "HKLM\<path>".
extern std::vector<std::string> unreadableRoots;

}  // namespace discovery
