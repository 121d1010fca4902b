#include "app/repair.h"

#include "app/entry_folders.h"
#include "app/walk.h"

namespace app {

int RunRepair(const CommandCall& call) {
  return RepairEverywhere(call.lines, *call.state) ? ExitCodeOf(*call.state) : kExitBadArguments;
}

}  // namespace app
