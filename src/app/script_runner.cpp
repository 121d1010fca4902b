#include "app/script_runner.h"

#include <tuple>

#include "app/check.h"
#include "app/command.h"
#include "app/kit.h"
#include "app/messages.h"
#include "app/pack.h"
#include "app/run_log.h"
#include "app/sections.h"
#include "platform/platform.h"

namespace app {
namespace {

int ExitCode(const RunState& state) {
  if (state.options.dryRun) {
    if (state.noKeil) return 2;
    return state.failed || state.warnings > 0 ? 1 : 0;
  }
  if (state.failed || state.noKeil) return 1;
  return state.lockBusy ? kExitBusy : 0;
}

int RunScriptLogged(const RunOptions& options, KitKind kit) {
  if (options.mode == Mode::kUsage) {
    platform::WriteText(kUsageText, platform::kCodePageAnsi);
    return 0;
  }
  if (options.mode == Mode::kPack) return PackKit(options);
  if (kit == KitKind::kDamaged) {
    // Caught damage, not tampering: only the signature vouches for that.
    WriteField(messages::kKitDamaged, platform::ProgramPath());
    if (options.mode == Mode::kUnpack) return 1;
    platform::WriteText("\n\n", platform::kCodePageGbk);
    if (options.pauseAtEnd) std::ignore = RunCommand("pause");
    return 1;
  }
  if (options.mode == Mode::kUnpack) return UnpackKit(options);
  ScriptLines lines;
  const ScriptLoad load = LoadKitScript(&lines);
  RunState state(options, lines);
  if (options.dryRun && kit == KitKind::kOneFile) ShowOneFileKit();
  switch (load) {
    case ScriptLoad::kLoaded:
      WalkScript(lines, state);
      break;
    case ScriptLoad::kMissing:
      platform::WriteText(messages::kNoScript, platform::kCodePageGbk);
      state.failed = true;
      break;
    case ScriptLoad::kUtf16:
      platform::WriteText(messages::kScriptUtf16, platform::kCodePageGbk);
      state.failed = true;
      break;
  }
  platform::WriteText("\n\n", platform::kCodePageGbk);
  if (options.pauseAtEnd) std::ignore = RunCommand("pause");
  return ExitCode(state);
}

}  // namespace

void WalkScript(const ScriptLines& lines, RunState& state) {
  const std::vector<Section> sections = FrameSections(lines);
  state.kit = KitIdentityOf(lines, sections);
  if (state.options.dryRun) LintScript(lines, sections, state);
  bool linked = false;
  for (const Section& section : sections) {
    const ScriptBody body = BodyOf(lines, section);
    switch (section.kind) {
      case SectionKind::kPrint:
        // After an uninstall's first link section, print sections tell
        // what to do after an install.
        if (!state.options.uninstall || !linked) RunPrintSection(body, section.Closed(lines.size()));
        break;
      case SectionKind::kLink:
        linked = true;
        if (!RunLinkSection(body, state)) return;
        break;
      case SectionKind::kRemove:
        if (!RunRemoveSection(body, state)) return;
        break;
      case SectionKind::kKit:
        break;  // read before the walk: a link section registers the kit

    }
  }
}

int RunScript(const RunOptions& options) {
  // Held from the start: while the run lives, nobody can put another file
  // at the program's path, whose bytes a named kit keeps.
  std::ignore = platform::HoldOwnFile();
  // The program's own kit, when it holds one, is the run's, whatever the
  // working directory holds.
  EmbeddedKit ownKit;
  const KitKind kit = options.mode == Mode::kUsage ? KitKind::kFolder : LoadOwnKit(&ownKit);
  std::optional<UseOneFileKit> oneFile;
  if (kit == KitKind::kOneFile) oneFile.emplace(std::move(ownKit));
  std::optional<RunLog> log;
  if (options.logPath) {
    log.emplace(kit == KitKind::kFolder ? *options.logPath : BesideProgram(*options.logPath), options.arguments);
  }
  const int exitCode = RunScriptLogged(options, kit);
  if (log) log->Finish(exitCode);
  platform::ReleaseOwnFile();
  return exitCode;
}

}  // namespace app
