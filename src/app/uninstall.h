// The command /uninstall: takes out what the kit's link sections put in
// (its lines in TOOLS.INI, its driver files in C51\BIN where they still
// hold the kit's bytes), in every Keil folder the kit's entry lists, or in
// the /keil= or chosen one; a folder of another version by that version's
// kept copy. Takes the entry and its kept copies out with the last folder.
#pragma once

#include <string>
#include <vector>

#include "app/command_call.h"
#include "app/run_state.h"
#include "app/script.h"
#include "app/walk.h"

namespace app {

// /uninstall without /keil= of a kit that has an entry: every Keil folder
// the entry lists. A folder of another version is taken out by that
// version's kept copy, started as a child for it alone (one that succeeds
// has its folder taken off the list here too: a copy of the earlier form
// knows no list); then this version's folders, each as /uninstall of it.
// False when there is no entry (the chosen folder then, as ever); `state`
// has failed when a folder stays. `served` gets every folder it served,
// with how it went there.
bool UninstallEverywhere(const ScriptLines& lines, RunState& state, FolderOutcomes* served = nullptr);

// The command: UninstallEverywhere, or the script for the one folder.
int RunUninstall(const CommandCall& call);

}  // namespace app
