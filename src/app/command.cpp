#include "app/command.h"

#include "platform/platform.h"

namespace app {

std::string CommandInterpreter() { return platform::SystemFolder() + "\\cmd.exe"; }

int RunCommand(const std::string& commandLine, const std::string& folder) {
  return platform::RunCommand(CommandInterpreter(), commandLine, folder);
}

std::string ProgramArgument(std::string_view text) {
  std::size_t trailing = 0;
  while (trailing < text.size() && text[text.size() - 1 - trailing] == '\\') ++trailing;
  return "\"" + std::string(text) + std::string(trailing, '\\') + "\"";
}

}  // namespace app
