#include "app/commands.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "app/commands/check.h"
#include "app/commands/install.h"
#include "app/run/kit_view.h"
#include "app/commands/list.h"
#include "app/commands/pack.h"
#include "app/commands/repair.h"
#include "app/words/say.h"
#include "app/commands/uninstall.h"
#include "platform/platform.h"

#ifndef LINKSETUP_VERSION
#define LINKSETUP_VERSION "unknown"
#endif

namespace app {
namespace {

using enum KitRead;
using enum KitNeed;
using enum Ending;

// The usage text with the line that says where the kit is.
std::string UsageTextWith(Language language, const Message& kitPlace);

// /version: the program's version, and a one-file kit's name and version
// when its kit section gives them. Exit code 0.
int RunVersion(const CommandCall& call) {
  std::string text = "LinkSetup " LINKSETUP_VERSION "\n";
  // A folder kit is not read for it: its script is empty here.
  if (const std::optional<KitIdentity> identity = KitIdentityOf(call.lines, FrameSections(call.lines))) {
    text += identity->name + (identity->version.empty() ? "" : " " + identity->version) + "\n";
  }
  platform::WriteText(text, platform::kCodePageUtf8);
  return 0;
}

// /?: the usage text. Exit code 0.
int RunUsage(const CommandCall& call) {
  platform::WriteText(UsageTextWith(call.options.language, KitPlaceLine(call.kit)), platform::kCodePageGbk);
  return 0;
}

// A refused command line: the argument not understood, a hint where one
// helps (a quote the C runtime made part of it, another installer's switch
// for an unattended run), and the usage text. Nothing is read, locked or
// written: a typo never installs.
int RunRefused(const CommandCall& call) {
  const RunOptions& options = call.options;
  WriteField(options.language, messages::kUnrecognizedArgument, options.refusedArgument);
  if (options.refusedArgument.find('"') != std::string::npos) Say(options.language, messages::kQuoteInArgument);
  if (IsOtherInstallersSwitch(options.refusedArgument)) Say(options.language, messages::kUnattendedTakesS);
  platform::WriteText(UsageTextWith(options.language, KitPlaceLine(call.kit)), platform::kCodePageGbk);
  return kExitBadArguments;
}

// An option's row: its usage line, nothing to run.
constexpr CommandRow OptionLine(std::string_view name, const Message* usage) {
  return {.name = name, .usage = usage};
}

using enum app::Option;

// The options of each command (besides /S and /lang=, which go with all).
constexpr Options kInstallTakes = OptionsOf(kKeil, kLog, kForce);
constexpr Options kUninstallTakes = OptionsOf(kUninstall, kKeil, kLog);
constexpr Options kRepairTakes = OptionsOf(kRepair, kKeil, kLog, kForce);
constexpr Options kAllTakes = OptionsOf(kAll, kUninstall, kLog, kForce);
// /check: what the command it shows takes (OptionNotTaken).
constexpr Options kCheckTakes = kInstallTakes | kUninstallTakes | kRepairTakes | kAllTakes;

// A command that serves Keil folders and changes the machine, as an
// install does.
constexpr CommandRow Serving(Command command, std::string_view name, const Message* usage, Options takes,
                             CommandFunction run) {
  return {.command = command, .name = name, .usage = usage, .kit = kOwnElseFolder, .need = kUndamaged,
          .takes = takes, .servesKeils = true, .holdsOwnFile = true, .writes = true, .pauses = true,
          .ending = kClosing, .endingAfterUnfitKit = kClosing, .run = run};
}

// A command that only tells, and cannot change anything.
constexpr CommandRow Telling(Command command, std::string_view name, const Message* usage, CommandFunction run) {
  return {.command = command, .name = name, .usage = usage, .takes = OptionsOf(kLog), .changesNothing = true,
          .run = run};
}

constexpr CommandRow WithAsking(CommandRow row) {
  row.mayAsk = true;
  return row;
}

// The order of the rows is the order of the usage text. Which command an
// argument asks for wins over another is ModeOf's (run_options.cpp) and
// CommandOf's to say.
constexpr std::array kTable{
    WithAsking(Serving(Command::kInstall, "", &messages::kUsageInstall, kInstallTakes, &RunInstall)),
    OptionLine("/S", &messages::kUsageUnattended),
    CommandRow{.command = Command::kCheck, .name = "/check", .usage = &messages::kUsageCheck,
               .kit = kOwnElseFolder, .need = kUndamaged, .takes = kCheckTakes, .servesKeils = true,
               .changesNothing = true, .ending = kClosing, .endingAfterUnfitKit = kClosing, .run = &RunCheck},
    Serving(Command::kUninstall, "/uninstall", &messages::kUsageUninstall, kUninstallTakes, &RunUninstall),
    Serving(Command::kRepair, "/repair", &messages::kUsageRepair, kRepairTakes, &RunRepair),
    OptionLine("/keil=", &messages::kUsageKeil),
    OptionLine("/log=", &messages::kUsageLog),
    CommandRow{.command = Command::kPack, .name = "/pack=", .usage = &messages::kUsagePack,
               .kit = kWholeOwnElseFolder, .need = kSmall, .takes = OptionsOf(kBase, kLog), .holdsOwnFile = true,
               .run = &RunPack},
    OptionLine("/base=", &messages::kUsageBase),
    CommandRow{.command = Command::kUnpack, .name = "/unpack=", .usage = &messages::kUsageUnpack, .need = kUndamaged,
               .takes = OptionsOf(kLog), .run = &RunUnpack},
    CommandRow{.command = Command::kList, .name = "/list", .usage = &messages::kUsageList, .kit = kOwnElseFolder,
               .need = kUndamaged, .takes = OptionsOf(kJson, kLog), .changesNothing = true,
               .endingAfterUnfitKit = kClosing, .run = &RunList},
    OptionLine("/json", &messages::kUsageJson),
    Serving(Command::kAll, "/all", &messages::kUsageAll, kAllTakes, &RunAll),
    OptionLine("/force", &messages::kUsageForce),
    OptionLine("/lang=", &messages::kUsageLang),
    Telling(Command::kVersion, "/version", &messages::kUsageVersion, &RunVersion),
    Telling(Command::kUsage, "/?", &messages::kUsageHelp, &RunUsage),
    Telling(Command::kRefused, "", nullptr, &RunRefused),
};

}  // namespace

std::span<const CommandRow> CommandTable() { return kTable; }

const CommandRow& RowOf(Command command) {
  return *std::find_if(kTable.begin(), kTable.end(), [&](const CommandRow& row) { return row.command == command; });
}

Command CommandOf(Mode mode, bool uninstall, bool repair, bool all) {
  switch (mode) {
    case Mode::kRefused: return Command::kRefused;
    case Mode::kUsage: return Command::kUsage;
    case Mode::kVersion: return Command::kVersion;
    case Mode::kPack: return Command::kPack;
    case Mode::kUnpack: return Command::kUnpack;
    case Mode::kList: return Command::kList;
    case Mode::kCheck: return Command::kCheck;
    case Mode::kInstall:
    case Mode::kUnattended: break;
  }
  if (repair) return Command::kRepair;
  if (all) return Command::kAll;
  return uninstall ? Command::kUninstall : Command::kInstall;
}

Command CommandOf(const RunOptions& options) {
  return CommandOf(options.mode, options.uninstall, options.repair, options.all);
}

namespace {

// The options as typed, in the order of the usage text.
constexpr std::pair<Option, std::string_view> kOptionNames[] = {
    {Option::kUninstall, "/uninstall"}, {Option::kRepair, "/repair"}, {Option::kAll, "/all"},
    {Option::kKeil, "/keil="},          {Option::kLog, "/log="},       {Option::kBase, "/base="},
    {Option::kJson, "/json"},           {Option::kForce, "/force"},
};

// Each command's line of the options it takes (but its own name, and the
// options that go with every command).
std::string TakesLines(Language language) {
  std::string text(messages::kUsageTakes.In(language));
  for (const CommandRow& row : kTable) {
    if (row.command == Command::kOption || row.usage == nullptr) continue;
    std::string line = "  " + std::string(row.name.empty() ? messages::kUsageNoArgument.In(language) : row.name);
    line.resize(std::max<std::size_t>(line.size() + 1, 20), ' ');
    std::string names;
    for (const auto& [option, name] : kOptionNames) {
      if ((row.takes & OptionBit(option)) == 0 || name == row.name) continue;
      if (!names.empty()) names += ' ';
      names += name;
    }
    line += names;
    if (row.command == Command::kCheck) line += messages::kUsageAsShown.In(language);
    text += line + "\n";
  }
  return text;
}

std::string UsageTextWith(Language language, const Message& kitPlace) {
  std::string text(messages::kUsageIntro.In(language));
  text += kitPlace.In(language);
  text += "\n";
  for (const CommandRow& row : kTable) {
    if (row.usage) text += row.usage->In(language);
  }
  text += TakesLines(language);
  std::string order;
  for (const auto& command : kCommandArguments) {
    if (!order.empty()) order += ", ";
    order += command.second;
  }
  text += TextOf(language, Phrase(messages::kUsageWins, {order}));
  text += messages::kUsageFooter.In(language);
  return text;
}

}  // namespace

namespace {

// The name of the command as the command line chose it.
std::string NameOf(Command command, const RunOptions& options) {
  if (command == Command::kAll && options.uninstall) return "/uninstall /all";
  return std::string(RowOf(command).name);
}

}  // namespace

std::optional<RefusedOption> OptionNotTaken(const RunOptions& options) {
  const Command command = CommandOf(options);
  if (command == Command::kRefused) return std::nullopt;
  Options takes = RowOf(command).takes | OptionsOf(Option::kUnattended, Option::kLang);
  std::string name = NameOf(command, options);
  if (command == Command::kCheck) {
    // What the command it shows takes, and nothing else.
    const Command shown = CommandOf(Mode::kInstall, options.uninstall, options.repair, options.all);
    takes &= RowOf(shown).takes | OptionsOf(Option::kUnattended, Option::kLang);
    if (shown != Command::kInstall) {
      name += ' ';
      name += NameOf(shown, options);
    }
  }
  // /force only ever installs.
  if (options.uninstall) takes &= ~OptionBit(Option::kForce);
  for (const auto& [option, typed] : options.given) {
    if ((takes & OptionBit(option)) == 0) return RefusedOption{typed, name};
  }
  return std::nullopt;
}

std::string UsageText(Language language, bool oneFileKit) {
  return UsageTextWith(language, oneFileKit ? messages::kUsageOneFileKit : messages::kUsageFolderKit);
}

}  // namespace app
