// What a run carries from one section to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/run/run_options.h"
#include "app/run/script.h"
#include "kit/kit.h"

namespace app {

struct PreparedCopy;  // kept_copy.h

// A kit with nothing in it, for a state that serves none.
inline const kit::Kit& NoKit() {
  static const kit::Kit none;
  return none;
}

struct RunState {
  RunState(const RunOptions& runOptions, const ScriptLines& scriptLines, const kit::Kit& runKit = NoKit())
      : options(runOptions), script(scriptLines), kit(runKit) {}

  // The script line number (from 1) of a line of `script`.
  std::size_t LineNumber(const std::string& line) const {
    return static_cast<std::size_t>(&line - script.data()) + 1;
  }

  // The language of the run's messages.
  Language language() const { return options.language; }

  const RunOptions options;
  const ScriptLines& script;
  // The run's kit, loaded once: what the plan, the install, /check, the
  // kept copy and /uninstall read.
  const kit::Kit& kit;
  // What the kit's first kit section names it; nullopt: it registers nothing.
  std::optional<KitIdentity> identity;
  // The run's first walk: it notes the script's findings, and it writes the
  // print sections that stand between link and remove sections (/all: the
  // first folder's walk).
  bool firstWalk = true;
  // The walk writes the print sections before the script's first link or
  // remove section, and those after its last one. A run over several
  // folders writes them itself, once before and once after every folder;
  // the question of which Keil comes after the first.
  bool printLead = true;
  bool printTrail = true;
  // A link section of the run did not land: the print sections after it
  // (the kit's words of success) are not written.
  bool linkNotLanded = false;
  // The run's Keil folder is one that the kit's entry lists (an /uninstall
  // without /keil=), not one a person named.
  bool keilFromEntry = false;
  // Set by each link section that finds Keil; read by later sections.
  std::string keilRoot;
  std::string toolsIniPath;
  // A step that the script asked for did not happen.
  bool failed = false;
  // A link section found no Keil installation (or not the one named).
  bool noKeil = false;
  // The latest link section did not land whole: a remove section after it
  // keeps the driver entries that were there.
  bool linkFailed = false;
  // The section being run and the ones after it.
  std::span<const Section> restOfScript;
  // Another LinkSetup kept a TOOLS.INI busy for longer than the run waits.
  bool lockBusy = false;
  // A link section changed nothing: the driver there is newer than the
  // kit's, and /force was not given.
  bool refusedOlder = false;
  // The kept copy this run wrote (a run over several folders writes it
  // once), and one written while the driver files went to the disk, for
  // the registration to place (it goes again with the state otherwise).
  std::string keptThisRun;
  std::shared_ptr<PreparedCopy> preparedCopy;
  // How long this run has waited for other runs so far, over all sections.
  std::uint64_t lockWaitedMs = 0;
  bool saidWaiting = false;
  // A run over several folders: an earlier folder's walk said the block of
  // Keil installation records (each link section of one walk says it).
  bool recordsShown = false;
  // /check: the folder whose TOOLS.INI another run holds now, said once.
  std::string saidBusy;

  // /check only: the TOOLS.INI at plannedPath as the sections so far would
  // have left it (nullopt: it cannot be read), the tags of every link and
  // remove line of the script, and the warnings so far.
  std::string plannedPath;
  std::optional<std::string> plannedToolsIni;
  bool plannedToolsIniMissing = false;
  std::vector<ScriptTag> entryTags;
  int warnings = 0;
  // /check /all: the folders whose plans would register the kit, said
  // together once every folder's plan is shown (nullptr: said with each).
  std::vector<std::string>* plannedRegistrations = nullptr;
  // A real run notes the script's findings in its log instead of saying them.
  bool findingsToLog = false;
};

}  // namespace app
