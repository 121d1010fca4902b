#include "app/commands.h"

#include <algorithm>
#include <array>

#include "app/about.h"
#include "app/check.h"
#include "app/install.h"
#include "app/keil_list.h"
#include "app/pack.h"
#include "app/repair.h"
#include "app/uninstall.h"

namespace app {
namespace {

using enum KitRead;
using enum KitNeed;
using enum Ending;

// An option's row: its usage line, nothing to run.
constexpr CommandRow Option(std::string_view name, const Message* usage) {
  return {Command::kOption, name, usage, kOwn, kAny, false, false, false, false, false, false, kPlain, kPlain, nullptr};
}

// clang-format off
// command             name          usage line                     kit                  need        serves holds writes asks  pauses logs  ending    unfit kit  run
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

std::string UsageText(Language language, bool oneFileKit) {
  std::string text(messages::kUsageIntro.In(language));
  text += (oneFileKit ? messages::kUsageOneFileKit : messages::kUsageFolderKit).In(language);
  text += "\n";
  for (const CommandRow& row : kTable) {
    if (row.usage) text += row.usage->In(language);
  }
  text += messages::kUsageFooter.In(language);
  return text;
}

}  // namespace app
