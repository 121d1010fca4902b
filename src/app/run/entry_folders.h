// The Keil folders a named kit's entry lists, served in one run: taken
// out (/uninstall, and the first part of /uninstall /all) or made whole
// again (/repair and /check /repair). A folder of another version is
// served by that version's kept copy.
#pragma once

#include <string>
#include <vector>

#include "app/run/run_state.h"
#include "app/run/script.h"
#include "app/run/walk.h"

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

// The repair as one run: the banner once, one wait for other runs. A folder
// of this version is whole already (said; nothing is written), gone or
// unable to take the driver (said; it stays listed and the run fails), or
// installed into again. False when there is nothing to repair (said): no
// entry, or /keil= names a folder it does not list.
bool RepairEverywhere(const ScriptLines& lines, RunState& state);

}  // namespace app
