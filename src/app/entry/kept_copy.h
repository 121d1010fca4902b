// The kept copies of a named kit: one program file per version, where only
// administrators can write (<Program Files>\LinkSetup\<key>\<version>), which
// Windows runs to take the driver out again: their folders, writing and
// removing them, and starting another version's copy.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/run_options.h"
#include "app/words/say.h"
#include "kit/kit.h"
#include "platform/platform.h"

namespace app {

// The kept copies' place for an entry, and one version's copy.
struct KeptCopy {
  std::string parent;     // <Program Files>\LinkSetup
  std::string keyFolder;  // ...\<key name>
  std::string folder;     // ...\<key name>\<version>
  std::string file;       // ...\<key name>\<version>\LinkSetup.exe
};

// The folder without its trailing backslashes.
std::string WithoutTrailingBackslashes(std::string_view path);

// <Program Files> from the registry, never from the environment, which a
// standard user can set: HKLM's ProgramFilesDir in the 64-bit view.
std::optional<std::string> ProgramFilesFolder();

// The folder of a version's kept copy, below the entry's own: the version
// itself when it is digits, lower-case ASCII letters and ".-_+" (no device
// name, no trailing dot); else those characters kept, any other "_", and
// "~" with eight hexadecimal digits of SHA-256 of the version as written.
// Two versions that differ, even in case alone, never share one. A copy
// that an earlier release kept under its own name for a version is still
// found and used.
std::string VersionFolder(std::string_view version);

// Where this release keeps the copy of a version of the entry `keyName`;
// nullopt when there is no Program Files folder in the registry.
std::optional<KeptCopy> KeptCopyOf(const std::string& keyName, std::string_view version);

// The copy a version has: where this release keeps it, else where an
// earlier release kept it, when that one is there.
std::optional<KeptCopy> ExistingKeptCopyOf(const std::string& keyName, std::string_view version);

// A folder of the kept copy's way: made when missing; never a link. The
// reason when it cannot be.
std::optional<Phrase> MakeFolder(const std::string& folder);

// A kept copy written beside its place and on its way to the disk
// (platform::FlushBeside), while the run goes on with its other work; its
// folders held until it is placed. One never placed goes again with it,
// and so do the folders made for it.
struct PreparedCopy {
  PreparedCopy() = default;
  PreparedCopy(const PreparedCopy&) = delete;
  PreparedCopy& operator=(const PreparedCopy&) = delete;
  ~PreparedCopy();

  KeptCopy kept;
  std::unique_ptr<platform::HeldFolders> held = std::make_unique<platform::HeldFolders>();
  std::vector<std::string> made;  // the folders it made, outermost first
  std::string fresh;              // the new file beside kept.file; empty: none to move
  platform::FileCloser file;      // open until it is on the disk
  std::optional<Phrase> failure;  // why it could not be written
  bool placed = false;
};

// Writes the kept copy beside its place: a one-file kit byte for byte (its
// signature stays), a folder kit packed into one. A failure is kept for
// PlaceKeptCopy to say.
std::shared_ptr<PreparedCopy> PrepareKeptCopy(const KeptCopy& kept, const kit::Kit& kit);
// Moves it into place once it is on the disk. The reason when it cannot, or
// could not be written.
std::optional<Phrase> PlaceKeptCopy(PreparedCopy& prepared);

// Deletes a kept copy and its folder. One that is the running program
// cannot delete itself: it goes under a new name, and that and its folder
// at the next restart. The reason when it failed.
std::optional<Phrase> RemoveKeptCopy(const KeptCopy& kept);

// Deletes the kept copies of the versions that no listed folder holds
// (`versions`: the listed folders' versions); all of them for none, and then
// the entry's folder and <Program Files>\LinkSetup when no other kit keeps a
// copy there (at the next restart where the running copy holds them).
std::optional<Phrase> RemoveUnneededCopies(const std::string& keyName, const std::vector<std::string>& versions);

// Starts another version's kept copy to take out one Keil folder (with
// options.repair: to repair it), with the run's /lang= and /log= (the log by
// its full path; it takes appends from several processes), and again
// without them when the copy refuses them (a release before those
// arguments answers 1639). A repair also passes /force when the run has it;
// a copy of a release before /repair, which refuses it, is started again to
// install its kit into the folder: what an install of that version leaves
// is what a repair puts back. Its exit code, -1 when it could not be started.
int RunKeptCopy(const std::string& kept, const std::string& folder, const RunOptions& options, const kit::Kit& kit);

}  // namespace app
