#include "app/commands/repair.h"

#include "app/run/entry_folders.h"
#include "app/run/walk.h"

namespace app {

int RunRepair(const CommandCall& call) {
  return RepairEverywhere(call.lines, *call.state) ? ExitCodeOf(*call.state) : kExitBadArguments;
}

}  // namespace app
