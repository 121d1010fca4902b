// What a section would do, worked out without changing anything: what the
// kit's driver files meet in C51\BIN, the copy command, and TOOLS.INI's text
// before and after the section's edit. /check shows a plan; a run carries
// it out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/script.h"
#include "kit/kit.h"
#include "kit/program_file.h"

namespace app {

// A driver file of the kit, as the file of its name in C51\BIN stands.
enum class KitFileState {
  kAbsent,      // not there
  kSame,        // there with the kit's bytes
  kDiffers,     // there with other bytes: another version, another vendor's
  kUnreadable,  // one of the two cannot be read
};

struct KitFile {
  std::string name;       // as .\DLL lists it
  std::string nameThere;  // as C51\BIN lists its namesake (Windows ignores case)
  KitFileState state = KitFileState::kAbsent;
  // Another program holds the namesake open so that the copy cannot replace
  // it (its bytes differ and it cannot be opened for writing), or so that
  // nobody may even read it.
  bool held = false;
  // The file versions of the kit's file and of its namesake, where each is
  // a program file with a version resource.
  std::optional<kit::FileVersion> versionKit;
  std::optional<kit::FileVersion> versionThere;

  // Whether the kit's file is older than its namesake: both have a version,
  // and the one there is higher. Equal versions, or a side without one, are
  // not (a vendor's rebuild keeps its version; an unversioned file is the
  // vendor's to ship).
  bool Older() const { return versionKit && versionThere && *versionKit < *versionThere; }
};

// The kit's driver files against C51\BIN, in the order .\DLL lists them
// (by name, as Windows lists a folder).
struct KitFilesPlan {
  std::string bin;
  bool kitListed = false;  // .\DLL could be listed
  bool binListed = false;  // C51\BIN could be listed
  std::vector<KitFile> files;

  // <bin>\<the file's name there>: the file the copy writes.
  std::string PathThere(const KitFile& file) const { return bin + "\\" + file.nameThere; }
  // The file of that name as this look found it; nullptr when the look
  // could not tell (a folder that could not be listed, a name not found).
  const KitFile* Find(std::string_view name) const;
};
// <keilRoot>\C51\BIN, where the driver files go.
std::string BinFolderOf(const std::string& keilRoot);

// The kit's driver files against the C51\BIN of the Keil installation.
KitFilesPlan PlanKitFiles(const kit::Kit& kit, const std::string& keilRoot);

// Whether the plan's files are all held open by nobody.
bool NoneHeld(const KitFilesPlan& plan);

// The first path below the Keil root through which a write could land
// elsewhere: <keilRoot>\C51 or <keilRoot>\C51\BIN a reparse point of any
// kind, or one of `files` (TOOLS.INI, a driver file in C51\BIN) a symbolic
// link or a junction. nullopt: none. The root itself may be a link (an
// installation moved to another drive and linked back).
std::optional<std::string> LinkOnTheWay(const std::string& keilRoot, const std::vector<std::string>& files);

// LinkOnTheWay for all that a section may write: TOOLS.INI and the
// namesake of each kit file in C51\BIN.
std::optional<std::string> LinkBelowRoot(const kit::Kit& kit, const std::string& keilRoot);

// Whether the text may stand between double quotes on a command line:
// cmd.exe ends a quoted argument at a double quote and expands %NAME% even
// inside quotes, and a control character (a line break above all) can end
// the command. Everything else is plain text between the quotes.
bool IsSafeInQuotes(std::string_view text);

// Whether the run says each driver file as it writes it: a one-file kit
// does; a folder kit shows its copy as users know it (CopyLine).
bool SaysEachDriverFile(const kit::Kit& kit);

// The line that shows a folder kit's copy into <keilRoot>\C51\BIN:
// `copy .\DLL\* "<keilRoot>\C51\BIN"`. Shown only: the program writes the
// files itself, from the bytes the run loaded and checked, and no command
// line is ever made of a Keil folder.
std::string CopyLine(std::string_view keilRoot);

// How a section changes TOOLS.INI.
enum class EditKind {
  kAdd,      // a link section: each line added or put in place of its earlier copy
  kRemove,   // a remove section: each line's tagged lines dropped
  kTakeOut,  // /uninstall's link section: every line holding one of its tags taken out
};

struct ToolsIniChange {
  std::optional<std::string> after;   // nullopt: nothing to write
  std::vector<std::size_t> unplaced;  // kAdd: the body lines that found no place
  std::vector<std::string> removed;   // kTakeOut: the lines taken out, in file order
};

// The section's change to the text of TOOLS.INI. Pure.
ToolsIniChange PlanToolsIniChange(EditKind kind, ScriptBody body, std::string_view before);

// Whether the section writes TOOLS.INI at all: an add or a remove only with
// a line that is an entry, a take-out whenever a line holds a tag.
bool MayEditToolsIni(EditKind kind, ScriptBody body);

// Whether a Keil folder can take the driver of a link section.
enum class Fit {
  kTakes,       // C51\BIN there, and every line finds a place in TOOLS.INI
  kNoBin,       // no C51\BIN folder
  kNoToolsIni,  // an entry to write, and no TOOLS.INI to write it to
  kNoPlace,     // a line finds no place in TOOLS.INI (no [C51], no TDRV line)
  kUnreadable,  // TOOLS.INI cannot be read: nobody can tell before the edit
};

struct KeilFit {
  Fit fit = Fit::kTakes;
  std::vector<std::size_t> unplaced;  // kNoToolsIni, kNoPlace: the body lines without a place
};

// How the link section's lines fit the Keil folder, as its files stand now.
KeilFit FitOf(ScriptBody body, const std::string& keilRoot);

// Two versions as a kit's Version= gives them, by their leading dotted
// numbers compared as numbers (2.10 > 2.9), a missing part counting as 0
// (2.1 = 2.1.0); what follows the numbers does not count (2.1 beta = 2.1).
// Below zero when `a` is lower, zero when equal, above zero when higher;
// nullopt when either has no leading number.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

// What of the kit is older than what the Keil folder has: each file whose
// namesake has a higher version, and the version the kit's entry lists for
// the folder when it is higher than the kit's.
struct OlderDriver {
  std::vector<const KitFile*> files;
  std::optional<std::string> listed;
  bool Any() const { return !files.empty() || listed.has_value(); }
};
OlderDriver OlderThanThere(const KitFilesPlan& plan, const std::optional<std::string>& kitVersion,
                           const std::optional<std::string>& listedVersion);

}  // namespace app
