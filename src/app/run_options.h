// What a run does, chosen once from the command line and passed down.
#pragma once

#include <span>
#include <string_view>

namespace app {

enum class Mode {
  kInstall,     // no argument: the script runs, and the run waits for a key at the end
  kCheck,       // /check: show what an install would do; change nothing, run nothing
  kUnattended,  // /S: install without any pause; copies overwrite without asking
  kUsage,       // /?: the usage text only
};

// Arguments are case-insensitive and start with "/" or "--" ("/check",
// "--CHECK"). Unknown ones are ignored. /? wins over /check, /check over /S.
Mode ParseArguments(std::span<const std::string_view> arguments);

// A short usage text, in English.
inline constexpr std::string_view kUsageText =
    "LinkSetup installs a debug adapter's driver into Keil C51, as the install script\n"
    "CFG\\Link_Info.ini in the working directory says.\n"
    "\n"
    "  LinkSetup           install, then wait for a key\n"
    "  LinkSetup /check    show what an install would do: the Keil installation, the\n"
    "                      files it would copy, the TOOLS.INI changes as a diff, and\n"
    "                      warnings about the script; changes nothing\n"
    "                      (exit code 0: no warning, 1: warnings, 2: no Keil found)\n"
    "  LinkSetup /S        install without asking or pausing (exit code 0: done, 1: failed)\n"
    "  LinkSetup /?        this text\n";

}  // namespace app
