#include "app/run_options.h"

#include "platform/platform.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

// The argument's name (and "=value") without its "/", "--" or "-"; nullopt
// when it has none of them.
std::optional<std::string_view> NameOf(std::string_view argument) {
  for (const std::string_view prefix : {"--", "/", "-"}) {
    if (argument.starts_with(prefix)) return argument.substr(prefix.size());
  }
  return std::nullopt;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (const std::string_view known : names) {
    if (toolsini::EqualsIgnoringCase(name, known)) return true;
  }
  return false;
}

// What the command line asks for, before the modes are weighed.
struct Asked {
  bool usage = false;
  bool version = false;
  bool check = false;
  bool unattended = false;
  std::optional<std::string> refused;  // the first argument not understood
};

// Reads one argument into `asked` and `parsed`; false when it is not
// understood.
bool ReadArgument(std::string_view argument, Asked& asked, RunOptions& parsed) {
  const std::optional<std::string_view> nameAndValue = NameOf(argument);
  if (!nameAndValue) return false;  // a bare word
  const std::size_t equals = nameAndValue->find('=');
  const std::string_view name = nameAndValue->substr(0, equals);
  if (equals == std::string_view::npos) {
    if (IsOneOf(name, {"?", "h", "help"})) return asked.usage = true;
    if (IsOneOf(name, {"version"})) return asked.version = true;
    if (IsOneOf(name, {"check"})) return asked.check = true;
    if (IsOneOf(name, {"s"})) return asked.unattended = true;
    if (IsOneOf(name, {"uninstall"})) return parsed.uninstall = true;
    return false;  // unknown, or a value option without its value
  }
  const std::string value(nameAndValue->substr(equals + 1));
  if (value.empty()) return false;
  if (IsOneOf(name, {"keil"})) {
    parsed.keilRoot = value;
  } else if (IsOneOf(name, {"log"})) {
    parsed.logPath = value;
  } else if (IsOneOf(name, {"pack"})) {
    parsed.packOutput = value;
  } else if (IsOneOf(name, {"base"})) {
    parsed.packBase = value;
  } else if (IsOneOf(name, {"unpack"})) {
    parsed.unpackFolder = value;
  } else {
    return false;  // unknown, or a value after a flag
  }
  return true;
}

Mode ModeOf(const Asked& asked, const RunOptions& parsed) {
  if (asked.refused) return Mode::kRefused;
  if (asked.usage) return Mode::kUsage;
  if (asked.version) return Mode::kVersion;
  if (parsed.packOutput) return Mode::kPack;
  if (parsed.unpackFolder) return Mode::kUnpack;
  if (asked.check) return Mode::kCheck;
  if (asked.unattended) return Mode::kUnattended;
  return Mode::kInstall;
}

}  // namespace

RunOptions::RunOptions(Mode runMode)
    : mode(runMode),
      dryRun(runMode == Mode::kCheck),
      pauseAtEnd(runMode == Mode::kInstall || runMode == Mode::kRefused),
      pauseForUvision(runMode == Mode::kInstall),
      overwriteWithoutAsking(runMode == Mode::kUnattended) {}

RunOptions ParseArguments(std::span<const std::string_view> arguments) {
  Asked asked;
  RunOptions parsed;
  for (const std::string_view argument : arguments) {
    parsed.arguments.emplace_back(argument);
    if (!ReadArgument(argument, asked, parsed) && !asked.refused) asked.refused = std::string(argument);
  }
  if (parsed.packBase && !parsed.packOutput && !asked.refused) {
    // The /base= argument as typed: the last one, as the last one counts.
    for (const std::string& argument : parsed.arguments) {
      const std::optional<std::string_view> name = NameOf(argument);
      if (name && toolsini::EqualsIgnoringCase(name->substr(0, 5), "base=")) asked.refused = argument;
    }
  }
  RunOptions options(ModeOf(asked, parsed));
  if (asked.refused) {
    options.refusedArgument = std::move(*asked.refused);
    // A shortcut's window stays open to be read; a deployment tool's /S
    // run never waits.
    options.pauseAtEnd = !asked.unattended;
  }
  options.packOutput = std::move(parsed.packOutput);
  options.packBase = std::move(parsed.packBase);
  options.unpackFolder = std::move(parsed.unpackFolder);
  options.uninstall = parsed.uninstall;
  options.keilRoot = std::move(parsed.keilRoot);
  options.logPath = std::move(parsed.logPath);
  options.arguments = std::move(parsed.arguments);
  return options;
}

std::string KeilFolderOf(std::string_view typed) {
  std::string folder = platform::FullPath(std::string(typed));
  for (char& c : folder) c = c == '/' ? '\\' : c;
  const auto isDriveRoot = [&] { return folder.size() == 3 && folder[1] == ':'; };
  while (folder.size() > 1 && folder.back() == '\\' && !isDriveRoot()) folder.pop_back();
  return folder;
}

std::string UsageText(bool oneFileKit) {
  std::string text = "LinkSetup installs a debug adapter's driver into Keil C51, as its install script says.\n";
  text += oneFileKit ? "This program holds its kit inside itself: the script and the driver files.\n"
                     : "The kit is CFG\\Link_Info.ini and the files of DLL\\ in the working directory,\n"
                       "or beside the program when the working directory holds none.\n";
  text +=
      "\n"
      "  (no argument)     install, then wait for a key\n"
      "  /S                install without asking or pausing\n"
      "  /check            show what an install would do, change nothing (exit 0: fine, 1: warnings, 2: no Keil)\n"
      "  /uninstall        take out what this kit put in (with /S: without pausing)\n"
      "  /keil=PATH        use the Keil installation in PATH\n"
      "  /log=PATH         append the run's transcript to PATH (UTF-8)\n"
      "  /pack=FILE        pack the kit into the one-file kit FILE\n"
      "  /base=EXE         with /pack=: make FILE of a copy of EXE, not of this program\n"
      "  /unpack=FOLDER    write this program's own kit into the new FOLDER\n"
      "  /version          the program's version, and a one-file kit's\n"
      "  /?, /h, /help     this text\n"
      "\n"
      "Options start with /, -- or -; any other argument stops the run (exit code 1639).\n"
      "Exit code 0: done; 1: something did not happen (the run says what); 1618: another\n"
      "LinkSetup kept TOOLS.INI busy for 30 seconds, try again later.\n";
  return text;
}

}  // namespace app
