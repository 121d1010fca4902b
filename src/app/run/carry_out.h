// A run carries a section's plan out: the copy and its check by bytes, the
// replacement of TOOLS.INI, the deletions of /uninstall. The caller holds
// the section's lock.
#pragma once

#include "app/run/plan.h"
#include "app/run/run_state.h"
#include "app/run/script.h"

namespace app {

// Does the section to the Keil installation that the state names: a link
// section copies the driver files and adds its lines; a remove section
// takes its lines out; /uninstall's link section takes out its tagged lines
// and then the kit's files. Says each failure where it happens.
void CarryOutSection(EditKind kind, ScriptBody body, RunState& state);

}  // namespace app
