/*
 * Removes this kit from the Keil folders its entry lists, or from one folder by script.
 */
#include "app/uninstall.h"

#include "app/entry_folders.h"
#include "app/walk.h"

namespace app {

int RunUninstall(const CommandCall& call) {
  RunState& state = *call.state;
  if (state.options.keilRoot || !UninstallEverywhere(call.lines, state)) WalkScript(call.lines, state);
  return ExitCodeOf(state);
}

}  // namespace app
