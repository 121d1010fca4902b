// A named kit is installed like a program: one entry under Windows'
// uninstall key per kit and Keil installation (Apps & features, detection
// rules of deployment tools), with a copy of the kit kept where only
// administrators can write, which Windows runs to take the driver out again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/run_state.h"
#include "app/script.h"

namespace app {

// The entry's key name: "LinkSetup_" and the first 16 hexadecimal digits of
// SHA-256 of the kit's name, "|", and the Keil folder (ASCII letters in
// lower case, without trailing backslashes). The same kit and folder give
// the same key: a reinstall or an upgrade updates it.
std::string EntryKeyName(const KitIdentity& kit, std::string_view keilRoot);

// The Keil folder without its trailing backslashes.
std::string WithoutTrailingBackslashes(std::string_view path);

// After a link section of a named kit has landed: keeps the copy of the kit
// and writes the entry, then says so; a failure is said with the key and
// fails the run, and the driver stays.
void RegisterKit(RunState& state);

// After /uninstall left nothing of the kit in `keilRoot`, or found that
// folder gone: deletes the entry and the kept copy (one that is the running
// program is deleted at the next restart), and says so. False when the kit
// is not registered for that folder, or the removal failed (said).
bool UnregisterKit(RunState& state, const std::string& keilRoot);

// /check: says what a run would register and where the copy would go, or,
// with /uninstall, what it would remove. A warning when the kit could not
// be registered.
std::optional<std::string> ShowRegistration(const RunState& state);

}  // namespace app
