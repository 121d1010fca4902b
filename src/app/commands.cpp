#include "app/commands.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "app/check.h"
#include "app/install.h"
#include "app/kit_view.h"
#include "app/keil_list.h"
#include "app/pack.h"
#include "app/repair.h"
#include "app/say.h"
#include "app/uninstall.h"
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
constexpr CommandRow Option(std::string_view name, const Message* usage) {
  return {Command::kOption, name, usage, kOwn, kAny, false, false, false, false, false, false, kPlain, kPlain, nullptr};
}

// clang-format off
// Columns: command, name, usage line, kit read, kit need; serves Keil folders,
// holds its own file, writes, may ask, pauses, logs; ending, ending after an
// unfit kit; function.
constexpr std::array kTable{
  CommandRow{Command::kInstall,   "",           &messages::kUsageInstall,   kOwnElseFolder,      kUndamaged, true,  true,  true,  true,  true,  true, kClosing, kClosing, &RunInstall},
  Option("/S", &messages::kUsageUnattended),
  CommandRow{Command::kCheck,     "/check",     &messages::kUsageCheck,     kOwnElseFolder,      kUndamaged, true,  false, false, false, false, true, kClosing, kClosing, &RunCheck},
  CommandRow{Command::kUninstall, "/uninstall", &messages::kUsageUninstall, kOwnElseFolder,      kUndamaged, true,  true,  true,  false, true,  true, kClosing, kClosing, &RunUninstall},
  CommandRow{Command::kRepair,    "/repair",    &messages::kUsageRepair,    kOwnElseFolder,      kUndamaged, true,  true,  true,  false, true,  true, kClosing, kClosing, &RunRepair},
  Option("/keil=", &messages::kUsageKeil),
  Option("/log=", &messages::kUsageLog),
  CommandRow{Command::kPack,      "/pack=",     &messages::kUsagePack,      kWholeOwnElseFolder, kSmall,     false, true,  false, false, false, true, kPlain,   kPlain,   &RunPack},
  Option("/base=", &messages::kUsageBase),
  CommandRow{Command::kUnpack,    "/unpack=",   &messages::kUsageUnpack,    kOwn,                kUndamaged, false, false, false, false, false, true, kPlain,   kPlain,   &RunUnpack},
  CommandRow{Command::kList,      "/list",      &messages::kUsageList,      kOwnElseFolder,      kUndamaged, false, false, false, false, false, true, kPlain,   kClosing, &RunList},
  Option("/json", nullptr),
  CommandRow{Command::kAll,       "/all",       &messages::kUsageAll,       kOwnElseFolder,      kUndamaged, true,  true,  true,  false, true,  true, kClosing, kClosing, &RunAll},
  Option("/force", &messages::kUsageForce),
  Option("/lang=", &messages::kUsageLang),
  CommandRow{Command::kVersion,   "/version",   &messages::kUsageVersion,   kOwn,                kAny,       false, false, false, false, false, true, kPlain,   kPlain,   &RunVersion},
  CommandRow{Command::kUsage,     "/?",         &messages::kUsageHelp,      kOwn,                kAny,       false, false, false, false, false, true, kPlain,   kPlain,   &RunUsage},
  CommandRow{Command::kRefused,   "",           nullptr,                    kOwn,                kAny,       false, false, false, false, false, true, kPlain,   kPlain,   &RunRefused},
};
// clang-format on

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

std::string UsageTextWith(Language language, const Message& kitPlace) {
  std::string text(messages::kUsageIntro.In(language));
  text += kitPlace.In(language);
  text += "\n";
  for (const CommandRow& row : kTable) {
    if (row.usage) text += row.usage->In(language);
  }
  text += messages::kUsageFooter.In(language);
  return text;
}

}  // namespace

std::string UsageText(Language language, bool oneFileKit) {
  return UsageTextWith(language, oneFileKit ? messages::kUsageOneFileKit : messages::kUsageFolderKit);
}

}  // namespace app
