// Fuzzes the install script walk over arbitrary bytes, on the substitute
// platform with one Keil installation whose TOOLS.INI the sections edit.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/script_runner.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "toolsini/text_lines.h"

namespace {

const std::string kToolsIni = "[C51]\r\n#VELMAR_Zantor begin\r\nX #A\r\n#VELMAR_Zantor end\r\nTDRV0=BIN\\A.DLL\r\n";

std::filesystem::path WorkDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "linksetup-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::current_path(pattern);
    std::filesystem::create_directories(std::filesystem::path(pattern) / "Keil");
    return std::filesystem::path(pattern);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path dir = WorkDir();
  std::ofstream(dir / "Keil" / "TOOLS.INI", std::ios::binary | std::ios::trunc) << kToolsIni;

  fake::Reset();
  fake::EchoOutput(false);
  testing_support::RegisterKeil((dir / "Keil").string());

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  app::ScriptLines lines;
  for (std::string_view line : toolsini::SplitLines(bytes)) lines.emplace_back(line);
  // The dry run first, as it changes nothing; then the install.
  for (const app::Mode mode : {app::Mode::kCheck, app::Mode::kInstall}) {
    app::RunState state(mode, lines);
    app::WalkScript(lines, state);
    if (fake::CurrentCodePage() != 936 || fake::OpenKeyCount() != 0) std::abort();
  }
  return 0;
}
