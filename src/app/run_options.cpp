#include "app/run_options.h"

#include "toolsini/text_lines.h"

namespace app {
namespace {

// The argument's name without its "/" or "--"; empty when it has neither
// prefix.
std::string_view NameOf(std::string_view argument) {
  if (argument.starts_with("--")) return argument.substr(2);
  if (argument.starts_with("/")) return argument.substr(1);
  return {};
}

// The value of "name=VALUE" when the name before "=" is `option` in any
// letter case.
std::optional<std::string> ValueOf(std::string_view name, std::string_view option) {
  const std::size_t equals = name.find('=');
  if (equals == std::string_view::npos || !toolsini::EqualsIgnoringCase(name.substr(0, equals), option)) {
    return std::nullopt;
  }
  return std::string(name.substr(equals + 1));
}

}  // namespace

RunOptions::RunOptions(Mode runMode)
    : mode(runMode),
      dryRun(runMode == Mode::kCheck),
      pauseAtEnd(runMode == Mode::kInstall),
      pauseForUvision(runMode == Mode::kInstall),
      overwriteWithoutAsking(runMode == Mode::kUnattended) {}

RunOptions ParseArguments(std::span<const std::string_view> arguments) {
  bool usage = false;
  bool check = false;
  bool unattended = false;
  RunOptions parsed;
  for (const std::string_view argument : arguments) {
    parsed.arguments.emplace_back(argument);
    const std::string_view name = NameOf(argument);
    usage = usage || name == "?" || toolsini::EqualsIgnoringCase(name, "help");
    check = check || toolsini::EqualsIgnoringCase(name, "check");
    unattended = unattended || toolsini::EqualsIgnoringCase(name, "s");
    parsed.uninstall = parsed.uninstall || toolsini::EqualsIgnoringCase(name, "uninstall");
    if (auto keil = ValueOf(name, "keil")) parsed.keilRoot = std::move(keil);
    if (auto log = ValueOf(name, "log")) parsed.logPath = std::move(log);
    if (auto pack = ValueOf(name, "pack")) parsed.packOutput = std::move(pack);
    if (auto base = ValueOf(name, "base")) parsed.packBase = std::move(base);
    if (auto unpack = ValueOf(name, "unpack")) parsed.unpackFolder = std::move(unpack);
  }
  const Mode mode = usage                 ? Mode::kUsage
                    : parsed.packOutput   ? Mode::kPack
                    : parsed.unpackFolder ? Mode::kUnpack
                    : check               ? Mode::kCheck
                    : unattended          ? Mode::kUnattended
                                          : Mode::kInstall;
  RunOptions options(mode);
  options.packOutput = std::move(parsed.packOutput);
  options.packBase = std::move(parsed.packBase);
  options.unpackFolder = std::move(parsed.unpackFolder);
  options.uninstall = parsed.uninstall;
  options.keilRoot = std::move(parsed.keilRoot);
  options.logPath = std::move(parsed.logPath);
  options.arguments = std::move(parsed.arguments);
  return options;
}

}  // namespace app
