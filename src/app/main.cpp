// LinkSetup: installs a debug adapter's driver into a Keil C51 tool chain,
// as the install script ./CFG/Link_Info.ini beside it says. /check shows
// what it would do, /S installs without pausing, /? explains.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/run_options.h"
#include "app/script_runner.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::HardenProcess();
  const std::vector<std::string> texts = platform::Arguments(argc, argv);
  const std::vector<std::string_view> arguments(texts.begin(), texts.end());
  // Whatever escapes the run still ends with a word of the program's own
  // and exit code 1, never the runtime's silent end.
  try {
    return app::RunScript(app::ParseArguments(arguments));
  } catch (const std::exception& error) {
    return app::SayInternalError(app::Language::kChinese, error.what());
  }
}
