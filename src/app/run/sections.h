// The handlers of the install script's three section kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/run_state.h"
#include "app/run/script.h"

namespace app {

// Writes each body line and a LF under console code page 65001, then "\n\n"
// when the section was closed by its end line; the code page comes back.
void RunPrintSection(ScriptBody body, bool closed);

// How long a run waits in all for other runs that hold a TOOLS.INI, and how
// often it looks again meanwhile.
inline constexpr std::uint64_t kLockWaitMs = 30000;
inline constexpr unsigned kLockPollMs = 100;
// Beside TOOLS.INI while a LinkSetup works on it.
inline constexpr std::string_view kLockSuffix = ".linksetup-lock";

// Scans for Keil installations, reports them, chooses one (the /keil=
// folder, else as ChooseKeil says), warns while Keil uVision runs, copies the driver files into
// its C51\BIN and adds the body's lines to its TOOLS.INI, whose path it
// leaves in the state; with /uninstall it takes them out again; a dry run
// shows all that instead. False when the run is to end at once: no Keil
// installation, or another run kept TOOLS.INI busy.
bool RunLinkSection(ScriptBody body, RunState& state);

// Removes the body's lines from the TOOLS.INI that the latest link section
// chose; before any link section nothing changes. False when another run
// kept TOOLS.INI busy: the run is to end at once.
bool RunRemoveSection(ScriptBody body, RunState& state);

// Whether one of the image names is Keil uVision's (UV4.exe, UV3.exe,
// Uv2.exe, in any letter case).
bool IsUvisionRunning(const std::vector<std::string>& processNames);

}  // namespace app
