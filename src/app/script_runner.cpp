#include "app/script_runner.h"

#include <exception>
#include <optional>
#include <string>
#include <tuple>

#include "app/run/interpreter.h"
#include "app/commands.h"
#include "app/run/every_keil.h"
#include "app/words/messages.h"
#include "app/words/run_log.h"
#include "app/words/say.h"
#include "kit/kit.h"
#include "platform/platform.h"

namespace app {
namespace {

// The run's closing (Ending::kClosing): a run that failed says so last,
// then the two line feeds and the pause. A command line that cannot be
// carried out never waits for a key.
int EndRun(const RunOptions& options, int exitCode) {
  if (!options.dryRun && (exitCode == 1 || exitCode == kExitNewerInstalled)) {
    Say(options.language, options.repair      ? messages::kRepairFailed
                          : options.uninstall ? messages::kUninstallFailed
                                              : messages::kInstallFailed);
  }
  // A run that another started ends inside that run's transcript.
  if (!options.startedByRun) platform::WriteText("\n\n", platform::kCodePageGbk);
  if (options.pauseAtEnd && exitCode != kExitBadArguments) std::ignore = RunCommand("pause");
  return exitCode;
}

int Ended(const RunOptions& options, Ending ending, int exitCode) {
  return ending == Ending::kClosing ? EndRun(options, exitCode) : exitCode;
}

// The row's command with its kit checked, and, for one that serves Keil
// folders, its script and its state (after the question, where the row
// may ask it).
int RunRow(const CommandRow& row, const RunOptions& options, const kit::Kit& kit, kit::OwnKit own,
           const ScriptLines& lines, ScriptLoad load) {
  // Refused before anything is read further or changed: a kit that large is
  // no driver, and the 32-bit program could not hold it.
  if (row.need != KitNeed::kAny && kit.DriverBytes() > kit::kMaxDriverBytes) {
    Say(options.language, messages::kKitTooLarge, {Number(kit.DriverBytes()), Number(kit::kMaxDriverBytes)});
    return Ended(options, row.endingAfterUnfitKit, 1);
  }
  if (row.need == KitNeed::kUndamaged && own == kit::OwnKit::kDamaged) {
    // Caught damage, not tampering: only the signature vouches for that.
    WriteField(options.language, messages::kKitDamaged, platform::ProgramPath());
    return Ended(options, row.endingAfterUnfitKit, 1);
  }
  if (!row.servesKeils) return Ended(options, row.ending, row.run({options, kit, lines}));
  if (load != ScriptLoad::kLoaded) {
    Say(options.language, load == ScriptLoad::kUtf16 ? messages::kScriptUtf16 : messages::kNoScript);
    return Ended(options, row.ending, 1);
  }
  bool bannerWritten = false;
  RunState state(row.mayAsk ? AskWhichKeil(options, lines, kit, &bannerWritten) : options, lines, kit);
  state.printLead = !bannerWritten && !options.startedByRun;
  state.printTrail = !options.startedByRun;
  return Ended(options, row.ending, row.run({options, kit, lines, &state}));
}

// Where the row's kit comes from: the program's own kit is the run's when
// it holds one (whatever the working directory holds); a folder kit is
// loaded once, whole (what the run installs, checks and keeps is what it
// read), from the working directory, or beside the program when that holds
// none (a shortcut that starts elsewhere).
bool ReadsFolderKit(KitRead read, kit::OwnKit own) {
  switch (read) {
    case KitRead::kOwn: return false;
    case KitRead::kOwnElseFolder: return own == kit::OwnKit::kNone;
    // A damaged kit is none to pack: /pack takes a folder kit, as without one.
    case KitRead::kWholeOwnElseFolder: return own != kit::OwnKit::kOneFile;
  }
  return false;
}

// A one-file kit whose driver files have the bytes its table gives: one
// pass over them, said before it starts where it is long.
kit::OwnKit CheckedOwnKit(const kit::Kit& kit, const RunOptions& options) {
  if (kit.DriverBytes() >= kLongStepBytes) {
    ScriptLines lines;
    std::ignore = SplitScript(kit.scriptRead, kit.script, &lines);
    const Language language = ChooseLanguage(options.askedLanguage, KitValueOf(lines, FrameSections(lines), "Language"),
                                             platform::UserInterfaceLanguage());
    SayProgress(language, messages::kCheckingKit, {Megabytes(kit.DriverBytes())});
  }
  return kit::CheckDriverFiles(kit) ? kit::OwnKit::kOneFile : kit::OwnKit::kDamaged;
}

// An option the command does not take: said in one line, and the run ends
// there (1639, no pause).
int RefuseOption(Language language, const RefusedOption& refused) {
  if (refused.command.empty()) {
    Say(language, messages::kOptionNotForInstall, {refused.option});
  } else {
    Say(language, messages::kOptionNotTaken, {refused.option, refused.command});
  }
  return kExitBadArguments;
}

}  // namespace

int SayInternalError(Language language, std::string_view reason) {
  Say(language, messages::kInternalError, {reason});
  LogOnly("internal error: " + std::string(reason));
  return 1;
}

int RunScript(const RunOptions& givenOptions) {
  const CommandRow& row = RowOf(CommandOf(givenOptions));
  // From its first step to its last: what the run reads cannot make it write.
  platform::RefuseChanges(row.changesNothing);
  if (row.holdsOwnFile) std::ignore = platform::HoldOwnFile();
  RunOptions options = givenOptions;
  options.startedByRun = platform::GetEnvironmentValue(kStartedByRunVariable).value_or("") == "1";
  // What the steps read of the row.
  options.dryRun = row.servesKeils && !row.writes;
  options.pauseAtEnd = row.pauses && options.mode != Mode::kUnattended;
  options.pauseForUvision = options.pauseAtEnd;
  // One absolute form, from here to the registration: the working
  // directory it is relative to is the one the run was started in.
  if (options.keilRoot) options.keilRoot = KeilFolderOf(*options.keilRoot);
  kit::Kit kit;
  kit::OwnKit own = kit::LoadOwnKit(&kit);
  // A kit over the limit is refused (RunRow) before its bytes are read.
  if (own == kit::OwnKit::kOneFile && kit.DriverBytes() <= kit::kMaxDriverBytes &&
      (row.need != KitNeed::kAny || row.kit == KitRead::kWholeOwnElseFolder)) {
    own = CheckedOwnKit(kit, options);
  }
  if (ReadsFolderKit(row.kit, own)) kit = kit::LoadFolderKit(kit::FindFolderKit());
  ScriptLines lines;
  const ScriptLoad load = SplitScript(kit.scriptRead, kit.script, &lines);
  // One language for the whole run, before its first word.
  options.language = ChooseLanguage(options.askedLanguage, KitValueOf(lines, FrameSections(lines), "Language"),
                                    platform::UserInterfaceLanguage());
  std::optional<RunLog> log;
  if (row.logs && options.logPath) log.emplace(kit.OwnFilePath(*options.logPath), options.arguments, options.language);
  int exitCode = 1;
  try {
    const std::optional<RefusedOption> refused = OptionNotTaken(options);
    exitCode = refused ? RefuseOption(options.language, *refused) : RunRow(row, options, kit, own, lines, load);
  } catch (const std::exception& error) {
    exitCode = SayInternalError(options.language, error.what());
  }
  if (log) log->Finish(exitCode);
  // Held by the row, or by a kit read from the program's own file.
  platform::ReleaseOwnFile();
  platform::RefuseChanges(false);
  return exitCode;
}

}  // namespace app
