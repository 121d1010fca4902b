// One run over every Keil folder that can take the driver (or, with
// /uninstall, that holds something of the kit), and the question of which
// Keil, asked of a person at a console: what the install, /all and /check
// share.
#pragma once

#include "app/run/run_options.h"
#include "app/run/run_state.h"
#include "app/run/script.h"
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

}  // namespace app
