#include "app/command.h"

#include <optional>

#include "kit/kit.h"
#include "platform/platform.h"

namespace app {

std::string CommandInterpreter() {
  const std::optional<std::string> comspec = platform::GetEnvironmentValue("COMSPEC");
  if (comspec && kit::IsAbsolutePath(*comspec) && platform::IsFile(*comspec)) return *comspec;
  return platform::SystemFolder() + "\\cmd.exe";
}

int RunCommand(const std::string& commandLine, const std::string& folder) {
  return platform::RunCommand(CommandInterpreter(), commandLine, folder);
}

}  // namespace app
