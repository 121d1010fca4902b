#include "discovery/uninstall_scan.h"

#include <cstring>
#include <utility>

namespace discovery {
namespace {

constexpr std::string_view kJLinkMark = "J-Link V";
constexpr std::string_view kIarName = "IAR Embedded Workbench for ARM";
constexpr std::string_view kKeilMark = "Keil";

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A Keil entry's installations hang below its product key: the key under the
// same root named after the entry's display name (not its subkey name), one
// subkey per installation with the folder in "Directory". Without any such
// subkey, the entry's own location values stand for the installation.
void AddKeilInstalls(platform::RegistryTree tree, const std::string& rootPath, platform::RegKey entryKey,
                     InstallRecord& entry) {
  platform::RegKey productKey = nullptr;
  if (platform::OpenKey(tree, rootPath + "\\" + entry.name, &productKey) != 0) return;

  unsigned long visited = 0;
  char subKeyName[platform::kRegTextBytes];
  for (unsigned long index = 0;
       platform::EnumSubKey(productKey, index, subKeyName, sizeof subKeyName) == 0; ++index) {
    platform::RegKey subKey = nullptr;
    if (platform::OpenSubKey(productKey, subKeyName, &subKey) != 0) break;
    InstallRecord record;
    std::memcpy(record.name, entry.name, sizeof record.name);
    unsigned long byteCount = 0;
    // Unlike the location chain, an empty string does not count here.
    if (ReadTextValue(subKey, "Directory", record.location, &byteCount) && record.location[0] != '\0') {
      keilInstalls.push_back(record);
    }
    platform::CloseKey(subKey);
    ++visited;
  }
  platform::CloseKey(productKey);

  if (visited == 0 && ReadInstallLocation(entryKey, entry)) keilInstalls.push_back(entry);
}

// The family whose entries a display name belongs to: the first that
// matches takes the entry, found or not.
enum class Family { kNone, kJLink, kIar, kKeil };
Family FamilyOf(std::string_view name) {
  if (Contains(name, kJLinkMark)) return Family::kJLink;
  if (name == kIarName) return Family::kIar;
  if (Contains(name, kKeilMark)) return Family::kKeil;
  return Family::kNone;
}

// The machine's uninstall roots: the native one and, on 64-bit Windows
// (ARM64 included), the 32-bit programs' one, whichever of our two programs
// asks.
std::vector<const char*> MachineRoots() {
  std::vector<const char*> roots = {kUninstallRoot};
  if (platform::IsWindows64()) roots.push_back(kUninstallRoot32);
  return roots;
}

// An entry that a LinkSetup kit wrote for itself: never a Keil
// installation, whatever its name.
bool IsKitEntry(platform::RegKey entryKey) {
  constexpr long kMoreData = 234;  // ERROR_MORE_DATA: there, and longer than the buffer
  unsigned char data[1];
  unsigned long size = sizeof data;
  const long result = platform::QueryValue(entryKey, kKitMarkerValue, data, &size);
  return result == 0 || result == kMoreData;
}

}  // namespace

bool ReadTextValue(platform::RegKey key, const char* valueName, char (&field)[platform::kRegTextBytes],
                   unsigned long* byteCount) {
  unsigned char data[platform::kRegTextBytes];
  unsigned long size = sizeof data;
  if (platform::QueryValue(key, valueName, data, &size) != 0 || size > sizeof data) return false;
  *byteCount = size;
  const void* nul = std::memchr(data, '\0', size);
  const std::size_t textLength =
      nul != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - data) : size;
  // Text of 260 UTF-16 units has no room left for its NUL.
  std::size_t units = 0;
  for (std::size_t i = 0; i < textLength; ++i) {
    if ((data[i] & 0xc0) != 0x80) units += data[i] >= 0xf0 ? 2 : 1;
  }
  if (units >= platform::kRegTextSize || textLength >= sizeof field) return false;
  std::memset(field, 0, sizeof field);
  std::memcpy(field, data, textLength);
  return true;
}

bool ReadInstallLocation(platform::RegKey entryKey, InstallRecord& record) {
  for (const char* valueName : {"InstallLocation", "LastInstallDir", "Directory"}) {
    unsigned long byteCount = 0;
    // Bytes, not characters: an empty string (just its NUL) is found, a value
    // with no data at all is not.
    if (ReadTextValue(entryKey, valueName, record.location, &byteCount) && byteCount != 0) return true;
  }
  return false;
}

