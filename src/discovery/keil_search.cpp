/*
 * Searches for Keil in places beyond the uninstall list's own report. A single walk goes through
 * the sources in a fixed order and hands each candidate to a visitor, whose answer decides whether
 * the walk stops. One public search stops at the first root that serves, the other collects the
 * candidates by never accepting one. Each source is read only when the walk reaches it.
 */
#include "discovery/keil_search.h"

#include <tuple>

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
  // Closed before the result is looked at, so that both outcomes release the key.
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
  // Trailing backslashes had to go first, or this would find the one at the end and give back the
  // C51 folder itself. A bare "C51" has no separator and gives an empty root.
  const std::size_t lastSeparator = c51Path.rfind('\\');
  if (lastSeparator == std::string_view::npos) return {};
  return std::string(c51Path.substr(0, lastSeparator));
}

namespace {

// Hands each root of the further sources, in order, to `visit` until it
// says true; that root, or nullopt.
std::optional<FoundKeil> VisitFurtherKeils(const std::function<bool(const FoundKeil&)>& visit) {
  for (const OtherKeyEntry& entry : ScanKeilEntriesUnderOtherKeys()) {
    const FoundKeil found{std::string(entry.record.Location()), KeilSource::kOtherKeyEntry, entry.key};
    // An entry's location may be present but empty, which names no folder to ask about.
    if (!found.root.empty() && visit(found)) return found;
  }

  // Keil writes its key as a 32-bit program: the 32-bit view first.
  for (const RegistryTree tree : {RegistryTree::kMachine32, RegistryTree::kMachine, RegistryTree::kUser}) {
    const std::optional<std::string> c51Path = ReadKeilC51Path(tree);
    // A missing key or value only rules out this view; the next one is still tried.
    if (!c51Path) continue;
    const FoundKeil found{RootOfC51Folder(*c51Path), KeilSource::kKeilKey, KeyName(tree)};
    if (!found.root.empty() && visit(found)) return found;
  }

  // This scan works through the shared install lists and puts the machine's results back before it
  // returns.
  for (const InstallRecord& record : ScanUserKeilEntries()) {
    // A record does not keep its entry's key, so `where` can name only the uninstall root.
    const FoundKeil found{std::string(record.Location()), KeilSource::kUserEntry,
                          std::string("HKEY_CURRENT_USER\\") + kUninstallRoot};
    if (visit(found)) return found;
  }

  for (const char drive : platform::FixedDriveLetters()) {
    for (const char* folder : {"Keil_v5", "Keil"}) {
      const std::string root = std::string{drive, ':', '\\'} + folder;
      if (!platform::IsFile(root + "\\TOOLS.INI")) continue;
      const FoundKeil found{root, KeilSource::kUsualFolder, root};
      // The link test comes after the visit: a visitor may be handed a link, but a link is never
      // the result, and the search goes on past it.
      if (visit(found) && platform::LinkKindOf(root) != platform::LinkKind::kLink) return found;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<FoundKeil> LookFurtherForKeil(const std::function<bool(const std::string&)>& serves) {
  return VisitFurtherKeils([&](const FoundKeil& found) { return serves(found.root); });
}

std::vector<FoundKeil> AllFurtherKeils() {
  std::vector<FoundKeil> all;
  std::ignore = VisitFurtherKeils([&](const FoundKeil& found) {
    // The walk hands over links among the usual folders too and refuses them only as a result.
    // Since this visitor accepts nothing, it has to leave them out itself.
    if (found.source != KeilSource::kUsualFolder || platform::LinkKindOf(found.root) != platform::LinkKind::kLink) {
      all.push_back(found);
    }
    // Keeps the walk going to its last source; its result is then always nullopt and can be
    // ignored.
    return false;
  });
  return all;
}

std::string DescribeSource(const FoundKeil& found) {
  switch (found.source) {
    case KeilSource::kUninstallList: return "the uninstall list, " + found.where;
    case KeilSource::kOtherKeyEntry: return "an uninstall entry whose key is not its name, " + found.where;
    case KeilSource::kKeilKey: return "Keil's own key " + found.where;
    case KeilSource::kUserEntry: return "an uninstall entry of the current user, " + found.where;
    case KeilSource::kUsualFolder: return "a usual folder, " + found.where;
  }
  // Reached only by a value outside the enumeration; the place alone is still worth telling.
  return found.where;
}

}  // namespace discovery
