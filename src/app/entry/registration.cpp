#include "app/entry/registration.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "app/entry/kept_copy.h"
#include "app/words/messages.h"
#include "app/run/plan.h"
#include "app/words/run_log.h"
#include "app/run/run_options.h"
#include "app/words/say.h"
#include "discovery/uninstall_scan.h"
#include "kit/kit.h"
#include "kit/sha256.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

using platform::kCodePageAnsi;
using platform::kCodePageOwnText;
using platform::kCodePageUtf8;
using platform::RegistryTree;

// Where the entries stand: HKLM's uninstall key in the 64-bit view, for
// both programs.
std::string KeyPath(const std::string& keyName) { return std::string(discovery::kUninstallRoot) + "\\" + keyName; }
std::string FullKeyName(const std::string& keyName) { return "HKEY_LOCAL_MACHINE\\" + KeyPath(keyName); }

constexpr const char* kRootsValue = "LinkSetupRoots";

// A text value of an entry; nullopt when the entry or the value is not
// there.
std::optional<std::string> EntryValue(const std::string& keyPath, const char* valueName,
                                      unsigned codePage = kCodePageUtf8) {
  platform::RegKey key = nullptr;
  if (platform::OpenKey(RegistryTree::kMachine, keyPath, &key) != 0) return std::nullopt;
  std::optional<std::string> value = platform::ReadStringValue(key, valueName, codePage);
  platform::CloseKey(key);
  return value;
}

// Whether the entry is one that this program wrote.
bool IsOurs(const std::string& keyName) { return EntryValue(KeyPath(keyName), discovery::kKitMarkerValue).has_value(); }

// Two Keil folders are one when they are equal without regard to case.
bool SameFolder(std::string_view a, std::string_view b) { return toolsini::EqualsIgnoringCase(a, b); }

// The list as the entry holds it: "folder|version", the folder UTF-8 there.
std::vector<ListedFolder> ReadList(const std::string& keyName) {
  std::vector<ListedFolder> list;
  platform::RegKey key = nullptr;
  if (platform::OpenKey(RegistryTree::kMachine, KeyPath(keyName), &key) != 0) return list;
  const std::optional<std::vector<std::string>> texts = platform::ReadMultiStringValue(key, kRootsValue);
  platform::CloseKey(key);
  for (const std::string& text : texts.value_or(std::vector<std::string>{})) {
    const std::size_t bar = text.find('|');  // no folder name holds one
    if (bar == std::string::npos || bar == 0) continue;
    list.push_back({text.substr(0, bar), text.substr(bar + 1)});
  }
  return list;
}

// The listed folders' versions.
std::vector<std::string> VersionsOf(const std::vector<ListedFolder>& list) {
  std::vector<std::string> versions;
  for (const ListedFolder& listed : list) versions.push_back(listed.version);
  return versions;
}

bool WriteList(platform::RegKey key, const std::vector<ListedFolder>& list) {
  std::vector<std::string> texts;
  for (const ListedFolder& listed : list) texts.push_back(listed.folder + "|" + listed.version);
  return platform::SetMultiStringValue(key, kRootsValue, texts) == 0;
}

// The folder that an UninstallString of the earlier form names
// ("... \"/keil=FOLDER\"").
std::optional<std::string> NamedFolder(const std::optional<std::string>& uninstall) {
  if (!uninstall) return std::nullopt;
  constexpr std::string_view kNamed = "\"/keil=";
  const std::size_t start = uninstall->find(kNamed);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t end = uninstall->find('"', start + kNamed.size());
  if (end == std::string::npos) return std::nullopt;
  return uninstall->substr(start + kNamed.size(), end - start - kNamed.size());
}

// The folder that an entry of the earlier form names, when the key rule of
// that form over the kit's name and that folder gives the entry's own key
// name. That form hashed the folder's ANSI bytes: a folder that is not
// ASCII is tried in both forms.
std::optional<std::string> EarlierEntryFolder(const KitIdentity& kit, const std::string& keyName) {
  const std::optional<std::string> folder = NamedFolder(EntryValue(KeyPath(keyName), "UninstallString"));
  if (!folder) return std::nullopt;
  if (toolsini::EqualsIgnoringCase(FolderEntryKeyName(kit.name, *folder), keyName)) return folder;
  const std::optional<std::string> ansi = NamedFolder(EntryValue(KeyPath(keyName), "UninstallString", kCodePageAnsi));
  if (ansi && toolsini::EqualsIgnoringCase(FolderEntryKeyName(kit.name, *ansi), keyName)) return folder;
  return std::nullopt;
}

