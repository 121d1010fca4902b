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

RunOptions ParseArguments(std::span<const std::string_view> arguments) {
  bool usage = false;
  bool check = false;
  bool unattended = false;
  RunOptions options;
  for (const std::string_view argument : arguments) {
    options.arguments.emplace_back(argument);
    const std::string_view name = NameOf(argument);
    usage = usage || name == "?" || toolsini::EqualsIgnoringCase(name, "help");
    check = check || toolsini::EqualsIgnoringCase(name, "check");
    unattended = unattended || toolsini::EqualsIgnoringCase(name, "s");
    options.uninstall = options.uninstall || toolsini::EqualsIgnoringCase(name, "uninstall");
    if (auto keil = ValueOf(name, "keil")) options.keilRoot = std::move(keil);
    if (auto log = ValueOf(name, "log")) options.logPath = std::move(log);
  }
  options.mode = usage ? Mode::kUsage : check ? Mode::kCheck : unattended ? Mode::kUnattended : Mode::kInstall;
  return options;
}

}  // namespace app
