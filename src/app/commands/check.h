// The command /check: what an install (with /uninstall, /all or /repair:
// what that command) would do, shown instead of carried out, folder by
// folder: the files the copy would bring or delete, the unified diff of
// each TOOLS.INI, the registration, and every finding of the script.
// Changes nothing and runs nothing: no lock, no copy, no child program.
#pragma once

#include "app/command_call.h"

namespace app {

// A one-file kit's files first, then the plan of every folder the command
// would serve. Exit code 0 without warnings, 1 with warnings, 2 when no
// Keil was found; kExitBadArguments for /repair with nothing to repair.
int RunCheck(const CommandCall& call);

}  // namespace app
