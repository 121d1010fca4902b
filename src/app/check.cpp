/*
 * Shows the kit, then lets the options pick one walk, whose effect on the shared state gives the
 * exit code.
 */
#include "app/check.h"

#include "app/every_keil.h"
#include "app/entry_folders.h"
#include "app/kit_view.h"
#include "app/walk.h"

namespace app {

int RunCheck(const CommandCall& call) {
  RunState& state = *call.state;
  ShowKitInside(state.language(), call.kit);
  if (state.options.all) {
    RunForEveryKeil(call.lines, state);
  } else if (state.options.repair) {
    // A false result ends the run here, without asking ExitCodeOf.
    if (!RepairEverywhere(call.lines, state)) return kExitBadArguments;
  } else {
    WalkScript(call.lines, state);
  }
  return ExitCodeOf(state);
}

}  // namespace app
