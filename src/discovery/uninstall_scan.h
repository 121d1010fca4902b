// The scan of the Windows uninstall registry for Keil, J-Link and IAR
// Embedded Workbench for ARM installations. Reads the registry, never writes.
#pragma once

#include <string>
#include <vector>

#include "discovery/install_list.h"
#include "platform/platform.h"

namespace discovery {

inline constexpr const char* kUninstallRoot = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr const char* kUninstallRoot32 =
    "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The value that marks an uninstall entry as LinkSetup's own (a kit's, whose
// name may hold the word Keil): the scan passes over such entries.
inline constexpr const char* kKitMarkerValue = "LinkSetupKit";

// Whether the scan prints "error\n" for a root it cannot open, or only
// notes it in unreadableRoots (for output that must stay one document).
enum class RootErrors { kSay, kNoteOnly };

// Empties the three lists and unreadableRoots, then scans the native root
// and, on x64, Itanium and ARM64 machines, the 32-bit root. A root that
// cannot be opened is noted, and printed as "error\n" unless told not to.
void ScanInstalledTools(RootErrors errors = RootErrors::kSay);

// Hands every subkey of <tree>\<rootPath> to ClassifyUninstallEntry, until
// the first enumeration that fails. A root of HKEY_LOCAL_MACHINE that cannot
// be opened is noted in unreadableRoots and prints "error\n" (unless told
// not to); one of HKEY_CURRENT_USER is passed over in silence.
void ScanUninstallRoot(const std::string& rootPath,
                       platform::RegistryTree tree = platform::RegistryTree::kMachine,
                       RootErrors errors = RootErrors::kSay);

// Appends what the entry `entryName` under the open `rootKey` gives to at
// most one of the lists. A Keil entry's product key is looked for in the
// same tree.
void ClassifyUninstallEntry(const std::string& rootPath, const char* entryName, platform::RegKey rootKey,
                            platform::RegistryTree tree = platform::RegistryTree::kMachine);

// The Keil records of the uninstall entries under HKEY_CURRENT_USER, found
// by the same rules; the three lists are left as they were.
InstallList ScanUserKeilEntries();

// A Keil entry of the machine's uninstall roots that the scan passes over:
// no key is named after its display name (its own key is a GUID, or "Keil
// C51" for "Keil C51 V9.06"), so the scan's report finds nothing for it.
struct OtherKeyEntry {
  std::string key;       // HKEY_LOCAL_MACHINE\<root>\<its key>
  InstallRecord record;  // its display name, and the location chain's folder
};

// Those entries whose location chain gives a folder, in the scan's order
// (the native root, then on 64-bit Windows the 32-bit one); a root that
// cannot be opened is passed over in silence (the scan says it). The three
// lists are left as they were.
std::vector<OtherKeyEntry> ScanKeilEntriesUnderOtherKeys();

// Reads "InstallLocation", "LastInstallDir", then "Directory" into
// record.location; the first value that holds any bytes wins. False when
// none does.
bool ReadInstallLocation(platform::RegKey entryKey, InstallRecord& record);

// Reads a value as UTF-8 text into a field. Fails for a missing value and
// for one whose text and NUL are more than 260 UTF-16 units; a value stored
// without its NUL gets one. On failure the field is left as it was. `byteCount` gets the number
// of bytes the registry returned.
bool ReadTextValue(platform::RegKey key, const char* valueName, char (&field)[platform::kRegTextBytes],
                   unsigned long* byteCount);

}  // namespace discovery
