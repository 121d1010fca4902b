#include "app/run_options.h"

#include <string>

namespace app {
namespace {

// The argument's name without its "/" or "--", in small letters; empty when
// it has neither prefix.
std::string NameOf(std::string_view argument) {
  if (argument.starts_with("--")) {
    argument.remove_prefix(2);
  } else if (argument.starts_with("/")) {
    argument.remove_prefix(1);
  } else {
    return {};
  }
  std::string name(argument);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace

Mode ParseArguments(std::span<const std::string_view> arguments) {
  bool usage = false;
  bool check = false;
  bool unattended = false;
  for (const std::string_view argument : arguments) {
    const std::string name = NameOf(argument);
    usage = usage || name == "?" || name == "help";
    check = check || name == "check";
    unattended = unattended || name == "s";
  }
  if (usage) return Mode::kUsage;
  if (check) return Mode::kCheck;
  if (unattended) return Mode::kUnattended;
  return Mode::kInstall;
}

}  // namespace app
