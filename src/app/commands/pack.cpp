#include "app/commands/pack.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "app/run/findings.h"
#include "app/run/kit_view.h"
#include "app/words/messages.h"
#include "app/words/say.h"
#include "app/run/script.h"
#include "kit/kit.h"
#include "kit/packing.h"
#include "kit/program_file.h"
#include "kit/toc.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

int Failed(Language language, const Phrase& reason) {
  Say(language, messages::kPackFailed, {reason});
  return 1;
}

int UnpackFailed(Language language, const Phrase& reason) {
  Say(language, messages::kUnpackFailed, {reason});
  return 1;
}

// Shows the script's findings, as /check does without Keil; the reason
// when no run could use the kit.
std::optional<Phrase> KitRefused(const kit::Kit& kit, Language language) {
  ScriptLines lines;
  switch (SplitScript(platform::ReadResult::kRead, kit.script, &lines)) {
    case ScriptLoad::kLoaded: break;
    case ScriptLoad::kMissing: return Phrase(messages::kReasonScriptUnreadable);
    case ScriptLoad::kUtf16: return Phrase(messages::kReasonScriptUtf16);
  }
  const std::vector<Section> sections = FrameSections(lines);
  RunOptions check(Mode::kCheck);
  check.language = language;
  RunState state(check, lines, kit);
  state.restOfScript = sections;
  LintScript(lines, sections, state);
  ShowFindingsWithoutKeil(state);
  const bool links = std::any_of(sections.begin(), sections.end(),
                                 [](const Section& section) { return section.kind == SectionKind::kLink; });
  if (links && kit.driverFolderIsLink) return Phrase(messages::kReasonIsLink, {kit.PathOf(kit::kDriverFolder)});
  if (links && kit.files.empty()) return Phrase(messages::kReasonNoFileToPack);
  return std::nullopt;
}

// Whether `path` lies inside `folder` (both absolute), without regard to
// case or to the kind of slash.
bool IsInside(std::string path, std::string folder) {
  for (std::string* text : {&path, &folder}) std::replace(text->begin(), text->end(), '/', '\\');
  folder += '\\';
  return path.size() > folder.size() && toolsini::EqualsIgnoringCase(std::string_view(path).substr(0, folder.size()), folder);
}



// Why the one-file kit may not go to `output`; nullopt when it may.
std::optional<Phrase> OutputRefused(const std::string& output, const std::string& base) {
  if (kit::IsRunningProgram(output)) return Phrase(messages::kReasonRunningProgram, {output});
  if (toolsini::EqualsIgnoringCase(output, base)) return Phrase(messages::kReasonBaseItself, {output});
  if (platform::LinkKindOf(output) == platform::LinkKind::kLink) return Phrase(messages::kReasonIsLink, {output});
  if (platform::LinkKindOf(kit::FolderOf(output)) == platform::LinkKind::kLink) {
    return Phrase(messages::kReasonFolderIsLink, {output});
  }
  if (platform::IsFolder(output)) return Phrase(messages::kReasonIsFolder, {output});
  return std::nullopt;
}

// The kit's files and their sizes, as /pack lists them.
void SayKitSizes(Language language, std::size_t scriptSize, const std::vector<kit::TocEntry>& files) {
  Say(language, messages::kSizeLine, {"CFG\\Link_Info.ini", Number(scriptSize)});
  for (const kit::TocEntry& file : files) Say(language, messages::kSizeLine, {"DLL\\" + file.name, Number(file.size)});
}

}  // namespace

std::optional<Phrase> WritePackedKit(const std::string& image, const kit::Kit& kit, const std::string& output,
                                     kit::KitToc* toc) {
  kit::KitToc unused;
  // A setup never ships inside a setup: each file is looked at as it is
  // written.
  const std::optional<kit::PackFailure> failed = kit::WritePackedProgram(image, kit, output, toc ? toc : &unused, true);
  if (!failed) return std::nullopt;
  return PackFailureReason(*failed, output);
}

