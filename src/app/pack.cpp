#include "app/pack.h"

#include <tuple>
#include <vector>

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

std::string SizeLine(const std::string& name, std::size_t size) {
  return "    " + name + "  " + std::to_string(size) + " bytes\n";
}

}  // namespace

std::optional<std::string> ReadFolderKit(std::string* script, std::vector<KitFileBytes>* files) {
  if (platform::ReadWholeFile(std::string(kScriptPath), script) != platform::ReadResult::kRead) {
    return "the install script CFG\\Link_Info.ini is missing or cannot be read";
  }
  std::vector<std::string> names;
  std::vector<std::string> folders;
  // Without a DLL folder the kit has no driver files, as a folder kit has none.
  if (!platform::ListFiles(std::string(kDriverFolder), &names, &folders)) names.clear();
  if (!folders.empty()) return "DLL\\" + folders.front() + " is a folder: a kit holds files only";
  if (std::optional<std::string> refused = RefusedNames(names)) return refused;
  for (const std::string& name : names) {
    KitFileBytes file{name, {}};
    if (platform::ReadWholeFile(std::string(kDriverFolder) + "\\" + name, &file.bytes) != platform::ReadResult::kRead) {
      return "DLL\\" + name + " cannot be read";
    }
    files->push_back(std::move(file));
  }
  return std::nullopt;
}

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
  std::string script;
  std::vector<KitFileBytes> files;
  if (std::optional<std::string> reason = ReadFolderKit(&script, &files)) return Failed(*reason);

  const std::string output = platform::FullPath(*options.packOutput);
  const std::string base = platform::FullPath(options.packBase.value_or(platform::ProgramPath()));
  if (std::optional<std::string> reason = OutputRefused(output, base)) return Failed(*reason);
  std::string image;
  if (platform::ReadWholeFile(base, &image) != platform::ReadResult::kRead) return Failed(base + " cannot be read");
  std::optional<std::string> unsigned_ = WithoutSignature(std::move(image));
  if (!unsigned_) return Failed(base + " is no Windows program");

  KitToc toc;
  if (!WritePackedProgram(*unsigned_, script, std::move(files), output, &toc)) {
    return Failed(output + " cannot be written");
  }
  WriteField(messages::kPacked, output);
  std::string list = SizeLine("CFG\\Link_Info.ini", script.size());
  for (const TocEntry& file : toc.files) list += SizeLine("DLL\\" + file.name, file.size);
  platform::WriteText(list, platform::kCodePageAnsi);
  return 0;
}

int UnpackKit(const RunOptions& options) {
  const EmbeddedKit* kit = OneFileKit();
  if (kit == nullptr) return Failed("this program holds no kit");
  const std::string folder = platform::FullPath(*options.unpackFolder);
  // A folder made here is empty: no link can wait inside it.
  if (!platform::CreateFolder(folder)) return Failed(folder + " exists already or cannot be made");
  if (!platform::CreateFolder(folder + "\\CFG") || !platform::CreateFolder(folder + "\\DLL")) {
    return Failed(folder + " cannot be written");
  }
  if (!platform::WriteWholeFile(folder + "\\CFG\\Link_Info.ini", kit->script)) {
    return Failed(folder + "\\CFG\\Link_Info.ini cannot be written");
  }
  for (const PackedFile& file : kit->files) {
    const std::string path = folder + "\\DLL\\" + file.name;
    if (!platform::WriteWholeFile(path, file.bytes)) return Failed(path + " cannot be written");
  }
  WriteField(messages::kUnpacked, folder);
  return 0;
}

}  // namespace app
