// The program's whole flow: load the install script, walk its sections, end
// every run the same way.
#pragma once

#include <string_view>

#include "app/run_options.h"
#include "app/run_state.h"
#include "app/script.h"

namespace app {

// A run's exit code when another LinkSetup kept TOOLS.INI busy and nothing
// else failed: deployment tools read it as "try again later".
inline constexpr int kExitBusy = 1618;

// Hands each section's body to its handler. Stops early when a link section
// finds no Keil installation.
void WalkScript(const ScriptLines& lines, RunState& state);

// Runs the install script as the options say and returns the exit code:
// install and /S: 0 when every step the script asked for was done, 1 when
// one did not, kExitBusy when another run kept TOOLS.INI busy and nothing
// else failed; /check: 0 without warnings, 1 with warnings, 2 when no Keil
// was found.
int RunScript(const RunOptions& options);

// An exception that escaped the run (memory exhausted, above all): says it
// with its reason in the run's language, notes it in the log, and gives the
// exit code 1.
int SayInternalError(Language language, std::string_view reason);

}  // namespace app