int PackKit(const RunOptions& options, const kit::Kit& kit) {
  const Language language = options.language;
  if (std::optional<Phrase> reason = KitUnfit(kit)) return Failed(language, *reason);
  if (std::optional<Phrase> reason = KitRefused(kit, language)) return Failed(language, *reason);

  const std::string output = platform::FullPath(*options.packOutput);
  // The next pack would ship this one as a driver file.
  if (IsInside(output, platform::FullPath(kit.PathOf(kit::kDriverFolder)))) {
    return Failed(language, Phrase(messages::kReasonInsideDll, {output}));
  }
  const std::string base = platform::FullPath(options.packBase.value_or(platform::ProgramPath()));
  if (std::optional<Phrase> reason = OutputRefused(output, base)) return Failed(language, *reason);
  std::string image;
  if (!kit::ReadProgramPart(base, &image)) return Failed(language, Phrase(messages::kReasonCannotRead, {base}));
  std::optional<std::string> unsigned_ = kit::WithoutSignature(std::move(image));
  if (!unsigned_) return Failed(language, Phrase(messages::kReasonNotAProgram, {base}));

  // Its folder is made where missing; where that fails, the write says why.
  std::vector<std::string> missing;
  for (std::string folder = kit::FolderOf(output); !folder.empty() && !platform::IsFolder(folder);
       folder = kit::FolderOf(folder)) {
    if (!missing.empty() && missing.back() == folder) break;  // a root that is no folder
    missing.push_back(folder);
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (!platform::CreateFolder(*folder)) break;
  }
  kit::KitToc toc;
  if (std::optional<Phrase> reason = WritePackedKit(*unsigned_, kit, output, &toc)) return Failed(language, *reason);
  WriteField(language, messages::kPacked, output);
  SayKitSizes(language, kit.script.size(), toc.files);
  return 0;
}

int UnpackKit(const RunOptions& options, const kit::Kit& kit) {
  const Language language = options.language;
  // The program's own kit, as the command table reads it for /unpack: a
  // program that holds none gives a kit with no script.
  if (kit.scriptRead != platform::ReadResult::kRead) return UnpackFailed(language, Phrase(messages::kReasonNoKit));
  const std::string folder = platform::FullPath(*options.unpackFolder);
  // A folder made here is empty: no link can wait inside it.
  if (!platform::CreateFolder(folder)) return UnpackFailed(language, Phrase(messages::kReasonFolderNotNew, {folder}));
  std::vector<std::string> written;  // what a failure takes out again, files first
  const auto failed = [&](const std::string& path, platform::FileStatus status) {
    for (auto made = written.rbegin(); made != written.rend(); ++made) {
      if (!platform::RemoveFile(*made)) std::ignore = platform::RemoveFolder(*made);
    }
    std::ignore = platform::RemoveFolder(folder);
    return UnpackFailed(language, Phrase(messages::kReasonCannotWrite, {path, CauseOf(status)}));
  };
  for (const std::string sub : {"\\CFG", "\\DLL"}) {
    if (const platform::FileStatus made = platform::CreateFolder(folder + sub); !made) return failed(folder + sub, made);
    written.push_back(folder + sub);
  }
  const std::string scriptPath = folder + "\\CFG\\Link_Info.ini";
  if (const platform::FileStatus done = platform::WriteWholeFile(scriptPath, kit.script); !done) {
    std::ignore = platform::RemoveFile(scriptPath);
    return failed(scriptPath, done);
  }
  written.push_back(scriptPath);
  for (const kit::DriverFile& file : kit.files) {
    const std::string path = folder + "\\DLL\\" + file.name;
    if (const platform::FileStatus done = kit::CopyDriverFile(file, path); !done) {
      std::ignore = platform::RemoveFile(path);
      return failed(path, done);
    }
    written.push_back(path);
  }
  WriteField(language, messages::kUnpacked, folder);
  return 0;
}

int RunPack(const CommandCall& call) { return PackKit(call.options, call.kit); }

int RunUnpack(const CommandCall& call) { return UnpackKit(call.options, call.kit); }

}  // namespace app
