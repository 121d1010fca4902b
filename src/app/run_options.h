// What a run does, chosen once from the command line and passed down.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class Mode {
  kInstall,     // no argument: the script runs, and the run waits for a key at the end
  kCheck,       // /check: show what an install would do; change nothing, run nothing
  kUnattended,  // /S: install without any pause; copies overwrite without asking
  kUsage,       // /?: the usage text only
  kPack,        // /pack=FILE: the working directory's kit into one program file
  kUnpack,      // /unpack=FOLDER: the program's own kit into a new folder
};

struct RunOptions {
  RunOptions(Mode runMode = Mode::kInstall);  // NOLINT: a bare mode is a whole choice

  Mode mode;
  // What the mode asks of the steps, read where a step would act.
  bool dryRun;                  // show what would happen; change nothing, run nothing
  bool pauseAtEnd;              // wait for a key before the run ends
  bool pauseForUvision;         // wait for a key while uVision runs
  bool overwriteWithoutAsking;  // answer the copy's overwrite question (COPYCMD=/Y)
  // /uninstall: take out what the kit's link sections put in.
  bool uninstall = false;
  // /keil=PATH: the Keil installation to serve, in place of the scan's choice.
  std::optional<std::string> keilRoot;
  // /log=PATH: where the run appends its transcript.
  std::optional<std::string> logPath;
  // /pack=FILE: where the one-file kit goes; /base=EXE: the program it is
  // made of (the running one without it).
  std::optional<std::string> packOutput;
  std::optional<std::string> packBase;
  // /unpack=FOLDER: the folder to make for the program's own kit.
  std::optional<std::string> unpackFolder;
  // The arguments as given, for the log.
  std::vector<std::string> arguments;
};

// Arguments are case-insensitive and start with "/" or "--" ("/check",
// "--CHECK"); those that take a value spell it after "=" ("/keil=C:\Keil"),
// and the last one given counts. Unknown ones are ignored. /? wins over
// /pack, /pack over /unpack, /unpack over /check, /check over /S.
RunOptions ParseArguments(std::span<const std::string_view> arguments);

// A short usage text, in English.
inline constexpr std::string_view kUsageText =
    "LinkSetup installs a debug adapter's driver into Keil C51, as the install script\n"
    "CFG\\Link_Info.ini in the working directory says.\n"
    "\n"
    "  LinkSetup              install, then wait for a key\n"
    "  LinkSetup /check       show what an install would do: the Keil installation, the\n"
    "                         files it would copy, the TOOLS.INI changes as a diff, and\n"
    "                         warnings about the script; changes nothing\n"
    "                         (exit code 0: no warning, 1: warnings, 2: no Keil found)\n"
    "  LinkSetup /S           install without asking or pausing\n"
    "  LinkSetup /uninstall   take out what this kit put in: the lines after [C51] in\n"
    "                         TOOLS.INI that hold one of its tags, and the files in\n"
    "                         C51\\BIN whose bytes equal its DLL folder's; what the\n"
    "                         install replaced or dropped does not come back\n"
    "  /keil=PATH             use the Keil installation in PATH; without it, the last\n"
    "                         one listed whose folder holds C51\\BIN\n"
    "  /log=PATH              append the run's transcript to PATH (UTF-8)\n"
    "  LinkSetup /?           this text\n"
    "\n"
    "Exit code 0: done; 1: something did not happen (the run says what); 1618: another\n"
    "LinkSetup kept TOOLS.INI busy for 30 seconds, try again later.\n";

}  // namespace app
