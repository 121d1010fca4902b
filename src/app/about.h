// /version, /? and a command line the program does not understand: each
// writes a text about the program and changes nothing.
#pragma once

#include "app/commands.h"

namespace app {

// /version: the program's version, and a one-file kit's name and version
// when its kit section gives them. Exit code 0.
int RunVersion(const CommandCall& call);

// /?: the usage text. Exit code 0.
int RunUsage(const CommandCall& call);

// A refused command line: the argument not understood, a hint where one
// helps (a quote the C runtime made part of it, another installer's switch
// for an unattended run), and the usage text. Nothing is read, locked or
// written: a typo never installs. Exit code kExitBadArguments.
int RunRefused(const CommandCall& call);

}  // namespace app