// Entries of the earlier form of this kit (the same name and publisher,
// both as written), with the folder each is for.
struct EarlierEntry {
  std::string keyName;
  ListedFolder listed;
};
std::vector<EarlierEntry> EarlierEntries(const KitIdentity& kit) {
  std::vector<EarlierEntry> found;
  platform::RegKey root = nullptr;
  if (platform::OpenKey(RegistryTree::kMachine, discovery::kUninstallRoot, &root) != 0) return found;
  const std::string keyName = EntryKeyName(kit);
  char name[platform::kRegTextBytes];
  for (unsigned long index = 0; platform::EnumSubKey(root, index, name, sizeof name) == 0; ++index) {
    if (toolsini::EqualsIgnoringCase(name, keyName)) continue;
    const std::string path = KeyPath(name);
    if (EntryValue(path, discovery::kKitMarkerValue) != kit.name) continue;
    if (EntryValue(path, "Publisher").value_or("") != kit.publisher) continue;
    if (const std::optional<std::string> folder = EarlierEntryFolder(kit, name)) {
      found.push_back({name, {*folder, EntryValue(path, "DisplayVersion").value_or("")}});
    }
  }
  platform::CloseKey(root);
  return found;
}

// The driver files' size in KiB, rounded up.
std::uint32_t DriverKib(const kit::Kit& kit) {
  return static_cast<std::uint32_t>((kit.DriverBytes() + 1023) / 1024);
}

// "2026-12-14 18:03:59" as "20261214".
std::string InstallDate() {
  std::string date;
  for (const char c : platform::LocalTimeText().substr(0, 10)) {
    if (c != '-') date.push_back(c);
  }
  return date;
}

// The list with each earlier entry's folder in front, as an older install,
// unless the list has it already.
std::vector<ListedFolder> WithEarlierEntries(const std::vector<EarlierEntry>& earlier,
                                             const std::vector<ListedFolder>& list) {
  std::vector<ListedFolder> folded;
  for (const EarlierEntry& entry : earlier) {
    const auto same = [&](const ListedFolder& own) { return SameFolder(own.folder, entry.listed.folder); };
    if (std::none_of(list.begin(), list.end(), same) && std::none_of(folded.begin(), folded.end(), same)) {
      folded.push_back(entry.listed);
    }
  }
  folded.insert(folded.end(), list.begin(), list.end());
  return folded;
}

// Moves an earlier entry's kept copy to its version's folder (unless that
// version has a copy there already), then deletes its own folder. False
// when its copy could not be moved: the earlier entry then stays, with its
// copy, for a later run.
bool MoveEarlierCopy(const std::string& keyName, const EarlierEntry& earlier) {
  const std::optional<KeptCopy> kept = KeptCopyOf(keyName, earlier.listed.version);
  const std::optional<std::string> programFiles = ProgramFilesFolder();
  if (!kept || !programFiles) return false;
  const std::string oldFolder = *programFiles + "\\LinkSetup\\" + earlier.keyName;
  const std::string oldFile = oldFolder + "\\LinkSetup.exe";
  if (platform::LinkKindOf(oldFolder) != platform::LinkKind::kNone) return true;  // never followed
  if (platform::IsFile(oldFile) && !platform::IsFile(kept->file)) {
    for (const std::string& folder : {kept->parent, kept->keyFolder, kept->folder}) {
      if (MakeFolder(folder)) return false;
    }
    if (!platform::ReplaceFileWith(oldFile, kept->file)) return false;
  }
  std::ignore = platform::RemoveFile(oldFile);
  std::ignore = platform::RemoveFolder(oldFolder);
  return true;
}

