#include "discovery/keil_search.h"

#include "discovery/install_list.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform.h"

namespace discovery {
namespace {

using platform::RegistryTree;

// The C51 folder that Keil's own key names in `tree`; nullopt when the key
// or its value is not there.
std::optional<std::string> ReadKeilC51Path(RegistryTree tree) {
  platform::RegKey key = nullptr;
  if (platform::OpenKey(tree, kKeilC51Key, &key) != 0) return std::nullopt;
  char path[platform::kRegTextBytes];
  unsigned long byteCount = 0;
  const bool read = ReadTextValue(key, "Path", path, &byteCount);
  platform::CloseKey(key);
  if (!read) return std::nullopt;
  return std::string(path);
}

// The key in `tree`, as the log and /check name it.
std::string KeyName(RegistryTree tree) {
  switch (tree) {
    case RegistryTree::kMachine: return std::string("HKEY_LOCAL_MACHINE\\") + kKeilC51Key + " (64-bit view)";
    case RegistryTree::kMachine32: return std::string("HKEY_LOCAL_MACHINE\\") + kKeilC51Key + " (32-bit view)";
    case RegistryTree::kUser: return std::string("HKEY_CURRENT_USER\\") + kKeilC51Key;
  }
  return kKeilC51Key;
}

}  // namespace

std::string RootOfC51Folder(std::string_view c51Path) {
  while (!c51Path.empty() && c51Path.back() == '\\') c51Path.remove_suffix(1);
  const std::size_t lastSeparator = c51Path.rfind('\\');
  if (lastSeparator == std::string_view::npos) return {};
  return std::string(c51Path.substr(0, lastSeparator));
}

std::optional<FoundKeil> LookFurtherForKeil(const std::function<bool(const std::string&)>& serves) {
  // Keil writes its key as a 32-bit program: the 32-bit view first.
  for (const RegistryTree tree : {RegistryTree::kMachine32, RegistryTree::kMachine, RegistryTree::kUser}) {
    const std::optional<std::string> c51Path = ReadKeilC51Path(tree);
    if (!c51Path) continue;
    const std::string root = RootOfC51Folder(*c51Path);
    if (!root.empty() && serves(root)) {
      return FoundKeil{root, KeilSource::kKeilKey, KeyName(tree)};
    }
  }

  for (const InstallRecord& record : ScanUserKeilEntries()) {
    const std::string root(record.Location());
    if (serves(root)) {
      return FoundKeil{root, KeilSource::kUserEntry, std::string("HKEY_CURRENT_USER\\") + kUninstallRoot};
    }
  }

  for (const char drive : platform::FixedDriveLetters()) {
    for (const char* folder : {"Keil_v5", "Keil"}) {
      const std::string root = std::string{drive, ':', '\\'} + folder;
      if (platform::IsFile(root + "\\TOOLS.INI") && serves(root) &&
          platform::LinkKindOf(root) != platform::LinkKind::kLink) {
        return FoundKeil{root, KeilSource::kUsualFolder, root};
      }
    }
  }
  return std::nullopt;
}

std::string DescribeSource(const FoundKeil& found) {
  switch (found.source) {
    case KeilSource::kKeilKey: return "Keil's own key " + found.where;
    case KeilSource::kUserEntry: return "an uninstall entry of the current user, " + found.where;
    case KeilSource::kUsualFolder: return "a usual folder, " + found.where;
  }
  return found.where;
}

}  // namespace discovery
