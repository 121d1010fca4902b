#include "app/commands/uninstall.h"

#include "app/run/entry_folders.h"
#include "app/run/walk.h"

namespace app {

int RunUninstall(const CommandCall& call) {
  RunState& state = *call.state;
  if (state.options.keilRoot || !UninstallEverywhere(call.lines, state)) WalkScript(call.lines, state);
  return ExitCodeOf(state);
}

}  // namespace app