// Writes the entry's values for the list, whose last folder holds the
// latest install; its list last. False when one could not be written.
bool WriteEntry(platform::RegKey key, const KitIdentity& kit, const kit::Kit& files,
                const std::vector<ListedFolder>& list, const std::string& latestCopy) {
  const std::string& version = list.back().version;
  const std::string uninstall = "\"" + latestCopy + "\" /uninstall";
  bool written = true;
  const auto text = [&](const char* name, const std::string& value, unsigned codePage) {
    written = written && platform::SetStringValue(key, name, value, codePage) == 0;
  };
  const auto number = [&](const char* name, std::uint32_t value) {
    written = written && platform::SetDwordValue(key, name, value) == 0;
  };
  // An entry is never renamed: a name changed by hand stays.
  if (!EntryValue(KeyPath(EntryKeyName(kit)), "DisplayName")) text("DisplayName", kit.name, kCodePageUtf8);
  if (!version.empty()) text("DisplayVersion", version, kCodePageUtf8);
  if (!kit.publisher.empty()) text("Publisher", kit.publisher, kCodePageUtf8);
  text("InstallDate", InstallDate(), kCodePageAnsi);
  number("EstimatedSize", DriverKib(files));
  // Apps & features' Modify and Repair, and the package manager's repair,
  // run the latest version's kept copy with /repair.
  number("NoModify", 0);
  number("NoRepair", 0);
  text("ModifyPath", "\"" + latestCopy + "\" /repair", kCodePageOwnText);
  text("UninstallString", uninstall, kCodePageOwnText);
  text("QuietUninstallString", uninstall + " /S", kCodePageOwnText);
  // The mark that this program wrote the entry, then the list.
  text(discovery::kKitMarkerValue, kit.name, kCodePageUtf8);
  written = written && WriteList(key, list);
  return written;
}

// Opens the entry for writing; `created` tells whether it was made now.
std::optional<platform::RegKey> OpenEntry(const std::string& keyName, bool* created) {
  platform::RegKey key = nullptr;
  if (platform::CreateKey(RegistryTree::kMachine, KeyPath(keyName), &key, created) != 0) return std::nullopt;
  return key;
}

void WriteUtf8Field(Language language, const Message& message, const std::string& text) {
  Say(language, message);
  platform::WriteText(text + "\n", kCodePageUtf8);
}

}  // namespace

std::string EntryKeyName(const KitIdentity& kit) {
  return "LinkSetup_" + kit::Sha256Hex(kit.publisher + "|" + kit.name).substr(0, 16);
}

std::string EntryFullKeyName(const KitIdentity& kit) { return FullKeyName(EntryKeyName(kit)); }

std::string FolderEntryKeyName(std::string_view kitName, std::string_view keilRoot) {
  std::string root = WithoutTrailingBackslashes(keilRoot);
  for (char& c : root) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return "LinkSetup_" + kit::Sha256Hex(std::string(kitName) + "|" + root).substr(0, 16);
}

std::vector<ListedFolder> ListedFolders(const KitIdentity& kit) {
  const std::string keyName = EntryKeyName(kit);
  const std::vector<ListedFolder> list = IsOurs(keyName) ? ReadList(keyName) : std::vector<ListedFolder>{};
  return WithEarlierEntries(EarlierEntries(kit), list);
}

std::vector<ListedFolder> FoldInEarlierEntries(const KitIdentity& kit, const kit::Kit& files) {
  const std::string keyName = EntryKeyName(kit);
  const std::vector<ListedFolder> list = IsOurs(keyName) ? ReadList(keyName) : std::vector<ListedFolder>{};
  const std::vector<EarlierEntry> earlier = EarlierEntries(kit);
  if (earlier.empty()) return list;
  const std::vector<ListedFolder> folded = WithEarlierEntries(earlier, list);
  // The entry that lists them is written, and checked, first: a failed
  // write, or a run killed before the rest, leaves each earlier key and
  // its copy where they were, and a later run folds them in.
  if (folded.size() != list.size()) {
    const std::optional<KeptCopy> latest = ExistingKeptCopyOf(keyName, folded.back().version);
    bool created = false;
    const std::optional<platform::RegKey> key = OpenEntry(keyName, &created);
    const bool written = latest && key && WriteEntry(*key, kit, files, folded, latest->file);
    if (key) platform::CloseKey(*key);
    if (!written) {
      if (created) std::ignore = platform::DeleteKey(RegistryTree::kMachine, KeyPath(keyName));
      LogOnly("the earlier entries could not be folded into " + FullKeyName(keyName));
      return list;
    }
  }
  for (const EarlierEntry& entry : earlier) {
    if (!MoveEarlierCopy(keyName, entry)) continue;
    if (platform::DeleteKey(RegistryTree::kMachine, KeyPath(entry.keyName)) != 0) continue;
    LogOnly("folded the entry " + FullKeyName(entry.keyName) + " into " + FullKeyName(keyName));
  }
  return folded;
}

