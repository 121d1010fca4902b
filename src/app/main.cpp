// LinkSetup: installs a debug adapter's driver into a Keil C51 tool chain,
// as the install script ./CFG/Link_Info.ini beside it says. /check shows
// what it would do, /S installs without pausing, /? explains.
#include <string>
#include <string_view>
#include <vector>

#include "app/run_options.h"
#include "app/script_runner.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::HardenProcess();
  const std::vector<std::string> texts = platform::Arguments(argc, argv);
  const std::vector<std::string_view> arguments(texts.begin(), texts.end());
  return app::RunScript(app::ParseArguments(arguments));
}
