// Keil installations that the uninstall list does not show: the list's entry
// was cleaned away, Keil was installed for one user only, or the folder was
// copied over from another PC. Reads the registry and asks for folders,
// never writes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace discovery {

// Where Keil's own key says C51 is.
inline constexpr const char* kKeilC51Key = "SOFTWARE\\Keil\\Products\\C51";

enum class KeilSource {
  kUninstallList,  // a record of the uninstall list (ScanInstalledTools)
  kOtherKeyEntry,  // an uninstall entry whose key is not its display name
  kKeilKey,      // Keil's own key, value "Path"
  kUserEntry,    // an uninstall entry under HKEY_CURRENT_USER
  kUsualFolder,  // Keil_v5 or Keil at the root of a fixed drive
};

struct FoundKeil {
  std::string root;  // the Keil folder, without a trailing backslash
  KeilSource source;
  std::string where;  // the key or the folder it came from
};

// Looks, in this order, at the Keil entries of the uninstall list whose key
// is not their display name (which the list's report passes over), at
// Keil's own key (HKEY_LOCAL_MACHINE's 32-bit view,
// its 64-bit view, then HKEY_CURRENT_USER), at the uninstall entries under
// HKEY_CURRENT_USER, and at the folders Keil_v5 and Keil at the root of each
// fixed drive (C:\Keil_v5, C:\Keil, D:\Keil_v5, ...; such a folder counts
// when it holds TOOLS.INI and is not itself a link, as any user may make
// folders there). The first root that `serves` wins; nullopt when none does.
std::optional<FoundKeil> LookFurtherForKeil(const std::function<bool(const std::string&)>& serves);

// Every root that those sources give, in that order (a usual folder only
// when it holds TOOLS.INI and is no link), whether it serves or not.
std::vector<FoundKeil> AllFurtherKeils();

// The Keil folder that holds the C51 folder `c51Path` ("C:\Keil_v5\C51\"
// gives "C:\Keil_v5"); empty when the path has no folder above C51.
std::string RootOfC51Folder(std::string_view c51Path);

// The source in words, for the log and /check: "Keil's own key
// HKEY_LOCAL_MACHINE\SOFTWARE\Keil\Products\C51 (32-bit view)".
std::string DescribeSource(const FoundKeil& found);

}  // namespace discovery
