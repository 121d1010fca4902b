// The handlers of the install script's three section kinds, and what a run
// carries from one section to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_options.h"

namespace app {

// The script's lines in file order, without line ends.
using ScriptLines = std::vector<std::string>;

// The lines between a section's begin line and its end line (or the end of
// the script), without line ends; a range of the run's ScriptLines.
using ScriptBody = std::span<const std::string>;

// A link or remove line's tag, with the script line it stands on (from 1).
struct ScriptTag {
  std::size_t lineNumber;
  std::string tag;
};

struct RunState {
  RunState(const RunOptions& runOptions, const ScriptLines& scriptLines)
      : options(runOptions), mode(runOptions.mode), script(scriptLines) {}

  // The script line number (from 1) of a line of `script`.
  std::size_t LineNumber(const std::string& line) const {
    return static_cast<std::size_t>(&line - script.data()) + 1;
  }

  const RunOptions options;
  const Mode mode;
  const ScriptLines& script;
  // Set by each link section that finds Keil; read by later sections.
  std::string keilRoot;
  std::string toolsIniPath;
  // A step that the script asked for did not happen.
  bool failed = false;
  // A link section found no Keil installation (or not the one named).
  bool noKeil = false;
  // Another LinkSetup kept a TOOLS.INI busy for longer than the run waits.
  bool lockBusy = false;
  // How long this run has waited for other runs so far, over all sections.
  std::uint64_t lockWaitedMs = 0;
  bool saidWaiting = false;

  // /check only: the TOOLS.INI at plannedPath as the sections so far would
  // have left it (nullopt: it cannot be read), the tags of every link and
  // remove line of the script, and the warnings so far.
  std::string plannedPath;
  std::optional<std::string> plannedToolsIni;
  std::vector<ScriptTag> entryTags;
  int warnings = 0;
};

// Writes each body line and a LF under console code page 65001, then "\n\n"
// when the section was closed by its end line; the code page comes back.
void RunPrintSection(ScriptBody body, bool closed);

// How long a run waits in all for other runs that hold a TOOLS.INI, and how
// often it looks again meanwhile.
inline constexpr std::uint64_t kLockWaitMs = 30000;
inline constexpr unsigned kLockPollMs = 100;
// Beside TOOLS.INI while a LinkSetup works on it.
inline constexpr std::string_view kLockSuffix = ".linksetup-lock";

// Scans for Keil installations, reports them, chooses one (the /keil=
// folder, else the last one listed whose folder holds C51\BIN, else the
// last one), warns while Keil uVision runs, copies the driver files into
// its C51\BIN and adds the body's lines to its TOOLS.INI, whose path it
// leaves in the state; with /uninstall it takes them out again. False when
// the run is to end at once: no Keil installation, or another run kept
// TOOLS.INI busy.
bool RunLinkSection(ScriptBody body, RunState& state);

// Removes the body's lines from the TOOLS.INI that the latest link section
// chose; before any link section nothing changes. False when another run
// kept TOOLS.INI busy: the run is to end at once.
bool RunRemoveSection(ScriptBody body, RunState& state);

// The Keil installation that a link section serves among the records (in
// scan order): the last one whose folder holds C51\BIN, else the last one.
// Its index; the records must not be empty.
std::size_t ChooseKeilRecord(const std::vector<std::string>& locations);

// The kit's driver files: every file of this folder goes into C51\BIN.
inline constexpr std::string_view kDriverFolder = ".\\DLL";

// A driver file of the kit, as the file of its name in C51\BIN stands.
enum class KitFileState {
  kAbsent,      // not there
  kSame,        // there with the kit's bytes
  kDiffers,     // there with other bytes: another version, another vendor's
  kUnreadable,  // one of the two cannot be read
};
KitFileState StateOfKitFile(const std::string& name, const std::string& bin);

// The driver files of .\DLL that are not in `bin` with the same bytes
// (none when .\DLL cannot be listed).
std::vector<std::string> FilesNotCopied(const std::string& bin);

// Writes a message, then a field of the system's ANSI code page, then a LF.
void WriteField(std::string_view message, std::string_view field);

// The command line that copies every file of .\DLL into <keilRoot>\C51\BIN,
// the destination one quoted argument. nullopt when `keilRoot` holds a
// character that could end that argument or be expanded inside it (a double
// quote, a percent sign, a control character): it is never put on a
// command line.
std::optional<std::string> BuildCopyCommand(std::string_view keilRoot);

// Whether one of the image names is Keil uVision's (UV4.exe, UV3.exe,
// Uv2.exe, in any letter case).
bool IsUvisionRunning(const std::vector<std::string>& processNames);

}  // namespace app
