/*
 * Shows the kit, then runs one of three walks over the call's script lines and reads the exit code
 * from the state they share.
 */
#include "app/commands/check.h"

#include "app/run/every_keil.h"
#include "app/run/entry_folders.h"
#include "app/run/kit_view.h"
#include "app/run/walk.h"

namespace app {

int RunCheck(const CommandCall& call) {
  RunState& state = *call.state;
  ShowKitInside(state.language(), call.kit);
  // Tested before /repair, so /all wins when both are set.
  if (state.options.all) {
    RunForEveryKeil(call.lines, state);
  } else if (state.options.repair) {
    if (!RepairEverywhere(call.lines, state)) return kExitBadArguments;
  } else {
    WalkScript(call.lines, state);
  }
  return ExitCodeOf(state);
}

}  // namespace app
