/*
 * Runs the script for one Keil or for all of them, and takes the exit code from the run's state
 * afterwards.
 */
#include "app/commands/install.h"

#include "app/run/every_keil.h"
#include "app/run/walk.h"

namespace app {

int RunInstall(const CommandCall& call) {
  RunState& state = *call.state;
  if (state.options.all) {
    RunForEveryKeil(call.lines, state);
  } else {
    WalkScript(call.lines, state);
  }
  return ExitCodeOf(state);
}

int RunAll(const CommandCall& call) {
  // Needs no look at options.all, unlike RunInstall.
  RunForEveryKeil(call.lines, *call.state);
  return ExitCodeOf(*call.state);
}

}  // namespace app