void ClassifyUninstallEntry(const std::string& rootPath, const char* entryName, platform::RegKey rootKey,
                            platform::RegistryTree tree) {
  platform::RegKey entryKey = nullptr;
  if (platform::OpenSubKey(rootKey, entryName, &entryKey) != 0) return;

  InstallRecord record;
  unsigned long byteCount = 0;
  if (!IsKitEntry(entryKey) && ReadTextValue(entryKey, "DisplayName", record.name, &byteCount)) {
    switch (FamilyOf(record.Name())) {
      case Family::kJLink:
        if (ReadInstallLocation(entryKey, record)) jlinkInstalls.push_back(record);
        break;
      case Family::kIar:
        if (ReadInstallLocation(entryKey, record)) iarInstalls.push_back(record);
        break;
      case Family::kKeil: AddKeilInstalls(tree, rootPath, entryKey, record); break;
      case Family::kNone: break;
    }
  }
  platform::CloseKey(entryKey);
}

void ScanUninstallRoot(const std::string& rootPath, platform::RegistryTree tree, RootErrors errors) {
  platform::RegKey rootKey = nullptr;
  if (platform::OpenKey(tree, rootPath, &rootKey) != 0) {
    // Most accounts have no uninstall key of their own: nothing to say.
    if (tree == platform::RegistryTree::kUser) return;
    unreadableRoots.push_back("HKLM\\" + rootPath);
    if (errors == RootErrors::kSay) platform::WriteText("error\n", platform::kCodePageAnsi);
    return;
  }
  char entryName[platform::kRegTextBytes];
  for (unsigned long index = 0;
       platform::EnumSubKey(rootKey, index, entryName, sizeof entryName) == 0; ++index) {
    ClassifyUninstallEntry(rootPath, entryName, rootKey, tree);
  }
  platform::CloseKey(rootKey);
}

void ScanInstalledTools(RootErrors errors) {
  jlinkInstalls.clear();
  keilInstalls.clear();
  iarInstalls.clear();
  unreadableRoots.clear();
  // 32-bit programs, Keil among them, register in the second root.
  for (const char* rootPath : MachineRoots()) ScanUninstallRoot(rootPath, platform::RegistryTree::kMachine, errors);
}

std::vector<OtherKeyEntry> ScanKeilEntriesUnderOtherKeys() {
  std::vector<OtherKeyEntry> entries;
  for (const char* rootPath : MachineRoots()) {
    platform::RegKey rootKey = nullptr;
    if (platform::OpenKey(platform::RegistryTree::kMachine, rootPath, &rootKey) != 0) continue;
    char entryName[platform::kRegTextBytes];
    for (unsigned long index = 0; platform::EnumSubKey(rootKey, index, entryName, sizeof entryName) == 0; ++index) {
      platform::RegKey entryKey = nullptr;
      if (platform::OpenSubKey(rootKey, entryName, &entryKey) != 0) continue;
      OtherKeyEntry entry;
      unsigned long byteCount = 0;
      if (!IsKitEntry(entryKey) && ReadTextValue(entryKey, "DisplayName", entry.record.name, &byteCount)) {
        const bool keil = FamilyOf(entry.record.Name()) == Family::kKeil;
        platform::RegKey namedKey = nullptr;
        const bool named = keil && platform::OpenKey(platform::RegistryTree::kMachine,
                                                      std::string(rootPath) + "\\" + entry.record.name, &namedKey) == 0;
        if (named) platform::CloseKey(namedKey);
        if (keil && !named && ReadInstallLocation(entryKey, entry.record)) {
          entry.key = std::string("HKEY_LOCAL_MACHINE\\") + rootPath + "\\" + entryName;
          entries.push_back(std::move(entry));
        }
      }
      platform::CloseKey(entryKey);
    }
    platform::CloseKey(rootKey);
  }
  return entries;
}

InstallList ScanUserKeilEntries() {
  // The scan appends to the three lists; they are the machine's and stay so.
  InstallList machineKeil, machineJLink, machineIar;
  std::swap(machineKeil, keilInstalls);
  std::swap(machineJLink, jlinkInstalls);
  std::swap(machineIar, iarInstalls);
  ScanUninstallRoot(kUninstallRoot, platform::RegistryTree::kUser);
  InstallList userKeil;
  std::swap(userKeil, keilInstalls);
  keilInstalls = std::move(machineKeil);
  jlinkInstalls = std::move(machineJLink);
  iarInstalls = std::move(machineIar);
  return userKeil;
}

}  // namespace discovery
