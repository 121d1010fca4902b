// A named kit is installed like a program: one entry under Windows'
// uninstall key per kit (Apps & features, detection rules of deployment
// tools), which lists the Keil installations it is in, with a copy of the
// kit per version kept where only administrators can write, which Windows
// runs to take the driver out again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/entry/kept_copy.h"
#include "app/run/plan.h"
#include "app/run/run_state.h"
#include "app/words/say.h"
#include "app/run/script.h"

namespace app {

// The entry's key name: "LinkSetup_" and the first 16 hexadecimal digits of
// SHA-256 of "Publisher|Name" (the kit section's values as written). The
// same kit gives the same key wherever it is installed: a reinstall or an
// upgrade updates it; another publisher's kit of the same name gets another.
std::string EntryKeyName(const KitIdentity& kit);

// The entry's key as the registry editor names it:
// "HKEY_LOCAL_MACHINE\SOFTWARE\...\Uninstall\<EntryKeyName>".
std::string EntryFullKeyName(const KitIdentity& kit);

// The key name of an entry of the earlier form, one per kit and Keil
// folder: SHA-256 of the kit's name, "|", and the folder (ASCII letters in
// lower case, without trailing backslashes).
std::string FolderEntryKeyName(std::string_view kitName, std::string_view keilRoot);

// A Keil installation the kit is in, as its entry lists it: the folder (in
// the form /keil= is read into) and the kit's version there.
struct ListedFolder {
  std::string folder;
  std::string version;
};

// The folders the kit's entry lists, in the order of their installs (the
// latest last), entries of the earlier form in front, as older installs;
// read only. Empty when the kit has no entry.
std::vector<ListedFolder> ListedFolders(const KitIdentity& kit);

// The same list, for a run that changes the machine: the entries of the
// earlier form are folded into the kit's entry first (it is rewritten,
// its size that of `files`' driver files; their kept copies move to the
// entry's folder, and their keys go).
std::vector<ListedFolder> FoldInEarlierEntries(const KitIdentity& kit, const kit::Kit& files);

// The version that the kit's entry lists for the Keil folder (or an entry
// of the earlier form has for it), read only: nothing is folded or written.
// nullopt when neither lists the folder.
std::optional<std::string> ListedVersion(const KitIdentity& kit, const std::string& keilRoot);

// What of the run's kit is older than the Keil folder that the state names
// has: files of a lower version than their namesakes in `plan`, and the
// kit's Version= below the one its entry lists for the folder.
OlderDriver OlderDriverIn(const KitFilesPlan& plan, const RunState& state);

// The kept copy of a version of the kit; nullopt when there is no Program
// Files folder in the registry.
std::optional<std::string> KeptCopyPath(const KitIdentity& kit, std::string_view version);

// After a link section of a named kit has landed: keeps the copy of this
// version of the kit, adds or updates the Keil folder in the entry, writes
// the entry, then says so; a failure is said with the key and fails the
// run, and the driver stays.
void RegisterKit(RunState& state);

// A named kit's kept copy written beside its place while the driver files
// go to the disk (state.preparedCopy), for RegisterKit to place; it goes
// again with the state otherwise. Nothing where the run registers nothing
// or wrote that copy already.
void PrepareRegistration(RunState& state);

// After /uninstall left nothing of the kit in `keilRoot`, or found that
// folder gone: takes the folder out of the entry's list; the entry and every
// kept copy go when the list is empty (a kept copy that is the running
// program is deleted at the next restart), a copy no listed folder needs
// goes. False when the kit is not registered for that folder, or the
// removal failed (said).
bool UnregisterKit(RunState& state, const std::string& keilRoot);

// /check: says what a run would register, the folders listed and where the
// copy would go, or, with /uninstall, what it would remove. A warning when
// the kit could not be registered.
std::optional<Phrase> ShowRegistration(const RunState& state);

// The same for an install into each of `roots`, in that order, in one run
// (/check /all): the entry as the run would leave it.
std::optional<Phrase> ShowRegistrationOf(const RunState& state, const std::vector<std::string>& roots);

}  // namespace app
