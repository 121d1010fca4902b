#include "app/registration.h"

#include <optional>
#include <vector>

#include "app/kit.h"
#include "app/messages.h"
#include "app/program_file.h"
#include "app/pack.h"
#include "app/plan.h"
#include "app/run_log.h"
#include "app/sha256.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

using platform::kCodePageAnsi;
using platform::kCodePageUtf8;
using platform::RegistryTree;

// Where the entries stand: HKLM's uninstall key in the 64-bit view, for
// both programs.
std::string KeyPath(const std::string& keyName) { return std::string(discovery::kUninstallRoot) + "\\" + keyName; }
std::string FullKeyName(const std::string& keyName) { return "HKEY_LOCAL_MACHINE\\" + KeyPath(keyName); }

// <Program Files> from the registry, never from the environment, which a
// standard user can set: HKLM's ProgramFilesDir in the 64-bit view.
std::optional<std::string> ProgramFilesFolder() {
  platform::RegKey key = nullptr;
  if (platform::OpenKey(RegistryTree::kMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", &key) != 0) {
    return std::nullopt;
  }
  char folder[platform::kRegTextSize];
  unsigned long byteCount = 0;
  const bool read = discovery::ReadTextValue(key, "ProgramFilesDir", folder, &byteCount);
  platform::CloseKey(key);
  if (!read || folder[0] == '\0') return std::nullopt;
  return WithoutTrailingBackslashes(folder);
}

// The kept copy's folder and file for an entry.
struct KeptCopy {
  std::string parent;  // <Program Files>\LinkSetup
  std::string folder;  // ...\<key name>
  std::string file;    // ...\<key name>\LinkSetup.exe
};

std::optional<KeptCopy> KeptCopyOf(const std::string& keyName) {
  const std::optional<std::string> programFiles = ProgramFilesFolder();
  if (!programFiles) return std::nullopt;
  KeptCopy kept;
  kept.parent = *programFiles + "\\LinkSetup";
  kept.folder = kept.parent + "\\" + keyName;
  kept.file = kept.folder + "\\LinkSetup.exe";
  return kept;
}

// A text value of an entry; nullopt when the entry or the value is not
// there.
std::optional<std::string> EntryValue(const std::string& keyPath, const char* valueName) {
  platform::RegKey key = nullptr;
  if (platform::OpenKey(RegistryTree::kMachine, keyPath, &key) != 0) return std::nullopt;
  std::optional<std::string> value = platform::ReadStringValue(key, valueName, kCodePageUtf8);
  platform::CloseKey(key);
  return value;
}

// Whether another entry of ours already shows this kit's name (another
// Keil folder).
bool NameTakenElsewhere(const KitIdentity& kit, const std::string& keyName) {
  platform::RegKey root = nullptr;
  if (platform::OpenKey(RegistryTree::kMachine, discovery::kUninstallRoot, &root) != 0) return false;
  bool taken = false;
  char name[platform::kRegTextSize];
  for (unsigned long index = 0; !taken && platform::EnumSubKey(root, index, name, sizeof name) == 0; ++index) {
    if (toolsini::EqualsIgnoringCase(name, keyName)) continue;
    taken = EntryValue(KeyPath(name), discovery::kKitMarkerValue) == kit.name;
  }
  platform::CloseKey(root);
  return taken;
}

// The name Apps & features shows: the kit's, with the Keil folder when
// another entry shows that name already. An entry is never renamed.
std::string DisplayNameFor(const KitIdentity& kit, const std::string& keyName, const std::string& root) {
  if (std::optional<std::string> shown = EntryValue(KeyPath(keyName), "DisplayName")) return *shown;
  if (!NameTakenElsewhere(kit, keyName)) return kit.name;
  return kit.name + " (" + platform::ToUtf8(root, kCodePageAnsi) + ")";
}

// A folder of the kept copy's way: made when missing; never a link.
std::optional<std::string> MakeFolder(const std::string& folder) {
  if (platform::LinkKindOf(folder) != platform::LinkKind::kNone) return folder + " is a link";
  if (!platform::IsFolder(folder) && !platform::CreateFolder(folder)) return folder + " cannot be made";
  return std::nullopt;
}

// The bytes of the program's file, when they are the program that runs.
std::optional<std::string> OwnBytes() {
  std::string bytes;
  if (!platform::ReadOwnFile(&bytes)) return std::nullopt;
  if (!FileMatchesImage(bytes, platform::OwnImage(), platform::OwnImageBase())) return std::nullopt;
  return bytes;
}

// Writes the kept copy: a one-file kit byte for byte (its signature stays),
// a folder kit packed into one. The reason when it cannot.
std::optional<std::string> KeepCopy(const KeptCopy& kept) {
  for (const std::string& folder : {kept.parent, kept.folder}) {
    if (std::optional<std::string> refused = MakeFolder(folder)) return refused;
  }
  if (platform::LinkKindOf(kept.file) == platform::LinkKind::kLink) return kept.file + " is a link";
  // Run from the kept copy itself: it is in place already.
  if (OneFileKit() != nullptr && IsRunningProgram(kept.file)) return std::nullopt;
  const std::optional<std::string> own = OwnBytes();
  if (!own) return "the program's file is not the program that runs (it was replaced since the run started)";
  if (OneFileKit() != nullptr) {
    if (!toolsini::WriteInPlace(kept.file, *own)) return kept.file + " cannot be written";
    return std::nullopt;
  }
  FolderKit kit;
  if (std::optional<std::string> reason = ReadFolderKit(&kit)) return reason;
  const std::optional<std::string> image = WithoutSignature(*own);
  KitToc toc;
  if (!image || !WritePackedProgram(*image, kit.script, std::move(kit.files), kept.file, &toc)) {
    return kept.file + " cannot be written";
  }
  return std::nullopt;
}

// The driver files' size in KiB, rounded up.
std::uint32_t DriverKib() {
  std::uint64_t bytes = 0;
  std::vector<std::string> names;
  if (ListKitFiles(&names)) {
    for (const std::string& name : names) {
      std::string file;
      if (ReadKitFile(name, &file) == platform::ReadResult::kRead) bytes += file.size();
    }
  }
  return static_cast<std::uint32_t>((bytes + 1023) / 1024);
}

// "2026-12-14 18:03:59" as "20261214".
std::string InstallDate() {
  std::string date;
  for (const char c : platform::LocalTimeText().substr(0, 10)) {
    if (c != '-') date.push_back(c);
  }
  return date;
}

// Writes the entry's values; false when one could not be written.
bool WriteEntry(const std::string& keyName, const KitIdentity& kit, const std::string& displayName,
                const std::string& root, const std::string& keptFile) {
  platform::RegKey key = nullptr;
  bool created = false;
  if (platform::CreateKey(RegistryTree::kMachine, KeyPath(keyName), &key, &created) != 0) return false;
  const std::string uninstall = "\"" + keptFile + "\" /uninstall \"/keil=" + root + "\"";
  bool written = true;
  const auto text = [&](const char* name, const std::string& value, unsigned codePage) {
    written = written && platform::SetStringValue(key, name, value, codePage) == 0;
  };
  const auto number = [&](const char* name, std::uint32_t value) {
    written = written && platform::SetDwordValue(key, name, value) == 0;
  };
  text("DisplayName", displayName, kCodePageUtf8);
  if (!kit.version.empty()) text("DisplayVersion", kit.version, kCodePageUtf8);
  if (!kit.publisher.empty()) text("Publisher", kit.publisher, kCodePageUtf8);
  text("InstallDate", InstallDate(), kCodePageAnsi);
  number("EstimatedSize", DriverKib());
  number("NoModify", 1);
  number("NoRepair", 1);
  text("UninstallString", uninstall, kCodePageAnsi);
  text("QuietUninstallString", uninstall + " /S", kCodePageAnsi);
  // Last: the mark that this program wrote the entry.
  text(discovery::kKitMarkerValue, kit.name, kCodePageUtf8);
  platform::CloseKey(key);
  return written;
}

void WriteUtf8Field(std::string_view message, const std::string& text) {
  platform::WriteText(message, platform::kCodePageGbk);
  platform::WriteText(text + "\n", kCodePageUtf8);
}

}  // namespace

