// Every command the program knows, in one table: its name as typed, its
// line in the usage text, and what the dispatcher (RunScript) does for it
// before and after it calls it. A command reads none of these facts from
// the options again: the row says them once.
//
// The commands that only tell about the program (/version, /? and a
// command line it does not understand) are this module's own: each writes
// a text and changes nothing.
//
// To add a command: write its module in commands/ (a function of the
// CommandFunction shape, command_call.h, opening with what it does and what
// it may change; what it shares with another command goes into run/), give
// it a Command, a row in the table (commands.cpp, where its usage line goes:
// a message of its own, and the options it takes), its choice in CommandOf,
// its entry and synopsis line in docs/using.md, and a case of its own among
// the tests (docs/design.md has the whole recipe).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/command_call.h"
#include "app/words/messages.h"
#include "app/run/run_options.h"

namespace app {

enum class Command {
  kInstall,    // no argument, /S: the script for the chosen Keil
  kAll,        // /all: for every Keil that can take the driver
  kUninstall,  // /uninstall: take out what the kit put in
  kRepair,     // /repair: make the kit whole again where its entry lists it
  kCheck,      // /check: what one of those would do, changing nothing
  kList,       // /list: every Keil and the kit's state there
  kPack,       // /pack=: the kit into one program file
  kUnpack,     // /unpack=: the program's own kit into a folder
  kVersion,    // /version
  kUsage,      // /?
  kRefused,    // a command line the program does not understand
  kOption,     // not a command: an option of one (its usage line only)
};

// Where the command's kit comes from.
enum class KitRead {
  kOwn,                 // the program's own kit, or none
  kOwnElseFolder,       // the program's own kit; a folder kit when it holds none
  kWholeOwnElseFolder,  // the program's own kit when it is whole; else a folder kit
};

// What the kit must be before the command starts; otherwise the run says
// why and ends (exit code 1).
enum class KitNeed {
  kAny,        // anything, or nothing
  kSmall,      // no more than kit::kMaxDriverBytes of driver files
  kUndamaged,  // that, and an own kit that its table of contents matches
};

// How the run ends after the command (or after a kit that it cannot use):
// kClosing says a failure last (exit codes 1 and 1638), writes two line
// feeds, and waits for a key where the options pause (never after 1639).
enum class Ending { kPlain, kClosing };

// A row names each field it sets; the rest keep these defaults: a command
// that tells about the program only.
struct CommandRow {
  Command command = Command::kOption;
  std::string_view name;            // as typed ("/check", "/keil="); "" for the run without arguments
  const Message* usage = nullptr;   // its line of /?; nullptr: none
  KitRead kit = KitRead::kOwn;
  KitNeed need = KitNeed::kAny;
  // The options it takes (run_options.h) besides /S and /lang=, which go
  // with every command; any other refuses the command line (1639).
  Options takes = 0;
  // Serves Keil folders: needs the install script (a missing or UTF-16 one
  // fails the run), and gets the run's state.
  bool servesKeils = false;
  // Holds the program's own file while the run lives: nobody can put
  // another file at its path, whose bytes a kept copy or a pack takes.
  bool holdsOwnFile = false;
  // Changes the machine: takes TOOLS.INI's lock, copies, registers. A row
  // that serves Keil folders without it is their dry run.
  bool writes = false;
  // Changes nothing at all: while it runs, the platform seam refuses every
  // change (platform::RefuseChanges); its log is the one write it makes.
  bool changesNothing = false;
  // May ask which Keil, at a console, without /S and /keil=.
  bool mayAsk = false;
  // Waits for a key at the end and while uVision runs, without /S.
  bool pauses = false;
  // Appends its transcript to /log=.
  bool logs = true;
  Ending ending = Ending::kPlain;
  Ending endingAfterUnfitKit = Ending::kPlain;
  CommandFunction run = nullptr;  // nullptr for an option
};

// The table, in the order of the usage text.
std::span<const CommandRow> CommandTable();

// The row of a command (not kOption).
const CommandRow& RowOf(Command command);

// The command that the parsed options ask for: the mode, then /repair,
// /all and /uninstall of an install.
Command CommandOf(Mode mode, bool uninstall, bool repair, bool all);
Command CommandOf(const RunOptions& options);

// An option the command line gives that its command does not take: the
// option as typed, and the command's name as typed ("/check /all"; "" for
// an install without a command). nullopt when it takes every one given.
struct RefusedOption {
  std::string option;
  std::string command;
};
std::optional<RefusedOption> OptionNotTaken(const RunOptions& options);

// The usage text: what the program does, where its kit is (inside the
// program, or a folder kit), every command's and option's line as the
// table orders them, and the exit codes.
std::string UsageText(Language language, bool oneFileKit);

}  // namespace app
