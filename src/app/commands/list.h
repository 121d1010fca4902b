// The command /list: every Keil installation on the machine, with this
// kit's state in each (keils.h), as text or, with /json, as one JSON
// document. Changes nothing.
#pragma once

#include "app/command_call.h"

namespace app {

// /list (with /json: ShowKeilListJson) for the call's kit. Exit code 0, 2
// when no Keil was found.
int RunList(const CommandCall& call);

}  // namespace app
