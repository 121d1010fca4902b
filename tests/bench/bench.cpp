// Benchmarks on the substitute platform (real files, in-memory registry):
//   EditToolsIni against a plain copy of the same file, by file size;
//   a scan of 10,000 uninstall entries; a whole run of a 200-line link section.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform_fake.h"
#include "test_support/fake_keil.h"
#include "toolsini/tools_ini.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A folder that is the working directory for the whole benchmark run.
const fs::path& WorkDir() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "linksetup-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    fs::current_path(pattern);
    fs::create_directories(fs::path(pattern) / "Keil");
    std::atexit([] { fs::remove_all(WorkDir()); });
    return fs::path(pattern);
  }();
  return dir;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A TOOLS.INI shaped like Keil's, padded with driver and book lines.
std::string TypicalToolsIni(std::size_t size) {
  std::string text =
      "[UV2]\r\nORG=Sample Engineering\r\nNAME=Developer\r\nTOOL_VARIANT=C51\r\n\r\n"
      "[C51]\r\nPATH=\"C:\\Keil_v5\\C51\\\"\r\nVERSION=V9.61\r\n"
      "#VELMAR_Zantor begin\r\nTDRV7=BIN\\ZLINK51.DLL (\"Zantor Link\") #ZLINK51\r\n#VELMAR_Zantor end\r\n"
      "TDRV0=BIN\\MON51.DLL (\"Monitor-51 Driver\")\r\n";
  for (int n = 1; text.size() < size; ++n) {
    text += "BOOK" + std::to_string(n) + "=HLP\\Book" + std::to_string(n) + ".chm(\"Manual number " +
            std::to_string(n) + "\",GEN)\r\n";
    text += "TDRV" + std::to_string(n) + "=BIN\\DRIVER" + std::to_string(n) + ".DLL (\"Driver " +
            std::to_string(n) + "\")\r\n";
  }
  text.resize(size - 2);
  return text + "\r\n";
}

void PrepareFake() {
  fake::Reset();
  fake::EchoOutput(false);
}

const std::string kEntry = "TDRV9=BIN\\ZANTOR51.DLL (\"Zantor 8051 Debug Adapter\") #ZANTOR51";

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One EditToolsIni call, timed, beside a plain copy of the same file timed
// in the same loop. "ratio" is edit time over copy time.
void BM_EditToolsIni(benchmark::State& state) {
  const fs::path dir = WorkDir();
  const fs::path toolsIni = dir / "Keil" / "TOOLS.INI";
  const fs::path copy = dir / "Keil" / "COPY.INI";
  WriteFile(toolsIni, TypicalToolsIni(static_cast<std::size_t>(state.range(0))));
  PrepareFake();
  const std::string path = (dir / "Keil").string() + "\\TOOLS.INI";
  const std::vector<std::string> lines = {kEntry};
  toolsini::EditToolsIni(false, path, lines);  // from now on each call replaces its own line

  double editTotal = 0;
  double copyTotal = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    toolsini::EditToolsIni(false, path, lines);
    const double edit = Seconds(start);
    start = Clock::now();
    fs::copy_file(toolsIni, copy, fs::copy_options::overwrite_existing);
    const double copied = Seconds(start);
    state.SetIterationTime(edit);
    editTotal += edit;
    copyTotal += copied;
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["copy_us"] = benchmark::Counter(copyTotal * 1e6 / static_cast<double>(state.iterations()));
  state.counters["ratio"] = benchmark::Counter(editTotal / copyTotal);
  fs::remove(copy);
}
BENCHMARK(BM_EditToolsIni)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 10,000 uninstall entries: most are other programs, one in a hundred Keil
// (half with a product key), some J-Link.
void BM_ScanInstalledTools(benchmark::State& state) {
  PrepareFake();
  const std::string root = discovery::kUninstallRoot;
  fake::AddKey(discovery::kUninstallRoot32);
  for (int n = 0; n < 10000; ++n) {
    const std::string entry = root + "\\{" + std::to_string(100000 + n) + "}";
    std::string name = "Program " + std::to_string(n);
    if (n % 100 == 0) name = "Keil uVision " + std::to_string(n);
    if (n % 100 == 1) name = "SEGGER J-Link V" + std::to_string(n);
    fake::SetString(entry, "DisplayName", name);
    fake::SetString(entry, "InstallLocation", "C:\\Program Files\\" + name);
    fake::SetString(entry, "Publisher", "Someone");
    if (n % 200 == 0) fake::SetString(root + "\\" + name + "\\C51", "Directory", "C:\\Keil" + std::to_string(n));
    if (n % 200 == 100) fake::AddKey(root + "\\" + name);
  }
  for (auto _ : state) {
    discovery::ScanInstalledTools();
    benchmark::DoNotOptimize(discovery::keilInstalls.data());
  }
  state.counters["keil"] = static_cast<double>(discovery::keilInstalls.size());
  state.counters["jlink"] = static_cast<double>(discovery::jlinkInstalls.size());
}
BENCHMARK(BM_ScanInstalledTools)->Unit(benchmark::kMillisecond);

// A whole run: a link section of 200 driver lines on a typical TOOLS.INI.
void BM_LinkSection200(benchmark::State& state) {
  const fs::path dir = WorkDir();
  std::string script = "[LINK_BEGIN]\n";
  for (int n = 0; n < 200; ++n) {
    script += "TDRV" + std::to_string(20 + n) + "=BIN\\Z" + std::to_string(n) + ".DLL (\"Zantor " +
              std::to_string(n) + "\") #Z" + std::to_string(n) + "\n";
  }
  script += "[LINK_END]\n";
  fs::create_directories(dir / "CFG");
  WriteFile(dir / "CFG" / "Link_Info.ini", script);
  const std::string typical = TypicalToolsIni(4 << 10);
  for (auto _ : state) {
    state.PauseTiming();
    WriteFile(dir / "Keil" / "TOOLS.INI", typical);
    PrepareFake();
    testing_support::RegisterKeil((dir / "Keil").string());
    state.ResumeTiming();
    benchmark::DoNotOptimize(app::RunScript(app::Mode::kUnattended));
  }
}
BENCHMARK(BM_LinkSection200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
