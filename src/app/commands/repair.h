// The command /repair: makes the kit whole again in every Keil folder its
// entry lists (with /keil=: that one), each at the version listed for it:
// this version's folders from the run's kit, as one step of the run each
// (all or nothing, the version rule and the lock as for an install, the
// entry left as it is); another version's by that version's kept copy. A
// folder that is whole already is not written at all.
#pragma once

#include "app/command_call.h"

namespace app {

// The command: RepairEverywhere; kExitBadArguments when there is nothing
// to repair (a command line that cannot be carried out).
int RunRepair(const CommandCall& call);

}  // namespace app
