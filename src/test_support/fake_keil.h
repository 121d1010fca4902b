// A Keil installation in the substitute registry, as most flows need one.
#pragma once

#include <string>

namespace testing_support {

// Both uninstall roots exist; the native one holds a Keil entry named
// `displayName` whose folder is `location` (its own location value, no
// product key subkeys).
void RegisterKeil(const std::string& location, const std::string& displayName = "Keil uVision5");

}  // namespace testing_support
