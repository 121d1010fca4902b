#include "test_support/fake_keil.h"

#include "discovery/uninstall_scan.h"
#include "platform/platform_fake.h"

namespace testing_support {

void RegisterKeil(const std::string& location, const std::string& displayName) {
  const std::string root = discovery::kUninstallRoot;
  fake::AddKey(discovery::kUninstallRoot32);
  fake::SetString(root + "\\Keil entry", "DisplayName", displayName);
  fake::SetString(root + "\\Keil entry", "InstallLocation", location);
  fake::AddKey(root + "\\" + displayName);
}

}  // namespace testing_support