std::string WithoutTrailingBackslashes(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

std::string EntryKeyName(const KitIdentity& kit, std::string_view keilRoot) {
  std::string root = WithoutTrailingBackslashes(keilRoot);
  for (char& c : root) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return "LinkSetup_" + Sha256Hex(kit.name + "|" + root).substr(0, 16);
}

void RegisterKit(RunState& state) {
  const KitIdentity& kit = *state.kit;
  const std::string root = WithoutTrailingBackslashes(state.keilRoot);
  const std::string keyName = EntryKeyName(kit, root);
  const auto fail = [&](const std::string& reason) {
    WriteField(messages::kRegisterFailed, FullKeyName(keyName));
    LogOnly("not registered: " + reason);
    state.failed = true;
  };
  if (!IsSafeInQuotes(root)) {
    return fail("the Keil folder holds a double quote, a percent sign or a control character: it is never put on "
                "a command line");
  }
  const std::optional<KeptCopy> kept = KeptCopyOf(keyName);
  if (!kept) return fail("the Program Files folder is not in the registry");
  if (std::optional<std::string> reason = KeepCopy(*kept)) return fail(*reason);
  const std::string displayName = DisplayNameFor(kit, keyName, root);
  if (!WriteEntry(keyName, kit, displayName, root, kept->file)) return fail("the registry refused a value");
  WriteUtf8Field(messages::kRegistered, displayName);
  LogOnly("registered: " + FullKeyName(keyName) + ", the kit kept as " + kept->file);
}

bool UnregisterKit(RunState& state, const std::string& keilRoot) {
  if (!state.kit) return false;
  const std::string root = WithoutTrailingBackslashes(keilRoot);
  const std::string keyName = EntryKeyName(*state.kit, root);
  // Only an entry of ours: one that this program wrote.
  if (!EntryValue(KeyPath(keyName), discovery::kKitMarkerValue)) return false;
  const std::string displayName = EntryValue(KeyPath(keyName), "DisplayName").value_or(state.kit->name);
  const auto fail = [&](const std::string& reason) {
    WriteField(messages::kRegisterFailed, FullKeyName(keyName));
    LogOnly("not removed from Apps & features: " + reason);
    state.failed = true;
    return false;
  };
  const std::optional<KeptCopy> kept = KeptCopyOf(keyName);
  if (!kept) return fail("the Program Files folder is not in the registry");
  for (const std::string& folder : {kept->parent, kept->folder}) {
    if (platform::LinkKindOf(folder) != platform::LinkKind::kNone) return fail(folder + " is a link");
  }
  if (platform::IsFile(kept->file) || platform::LinkKindOf(kept->file) == platform::LinkKind::kLink) {
    if (IsRunningProgram(kept->file)) {
      // A running program cannot delete its own file: it goes under a new
      // name, and that and its folder at the next restart.
      platform::ReleaseOwnFile();
      const std::string parked = kept->folder + "\\" + platform::RandomName() + ".remove";
      if (!platform::ReplaceFileWith(kept->file, parked) || !platform::DeleteAtRestart(parked) ||
          !platform::DeleteAtRestart(kept->folder)) {
        return fail(kept->file + " cannot be marked for deletion");
      }
      LogOnly("the kept copy " + kept->file + " is deleted at the next restart");
    } else {
      if (!platform::RemoveFile(kept->file)) return fail(kept->file + " cannot be deleted");
      std::ignore = platform::RemoveFolder(kept->folder);
      LogOnly("deleted the kept copy " + kept->file);
    }
  }
  std::ignore = platform::RemoveFolder(kept->parent);  // when no other kit keeps a copy there
  if (platform::DeleteKey(RegistryTree::kMachine, KeyPath(keyName)) != 0) return fail("the registry refused");
  WriteUtf8Field(messages::kUnregistered, displayName);
  LogOnly("removed from Apps & features: " + FullKeyName(keyName));
  return true;
}

std::optional<std::string> ShowRegistration(const RunState& state) {
  if (!state.kit) return std::nullopt;
  const std::string root = WithoutTrailingBackslashes(state.keilRoot);
  const std::string keyName = EntryKeyName(*state.kit, root);
  const std::optional<KeptCopy> kept = KeptCopyOf(keyName);
  const std::string keptFile = kept ? kept->file : "(no Program Files folder in the registry)";
  if (state.options.uninstall) {
    if (!EntryValue(KeyPath(keyName), discovery::kKitMarkerValue)) return std::nullopt;
    platform::WriteText("would remove " + FullKeyName(keyName) + " and the kept copy " + keptFile +
                            " when nothing of the kit is left\n",
                        kCodePageAnsi);
    return std::nullopt;
  }
  if (!IsSafeInQuotes(root)) {
    return "the Keil folder holds a double quote, a percent sign or a control character: the kit would not be "
           "registered";
  }
  platform::WriteText("would register in Apps & features: " + FullKeyName(keyName) + ", shown as ", kCodePageAnsi);
  platform::WriteText(DisplayNameFor(*state.kit, keyName, root) + "\n", kCodePageUtf8);
  platform::WriteText("would keep a copy of the kit as " + keptFile + "\n", kCodePageAnsi);
  return std::nullopt;
}

}  // namespace app
