// The walk of the install script over one Keil folder, the step every
// command that serves Keil folders is made of: each section's body handed
// to its handler, the print sections written where they stand, and the
// exit code of what happened.
#pragma once

#include <vector>

#include <utility>

#include <string>

#include "app/words/messages.h"
#include "app/run/run_state.h"
#include "app/run/script.h"

namespace app {

// Hands each section's body to its handler. Stops early when a link section
// finds no Keil installation.
void WalkScript(const ScriptLines& lines, RunState& state);

// Where a print section stands among the link and remove sections: before
// the first, between them, after the last.
enum class PrintPart { kLead, kMiddle, kTrail };

// Writes the script's print sections of the lead or the trail, as a walk
// would, unless the run has written them already or leaves them to another
// (its printLead, printTrail): a run over several folders writes each once.
void PrintPartOnce(const ScriptLines& lines, RunState& state, PrintPart part);

// The folders a run over several served, in order, each with the word for
// why the kit did not land there (nullptr: it did).
using FolderOutcomes = std::vector<std::pair<std::string, const Message*>>;

// The script for one Keil folder, as a run with /keil= that folder does,
// but for the print sections before and after the link and remove sections
// (the caller writes those once) and the wait for other runs (one budget
// for the whole run); what happened there is folded into `state`. The word
// for a folder where the kit did not land, nullptr where it did.
// `fromEntry`: the folder is one that the kit's entry lists.
const Message* RunForFolder(const ScriptLines& lines, RunState& state, const std::string& folder, bool first,
                            bool fromEntry = false);

// The exit code of a run that served Keil folders: install and /S: 0 when
// every step the script asked for was done, 1 when one did not, kExitBusy
// when another run kept TOOLS.INI busy and nothing else failed,
// kExitNewerInstalled when a newer driver stayed; /check: 0 without
// warnings, 1 with warnings, 2 when no Keil was found.
int ExitCodeOf(const RunState& state);

}  // namespace app
