#include "app/command.h"

#include <optional>

#include "platform/platform.h"

namespace app {

bool IsAbsolutePath(std::string_view path) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto isSlash = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 3 && isLetter(path[0]) && path[1] == ':' && isSlash(path[2])) return true;
  return path.size() >= 3 && isSlash(path[0]) && isSlash(path[1]) && !isSlash(path[2]);
}

std::string CommandInterpreter() {
  const std::optional<std::string> comspec = platform::GetEnvironmentValue("COMSPEC");
  if (comspec && IsAbsolutePath(*comspec) && platform::IsFile(*comspec)) return *comspec;
  return platform::SystemFolder() + "\\cmd.exe";
}

int RunCommand(const std::string& commandLine, const std::string& folder) {
  return platform::RunCommand(CommandInterpreter(), commandLine, folder);
}

}  // namespace app
