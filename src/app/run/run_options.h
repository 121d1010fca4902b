// What a run does, chosen once from the command line and passed down.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/words/messages.h"

namespace app {

enum class Mode {
  kInstall,     // no argument: the script runs, and the run waits for a key at the end
  kCheck,       // /check: show what an install would do; change nothing, run nothing
  kUnattended,  // /S: install without any pause; copies overwrite without asking
  kUsage,       // /?: the usage text only
  kVersion,     // /version: the program's version (and a one-file kit's) only
  kPack,        // /pack=FILE: the working directory's kit into one program file
  kUnpack,      // /unpack=FOLDER: the program's own kit into a new folder
  kList,        // /list: every Keil installation and this kit's state there; writes nothing
  kRefused,     // an argument the program does not know: said, with the usage text; no pause
};

// Set in the environment of a kept copy that a run starts: the child then
// says neither the kit's banner nor its closing text. A release before it
// knows nothing of it, and says both.
inline constexpr const char* kStartedByRunVariable = "LINKSETUP_STARTED_BY_RUN";

// The arguments that choose a run's command, in the order in which they win
// when several are given (the usage text and docs/using.md say this order,
// from here); a command line with none of them is an install.
inline constexpr std::pair<Mode, std::string_view> kCommandArguments[] = {
    {Mode::kUsage, "/?"},   {Mode::kVersion, "/version"}, {Mode::kPack, "/pack="}, {Mode::kUnpack, "/unpack="},
    {Mode::kList, "/list"}, {Mode::kCheck, "/check"},     {Mode::kUnattended, "/S"},
};

// A run's exit code for a command line it does not understand, as Windows
// Installer gives it.
inline constexpr int kExitBadArguments = 1639;

// A run's exit code when another LinkSetup kept TOOLS.INI busy and nothing
// else failed: deployment tools read it as "try again later".
inline constexpr int kExitBusy = 1618;

// A run's exit code when a newer driver is installed and the run changed
// nothing for it (Windows Installer's "another version of this product is
// already installed").
inline constexpr int kExitNewerInstalled = 1638;

// The options of a command line: every argument but those that choose the
// command (/check, /list, /pack=, /unpack=, /version, /?). Each command's
// row says which it takes (commands.h).
enum class Option { kUnattended, kKeil, kLog, kForce, kAll, kUninstall, kRepair, kJson, kBase, kLang };

// A set of options.
using Options = unsigned;
constexpr Options OptionBit(Option option) { return 1u << static_cast<unsigned>(option); }
template <typename... More>
constexpr Options OptionsOf(More... options) {
  return (Options{0} | ... | OptionBit(options));
}

struct RunOptions {
  RunOptions(Mode runMode = Mode::kInstall);  // NOLINT: a bare mode is a whole choice

  Mode mode;
  // What the mode asks of the steps, read where a step would act; a run
  // sets them from its command's row (commands.h), as the mode gives them.
  bool dryRun;                  // show what would happen; change nothing, run nothing
  bool pauseAtEnd;              // wait for a key before the run ends
  bool pauseForUvision;         // wait for a key while uVision runs
  // /uninstall: take out what the kit's link sections put in.
  bool uninstall = false;
  // /force: install also where the driver there is newer than the kit's.
  bool force = false;
  // /all: every Keil installation that can take the driver (with
  // /uninstall: every one that holds something of the kit).
  bool all = false;
  // /json: /list as one JSON document.
  bool json = false;
  // /repair: make the kit whole again in every Keil folder its entry lists
  // (with /keil=: that one), each at the version listed for it.
  bool repair = false;
  // /keil=PATH: the Keil installation to serve, in place of the scan's choice
  // (made absolute once, at the start of the run: KeilFolderOf).
  std::optional<std::string> keilRoot;
  // /log=PATH: where the run appends its transcript.
  std::optional<std::string> logPath;
  // /pack=FILE: where the one-file kit goes; /base=EXE: the program it is
  // made of (the running one without it).
  std::optional<std::string> packOutput;
  std::optional<std::string> packBase;
  // /unpack=FOLDER: the folder to make for the program's own kit.
  std::optional<std::string> unpackFolder;
  // /lang=zh or /lang=en: the language the run's messages are asked in.
  std::optional<Language> askedLanguage;
  // Started by another run of this program, for one folder (a kept copy
  // run for its version): the kit's banner and closing text are that
  // run's to say (kStartedByRunVariable).
  bool startedByRun = false;
  // The run's language, chosen once the kit is read (ChooseLanguage).
  Language language = Language::kChinese;
  // kRefused: the first argument that was not understood, as typed.
  std::string refusedArgument;
  // The arguments as given, for the log.
  std::vector<std::string> arguments;
  // Each option given, with its argument as typed, in order.
  std::vector<std::pair<Option, std::string>> given;
};

// Arguments are case-insensitive and start with "/", "--" or "-" ("/check",
// "--CHECK", "-S"); those that take a value spell it after "="
// ("/keil=C:\Keil"), and the last one given counts. Anything else (an
// unknown name, a value option without its value, a value after a flag,
// /base= without /pack=, a bare word) refuses the whole command line
// (Mode::kRefused); a well-formed /log= still counts then. Of the arguments
// that choose a command, the first of kCommandArguments given wins. Which
// options go with the command is
// its row's to say (RefusedOption, commands.h). An argument that holds a
// double quote is refused (the C runtime put it there: see
// ProgramArgument). A refused run never pauses.
RunOptions ParseArguments(std::span<const std::string_view> arguments);

// Whether the argument is a switch that other installers take for an
// unattended run (/quiet, /qn, /silent, /verysilent, /D=..., any case).
bool IsOtherInstallersSwitch(std::string_view argument);

// The /keil= folder in its one absolute form: relative to the working
// directory when it is relative ("Keil", "..\Keil"), "/" read as "\",
// trailing backslashes dropped but for a drive root's own ("C:\").
std::string KeilFolderOf(std::string_view typed);

// "zh" or "en", without regard to case; nullopt for anything else.
std::optional<Language> LanguageNamed(std::string_view name);

// The language a kit section's "Language=" value asks for: "zh", "en", or
// "auto" (Chinese when the primary language of the user's interface
// language `uiLanguage`, a LANGID, is Chinese, any Chinese; else English).
// nullopt for any other value.
std::optional<Language> KitLanguage(std::string_view value, unsigned uiLanguage);

// The run's language: /lang= first, else the kit's Language= (an unknown
// value counts as none), else Chinese.
Language ChooseLanguage(std::optional<Language> asked, std::optional<std::string_view> kitValue,
                        unsigned uiLanguage);

}  // namespace app
