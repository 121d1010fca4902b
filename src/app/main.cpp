// LinkSetup: installs a debug adapter's driver into a Keil C51 tool chain,
// as the install script ./CFG/Link_Info.ini beside it says. /check shows
// what it would do, /S installs without pausing, /? explains.
#include <string>
#include <string_view>
#include <vector>

#include "app/run_options.h"
#include "app/script_runner.h"
#include "platform/platform.h"

#ifdef _WIN32
// The arguments as UTF-16, split by the C runtime as ever; UTF-8 inside.
int wmain(int argc, wchar_t** argv) {
  platform::HardenProcess();
  std::vector<std::string> texts;
  for (int i = 1; i < argc; ++i) texts.push_back(platform::Utf8Argument(argv[i]));
  const std::vector<std::string_view> arguments(texts.begin(), texts.end());
  return app::RunScript(app::ParseArguments(arguments));
}
#else
int main(int argc, char** argv) {
  platform::HardenProcess();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return app::RunScript(app::ParseArguments(arguments));
}
#endif