std::optional<std::string> ListedVersion(const KitIdentity& kit, const std::string& keilRoot) {
  const std::string root = KeilFolderOf(keilRoot);
  std::optional<std::string> version;
  for (const ListedFolder& listed : ListedFolders(kit)) {
    if (SameFolder(listed.folder, root)) version = listed.version;
  }
  return version;
}

OlderDriver OlderDriverIn(const KitFilesPlan& plan, const RunState& state) {
  if (!state.identity) return OlderThanThere(plan, std::nullopt, std::nullopt);
  return OlderThanThere(plan, state.identity->version, ListedVersion(*state.identity, state.keilRoot));
}

std::optional<std::string> KeptCopyPath(const KitIdentity& kit, std::string_view version) {
  const std::optional<KeptCopy> kept = ExistingKeptCopyOf(EntryKeyName(kit), version);
  if (!kept) return std::nullopt;
  return kept->file;
}

void PrepareRegistration(RunState& state) {
  if (!state.identity || state.options.repair || state.preparedCopy) return;
  const std::optional<KeptCopy> kept = KeptCopyOf(EntryKeyName(*state.identity), state.identity->version);
  if (!kept || state.keptThisRun == kept->file) return;
  if (state.kit.DriverBytes() >= kLongStepBytes) {
    SayProgress(state.language(), messages::kKeepingCopy, {Megabytes(state.kit.DriverBytes())});
  }
  state.preparedCopy = PrepareKeptCopy(*kept, state.kit);
}

void RegisterKit(RunState& state) {
  const KitIdentity& kit = *state.identity;
  const std::string root = KeilFolderOf(state.keilRoot);
  const std::string keyName = EntryKeyName(kit);
  const Language language = state.options.language;
  const auto fail = [&](const Phrase& reason) {
    WriteField(language, messages::kRegisterFailed, FullKeyName(keyName));
    SayReason(language, reason);
    LogOnly("not registered: " + TextOf(Language::kEnglish, reason));
    state.failed = true;
  };
  if (!IsSafeInQuotes(root)) return fail(messages::kReasonKeilUnsafe);
  const std::optional<KeptCopy> kept = KeptCopyOf(keyName, kit.version);
  if (!kept) return fail(messages::kReasonNoProgramFiles);
  std::vector<ListedFolder> list = FoldInEarlierEntries(kit, state.kit);
  std::erase_if(list, [&](const ListedFolder& listed) { return SameFolder(listed.folder, root); });
  list.push_back({root, kit.version});

  const bool copyWasThere = platform::IsFile(kept->file);
  if (state.keptThisRun != kept->file) {
    // Written while the driver files went to the disk; here and now where
    // it was not.
    if (state.preparedCopy && state.preparedCopy->kept.file != kept->file) state.preparedCopy.reset();
    PrepareRegistration(state);
    if (!state.preparedCopy) return fail(messages::kReasonNoProgramFiles);
    const std::optional<Phrase> reason = PlaceKeptCopy(*state.preparedCopy);
    state.preparedCopy.reset();
    if (reason) return fail(*reason);
    state.keptThisRun = kept->file;
  }
  bool created = false;
  const std::optional<platform::RegKey> key = OpenEntry(keyName, &created);
  const bool written = key && WriteEntry(*key, kit, state.kit, list, kept->file);
  if (key) platform::CloseKey(*key);
  if (!written) {
    // A new entry goes whole again, with the copy it kept.
    if (created) {
      std::ignore = platform::DeleteKey(RegistryTree::kMachine, KeyPath(keyName));
      if (!copyWasThere) {
        std::ignore = RemoveKeptCopy(*kept);
        state.keptThisRun.clear();
      }
    }
    return fail(messages::kReasonRegistryRefusedValue);
  }
  if (std::optional<Phrase> reason = RemoveUnneededCopies(keyName, VersionsOf(list))) {
    LogOnly("kept copy not removed: " + TextOf(Language::kEnglish, *reason));
  }
  WriteUtf8Field(language, messages::kRegistered, EntryValue(KeyPath(keyName), "DisplayName").value_or(kit.name));
  LogOnly("registered: " + FullKeyName(keyName) + " for " + root + ", the kit kept as " + kept->file);
}

