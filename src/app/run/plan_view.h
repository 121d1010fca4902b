// The dry run's view of one section (/check): its plan shown instead of
// carried out (the script's own findings are findings.h's). The walk and
// the plan are the run's own.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/findings.h"
#include "app/run/plan.h"
#include "app/run/run_state.h"
#include "app/words/say.h"
#include "app/run/script.h"
#include "kit/kit.h"

namespace app {

// Shows what the section would do to the Keil installation that the state
// names: the driver files the copy would bring (a link section), or those
// /uninstall would delete or keep, and the unified diff of its TOOLS.INI
// change against what earlier sections would have left; lints its lines.
void ShowSection(EditKind kind, ScriptBody body, RunState& state);

}  // namespace app
