// /uninstall: taking out of one Keil installation what the kit's link
// sections put in, their TOOLS.INI lines and the kit's driver files.
#pragma once

#include <string>

#include "app/sections.h"

namespace app {

// First the lines at or after "[C51]" that hold one of the body's tags, as
// one edit of TOOLS.INI; then, when that edit did not fail, each file of
// .\DLL whose bytes <keilRoot>\C51\BIN holds too. Says each line and file
// taken out, each file kept because its bytes differ, and when nothing of
// the kit was there. The caller holds the section's lock.
void Uninstall(ScriptBody body, const std::string& keilRoot, RunState& state);

// /check /uninstall: what Uninstall would delete, keep or not find, and
// its TOOLS.INI change as a diff; warns for a line that would be taken out
// although it is none of the body's lines.
void ShowUninstall(ScriptBody body, const std::string& keilRoot, RunState& state);

}  // namespace app
