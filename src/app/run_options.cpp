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

}  // namespace

Mode ParseArguments(std::span<const std::string_view> arguments) {
  bool usage = false;
  bool check = false;
  bool unattended = false;
  for (const std::string_view argument : arguments) {
    const std::string_view name = NameOf(argument);
    usage = usage || name == "?" || toolsini::EqualsIgnoringCase(name, "help");
    check = check || toolsini::EqualsIgnoringCase(name, "check");
    unattended = unattended || toolsini::EqualsIgnoringCase(name, "s");
  }
  if (usage) return Mode::kUsage;
  if (check) return Mode::kCheck;
  if (unattended) return Mode::kUnattended;
  return Mode::kInstall;
}

}  // namespace app
