// The dispatcher: reads the command table's row for the command line, reads
// the kit as the row says, and ends every run the same way.
#pragma once

#include <string_view>

#include "app/words/messages.h"
#include "app/run/run_options.h"

namespace app {

// Runs the command that the options ask for and returns its exit code (the
// command table says which codes each gives).
int RunScript(const RunOptions& options);

// An exception that escaped the run (memory exhausted, above all): says it
// with its reason in the run's language, notes it in the log, and gives the
// exit code 1.
int SayInternalError(Language language, std::string_view reason);

}  // namespace app