bool UnregisterKit(RunState& state, const std::string& keilRoot) {
  if (!state.identity) return false;
  const KitIdentity& kit = *state.identity;
  const std::string keyName = EntryKeyName(kit);
  const std::string root = KeilFolderOf(keilRoot);
  std::vector<ListedFolder> list = FoldInEarlierEntries(kit, state.kit);
  // Only an entry of ours that lists this folder.
  if (!IsOurs(keyName)) return false;
  const std::size_t before = list.size();
  std::erase_if(list, [&](const ListedFolder& listed) { return SameFolder(listed.folder, root); });
  if (list.size() == before) return false;
  const std::string displayName = EntryValue(KeyPath(keyName), "DisplayName").value_or(kit.name);
  const Language language = state.options.language;
  const auto fail = [&](const Phrase& reason) {
    WriteField(language, messages::kRegisterFailed, FullKeyName(keyName));
    SayReason(language, reason);
    LogOnly("not removed from Apps & features: " + TextOf(Language::kEnglish, reason));
    state.failed = true;
    return false;
  };
  // The key (or the folder in its list) first, then the kept copies: an
  // entry never points at a copy that is gone.
  if (list.empty()) {
    if (platform::DeleteKey(RegistryTree::kMachine, KeyPath(keyName)) != 0) return fail(messages::kReasonRegistryRefused);
  } else {
    const std::optional<KeptCopy> latest = ExistingKeptCopyOf(keyName, list.back().version);
    bool created = false;
    const std::optional<platform::RegKey> key = OpenEntry(keyName, &created);
    const bool written = latest && key && WriteEntry(*key, kit, state.kit, list, latest->file);
    if (key) platform::CloseKey(*key);
    if (!written) return fail(messages::kReasonRegistryRefusedValue);
  }
  if (std::optional<Phrase> reason = RemoveUnneededCopies(keyName, VersionsOf(list))) return fail(*reason);
  if (list.empty()) {
    WriteUtf8Field(language, messages::kUnregistered, displayName);
    LogOnly("removed from Apps & features: " + FullKeyName(keyName));
  } else {
    LogOnly("taken out of " + FullKeyName(keyName) + "'s list: " + root);
  }
  return true;
}

std::optional<Phrase> ShowRegistration(const RunState& state) { return ShowRegistrationOf(state, {state.keilRoot}); }

std::optional<Phrase> ShowRegistrationOf(const RunState& state, const std::vector<std::string>& roots) {
  if (!state.identity || roots.empty()) return std::nullopt;
  const Language language = state.options.language;
  const KitIdentity& kit = *state.identity;
  const std::string root = KeilFolderOf(roots.front());
  const std::string keyName = EntryKeyName(kit);
  const std::string fullKeyName = FullKeyName(keyName);
  const std::optional<KeptCopy> kept = KeptCopyOf(keyName, kit.version);
  std::vector<ListedFolder> list = IsOurs(keyName) ? ReadList(keyName) : std::vector<ListedFolder>{};
  const std::vector<EarlierEntry> earlier = EarlierEntries(kit);
  for (const EarlierEntry& entry : earlier) list.insert(list.begin(), entry.listed);
  // What the entry lists, once the earlier entries are folded in.
  const auto sayList = [&] {
    for (const EarlierEntry& entry : earlier) {
      Say(language, messages::kWouldFoldIn, {FullKeyName(entry.keyName), entry.listed.folder});
    }
    if (list.empty()) return Say(language, messages::kListsNoFolder, {fullKeyName});
    Say(language, messages::kListsFolders, {fullKeyName, Number(list.size())});
    std::string listed;
    for (const ListedFolder& folder : list) listed += "\n    " + folder.folder + "|" + folder.version;
    platform::WriteText(listed + "\n", kCodePageOwnText);
  };
  if (state.options.uninstall) {
    const bool isListed = std::any_of(list.begin(), list.end(),
                                      [&](const ListedFolder& folder) { return SameFolder(folder.folder, root); });
    if (!isListed) return std::nullopt;
    sayList();
    Say(language, messages::kWouldTakeOutOfList, {root});
    return std::nullopt;
  }
  for (const std::string& each : roots) {
    if (!IsSafeInQuotes(KeilFolderOf(each))) return Phrase(messages::kKeilFolderUnsafeToRegister);
  }
  Say(language, messages::kWouldRegister, {fullKeyName, KitText(kit.name)});
  sayList();
  for (const std::string& each : roots) Say(language, messages::kWouldList, {KeilFolderOf(each), KitText(kit.version)});
  Say(language, messages::kWouldKeepCopy,
      {kept ? Arg(kept->file) : Arg(Phrase(messages::kNoProgramFilesShown))});
  return std::nullopt;
}

}  // namespace app
