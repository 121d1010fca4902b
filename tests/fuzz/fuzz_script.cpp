// Fuzzes the install script walk over arbitrary bytes, on the substitute
// platform with one Keil installation whose TOOLS.INI the sections edit.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/run/run_state.h"
#include "app/run/script.h"
#include "app/script_runner.h"
#include "app/run/walk.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "toolsini/text_lines.h"

namespace {

const std::string kToolsIni = "[C51]\r\n#VELMAR_Zantor begin\r\nX #A\r\n#VELMAR_Zantor end\r\nTDRV0=BIN\\A.DLL\r\n";

// A folder in memory where the machine has one: every input writes and
// replaces TOOLS.INI, and ext4 writes a file replaced by a rename out to
// the disk at once, which took about a third of the time per input.
std::filesystem::path ScratchRoot() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

std::filesystem::path WorkDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (ScratchRoot() / "linksetup-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::current_path(pattern);
    std::filesystem::create_directories(std::filesystem::path(pattern) / "Keil");
    return std::filesystem::path(pattern);
  }();
  // Gone when the fuzzer ends: a folder in memory outlives the process.
  static const bool removedAtExit = [] {
    return std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(dir, error);
    }) == 0;
  }();
  static_cast<void>(removedAtExit);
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
  // Nothing of this input stays allocated: libFuzzer runs an input whose
  // allocations outnumber its frees a second time and then searches the
  // whole heap for leaks, which took most of the time per input.
  fake::Reset();
  return 0;
}
