// The commands install (no argument, /S) and /all: the install script for
// the chosen Keil folder, or for every one that can take the driver
// (every_keil.h); copies the kit's driver files into C51\BIN, adds its
// lines to TOOLS.INI, and registers a named kit (its entry and kept copy).
#pragma once

#include "app/command_call.h"

namespace app {

// The commands: the script for the chosen folder (every one, when the
// question's answer was A), and /all.
int RunInstall(const CommandCall& call);
int RunAll(const CommandCall& call);

}  // namespace app
