// The commands install (no argument, /S) and /all: the install script for
// the chosen Keil folder, or for every one that can take the driver; copies
// the kit's driver files into C51\BIN, adds its lines to TOOLS.INI, and
// registers a named kit (its entry and kept copy). And the question of
// which Keil, asked of a person at a console.
#pragma once

#include "app/command_call.h"
#include "app/run_options.h"
#include "app/run_state.h"
#include "app/script.h"
#include "kit/kit.h"

namespace app {

// /all: the script for every Keil folder that can take the driver, in the
// list's order; the banner during the first only. Each folder is all or
// nothing as ever, and a later folder's failure undoes no earlier one's
// work. Then a line for each folder where the kit did not land, and one
// for the folders done. /uninstall /all: the folders the entry lists, as
// /uninstall takes them, then every other one that holds something of the
// kit.
void RunForEveryKeil(const ScriptLines& lines, RunState& state);

// An install that a person runs at a console, where more than one Keil can
// take the driver: writes the kit's banner (the print sections before the
// first link or remove section; `*bannerWritten` says so), shows those Keils
// and asks which (a number, A for all; Enter or the end of input takes the
// plain run's choice; anything else asks again). Without a console, or with
// /S or /keil=, nothing is asked.
RunOptions AskWhichKeil(const RunOptions& options, const ScriptLines& lines, const kit::Kit& kit,
                        bool* bannerWritten);

// The commands: the script for the chosen folder (every one, when the
// question's answer was A), and /all.
int RunInstall(const CommandCall& call);
int RunAll(const CommandCall& call);

}  // namespace app
