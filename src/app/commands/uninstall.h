// The command /uninstall: takes out what the kit's link sections put in
// (its lines in TOOLS.INI, its driver files in C51\BIN where they still
// hold the kit's bytes), in every Keil folder the kit's entry lists, or in
// the /keil= or chosen one; a folder of another version by that version's
// kept copy. Takes the entry and its kept copies out with the last folder.
#pragma once

#include "app/command_call.h"

namespace app {

// The command: UninstallEverywhere, or the script for the one folder.
int RunUninstall(const CommandCall& call);

}  // namespace app
