#include "app/pack.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "app/check.h"
#include "app/kit.h"
#include "app/messages.h"
#include "app/program_file.h"
#include "app/script.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

int Failed(const std::string& reason) {
  WriteField(messages::kPackFailed, reason);
  return 1;
}

int UnpackFailed(const std::string& reason) {
  WriteField(messages::kUnpackFailed, reason);
  return 1;
}

// A one-file kit's table of contents starts with this line, then the
// script's: a driver file that holds them is a setup, which never ships
// inside a setup.
constexpr std::string_view kTocStart = "LinkSetup kit 1\nscript ";

// Shows the script's findings, as /check does without Keil; the reason
// when no run could use the kit.
std::optional<std::string> KitRefused(const FolderKit& kit) {
  ScriptLines lines;
  switch (SplitScript(platform::ReadResult::kRead, kit.script, &lines)) {
    case ScriptLoad::kLoaded: break;
    case ScriptLoad::kMissing: return "the install script CFG\\Link_Info.ini cannot be read";
    case ScriptLoad::kUtf16: return "the install script CFG\\Link_Info.ini is UTF-16: save it as UTF-8 or ANSI";
  }
  const std::vector<Section> sections = FrameSections(lines);
  RunState state(RunOptions(Mode::kCheck), lines);
  state.restOfScript = sections;
  LintScript(lines, sections, state);
  ShowFindingsWithoutKeil(state);
  const bool links = std::any_of(sections.begin(), sections.end(),
                                 [](const Section& section) { return section.kind == SectionKind::kLink; });
  if (links && kit.files.empty()) return "the script has a link section, but DLL holds no file to pack";
  for (const KitFileBytes& file : kit.files) {
    if (file.bytes.find(kTocStart) != std::string::npos) {
      return "DLL\\" + file.name + " is a one-file kit: a setup never ships inside a setup";
    }
  }
  return std::nullopt;
}

// Whether `path` lies inside `folder` (both absolute), without regard to
// case or to the kind of slash.
bool IsInside(std::string path, std::string folder) {
  for (std::string* text : {&path, &folder}) std::replace(text->begin(), text->end(), '/', '\\');
  // The added backslash keeps siblings apart: for the folder C:\kit\DLL, the path c:/kit/dll/a.exe
  // is inside, while C:\kit\DLL2\a.exe is not. `folder` must come without a closing slash, and the
  // folder itself does not count as inside.
  folder += '\\';
  return path.size() > folder.size() && toolsini::EqualsIgnoringCase(std::string_view(path).substr(0, folder.size()), folder);
}

std::string SizeLine(const std::string& name, std::size_t size) {
  return "    " + name + "  " + std::to_string(size) + " bytes\n";
}

}  // namespace

namespace {

// Why the one-file kit may not go to `output`; nullopt when it may.
std::optional<std::string> OutputRefused(const std::string& output, const std::string& base) {
  if (IsRunningProgram(output)) return output + " is the running program";
  if (toolsini::EqualsIgnoringCase(output, base)) return output + " is the program it is made of";
  if (platform::LinkKindOf(output) == platform::LinkKind::kLink) return output + " is a link";
  if (platform::LinkKindOf(FolderOf(output)) == platform::LinkKind::kLink) return "the folder of " + output + " is a link";
  if (platform::IsFolder(output)) return output + " is a folder";
  return std::nullopt;
}

}  // namespace

bool WritePackedProgram(const std::string& image, const std::string& script, std::vector<KitFileBytes> files,
                        const std::string& output, KitToc* toc) {
  *toc = MakeToc(script, &files);
  std::vector<platform::DataResource> resources = {{kTocResource, FormatToc(*toc)}, {kScriptResource, script}};
  for (std::size_t i = 0; i < files.size(); ++i) {
    resources.push_back({kFirstFileResource + static_cast<unsigned>(i), std::move(files[i].bytes)});
  }
  // As TOOLS.INI is replaced: the path holds the old file or the whole kit.
  const std::string fresh = toolsini::FreshNameBeside(output);
  if (!platform::WriteWholeFile(fresh, image) || !platform::ReplaceDataResources(fresh, resources) ||
      !platform::ReplaceFileWith(fresh, output)) {
    std::ignore = platform::RemoveFile(fresh);
    return false;
  }
  return true;
}

int PackKit(const RunOptions& options) {
  FolderKit kit;
  if (std::optional<std::string> reason = ReadFolderKit(&kit)) return Failed(*reason);
  if (std::optional<std::string> reason = KitRefused(kit)) return Failed(*reason);
  std::string& script = kit.script;
  std::vector<KitFileBytes>& files = kit.files;

  const std::string output = platform::FullPath(*options.packOutput);
  // The next pack would ship this one as a driver file.
  if (IsInside(output, platform::FullPath(KitPath(kDriverFolder)))) return Failed(output + " is inside the kit's DLL folder");
  const std::string base = platform::FullPath(options.packBase.value_or(platform::ProgramPath()));
  if (std::optional<std::string> reason = OutputRefused(output, base)) return Failed(*reason);
  std::string image;
  if (platform::ReadWholeFile(base, &image) != platform::ReadResult::kRead) return Failed(base + " cannot be read");
  std::optional<std::string> unsigned_ = WithoutSignature(std::move(image));
  if (!unsigned_) return Failed(base + " is no Windows program, or its signature stands where none may");

  KitToc toc;
  if (!WritePackedProgram(*unsigned_, script, std::move(files), output, &toc)) {
    return Failed(output + " cannot be written");
  }
  WriteField(messages::kPacked, output);
  std::string list = SizeLine("CFG\\Link_Info.ini", script.size());
  for (const TocEntry& file : toc.files) list += SizeLine("DLL\\" + file.name, file.size);
  platform::WriteText(list, platform::kCodePageOwnText);
  return 0;
}

int UnpackKit(const RunOptions& options) {
  const EmbeddedKit* kit = OneFileKit();
  if (kit == nullptr) return UnpackFailed("this program holds no kit");
  const std::string folder = platform::FullPath(*options.unpackFolder);
  // A folder made here is empty: no link can wait inside it.
  if (!platform::CreateFolder(folder)) return UnpackFailed(folder + " exists already or cannot be made");
  std::vector<std::string> written;  // what a failure takes out again, files first
  const auto failed = [&](const std::string& reason) {
    for (auto path = written.rbegin(); path != written.rend(); ++path) {
      if (!platform::RemoveFile(*path)) std::ignore = platform::RemoveFolder(*path);
    }
    std::ignore = platform::RemoveFolder(folder);
    return UnpackFailed(reason);
  };
  for (const std::string sub : {"\\CFG", "\\DLL"}) {
    if (!platform::CreateFolder(folder + sub)) return failed(folder + " cannot be written");
    written.push_back(folder + sub);
  }
  const std::string scriptPath = folder + "\\CFG\\Link_Info.ini";
  if (!platform::WriteWholeFile(scriptPath, kit->script)) {
    std::ignore = platform::RemoveFile(scriptPath);
    return failed(scriptPath + " cannot be written");
  }
  written.push_back(scriptPath);
  for (const PackedFile& file : kit->files) {
    const std::string path = folder + "\\DLL\\" + file.name;
    if (!platform::WriteWholeFile(path, file.bytes)) {
      std::ignore = platform::RemoveFile(path);
      return failed(path + " cannot be written");
    }
    written.push_back(path);
  }
  WriteField(messages::kUnpacked, folder);
  return 0;
}

}  // namespace app
