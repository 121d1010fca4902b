#include "app/kit.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "app/command.h"
#include "app/script.h"
#include "app/sha256.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

constexpr std::string_view kTocHeader = "LinkSetup kit 1";

const EmbeddedKit* kitInUse = nullptr;
std::string kitFolder;  // empty: the working directory

// A folder kit as the run loaded it, once.
struct LoadedFile {
  std::string name;
  platform::ReadResult read;
  std::string bytes;
};
struct LoadedFolderKit {
  platform::ReadResult scriptRead = platform::ReadResult::kMissing;
  std::string script;
  bool dllListed = false;
  std::vector<std::string> folders;
  std::vector<LoadedFile> files;
};
const LoadedFolderKit* folderKitInUse = nullptr;

LoadedFolderKit* LoadFolderKit() {
  auto* kit = new LoadedFolderKit;
  kit->scriptRead = platform::ReadWholeFile(KitPath(kScriptPath), &kit->script);
  std::vector<std::string> names;
  kit->dllListed = platform::ListFiles(KitPath(kDriverFolder), &names, &kit->folders);
  for (std::string& name : names) {
    LoadedFile file{std::move(name), platform::ReadResult::kFailed, {}};
    file.read = platform::ReadWholeFile(KitPath(kDriverFolder) + "\\" + file.name, &file.bytes);
    kit->files.push_back(std::move(file));
  }
  return kit;
}

// Windows takes these for devices, with any extension: "NUL.DLL" is NUL.
bool IsDeviceName(std::string_view name) {
  const std::string_view stem = name.substr(0, name.find('.'));
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (toolsini::EqualsIgnoringCase(stem, device)) return true;
  }
  if (stem.size() == 4 && (toolsini::EqualsIgnoringCase(stem.substr(0, 3), "COM") ||
                           toolsini::EqualsIgnoringCase(stem.substr(0, 3), "LPT"))) {
    return stem[3] >= '0' && stem[3] <= '9';
  }
  return false;
}

bool HoldsForbiddenCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
  });
}

std::optional<std::uint64_t> ParseSize(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool IsSha256Hex(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// "SIZE SHA256" and what follows it (the name), from a table line.
std::optional<TocEntry> ParseEntry(std::string_view rest, bool named) {
  const std::size_t sizeEnd = rest.find(' ');
  if (sizeEnd == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint64_t> size = ParseSize(rest.substr(0, sizeEnd));
  rest.remove_prefix(sizeEnd + 1);
  const std::string_view sha = rest.substr(0, 64);
  if (!size || !IsSha256Hex(sha)) return std::nullopt;
  rest.remove_prefix(sha.size());
  TocEntry entry{"", *size, std::string(sha)};
  if (!named) return rest.empty() ? std::optional(entry) : std::nullopt;
  if (!rest.starts_with(' ') || rest.size() < 2) return std::nullopt;
  entry.name = std::string(rest.substr(1));
  return entry;
}

// The resource's bytes when they are what the table says.
std::optional<std::string_view> CheckedResource(unsigned id, const TocEntry& entry) {
  const std::optional<std::string_view> bytes = platform::OwnResource(id);
  if (!bytes || bytes->size() != entry.size || Sha256Hex(*bytes) != entry.sha256) return std::nullopt;
  return bytes;
}

}  // namespace

std::string FormatToc(const KitToc& toc) {
  std::string text = std::string(kTocHeader) + "\n";
  text += "script " + std::to_string(toc.script.size) + " " + toc.script.sha256 + "\n";
  for (const TocEntry& file : toc.files) {
    text += "file " + std::to_string(file.size) + " " + file.sha256 + " " + file.name + "\n";
  }
  return text;
}

std::optional<KitToc> ParseToc(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // every line ends in LF
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (lines.size() < 2 || lines[0] != kTocHeader || !lines[1].starts_with("script ")) return std::nullopt;
  KitToc toc;
  const std::optional<TocEntry> script = ParseEntry(lines[1].substr(7), false);
  if (!script) return std::nullopt;
  toc.script = *script;
  std::vector<std::string> names;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    if (!lines[i].starts_with("file ")) return std::nullopt;
    const std::optional<TocEntry> file = ParseEntry(lines[i].substr(5), true);
    if (!file) return std::nullopt;
    toc.files.push_back(*file);
    names.push_back(file->name);
  }
  if (RefusedNames(names)) return std::nullopt;
  return toc;
}

std::optional<Phrase> RefusedNames(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.empty() || name == "." || name == "..") return Phrase(messages::kNameNoFileName, {name});
    if (HoldsForbiddenCharacter(name)) return Phrase(messages::kNameForbiddenCharacter, {name});
    if (name.back() == '.' || name.back() == ' ') return Phrase(messages::kNameEndsInDot, {name});
    if (IsDeviceName(name)) return Phrase(messages::kNameOfDevice, {name});
    for (std::size_t j = 0; j < i; ++j) {
      if (toolsini::EqualsIgnoringCase(names[j], name)) return Phrase(messages::kNamesAlike, {names[j], name});
    }
  }
  return std::nullopt;
}

KitToc MakeToc(std::string_view script, std::vector<KitFileBytes>* files) {
  std::sort(files->begin(), files->end(), [](const KitFileBytes& a, const KitFileBytes& b) { return a.name < b.name; });
  KitToc toc;
  toc.script = {"", script.size(), Sha256Hex(script)};
  for (const KitFileBytes& file : *files) toc.files.push_back({file.name, file.bytes.size(), Sha256Hex(file.bytes)});
  return toc;
}

KitKind LoadOwnKit(EmbeddedKit* kit) {
  const std::optional<std::string_view> tocText = platform::OwnResource(kTocResource);
  if (!tocText) return KitKind::kFolder;
  const std::optional<KitToc> toc = ParseToc(*tocText);
  if (!toc) return KitKind::kDamaged;
  const std::optional<std::string_view> script = CheckedResource(kScriptResource, toc->script);
  if (!script) return KitKind::kDamaged;
  kit->script = *script;
  kit->files.clear();
  for (std::size_t i = 0; i < toc->files.size(); ++i) {
    const std::optional<std::string_view> bytes =
        CheckedResource(kFirstFileResource + static_cast<unsigned>(i), toc->files[i]);
    if (!bytes) return KitKind::kDamaged;
    kit->files.push_back({toc->files[i].name, *bytes});
  }
  return KitKind::kOneFile;
}

UseOneFileKit::UseOneFileKit(EmbeddedKit kit) { kitInUse = new EmbeddedKit(std::move(kit)); }

UseOneFileKit::~UseOneFileKit() {
  delete kitInUse;
  kitInUse = nullptr;
}

const EmbeddedKit* OneFileKit() { return kitInUse; }

UseFolderKit::UseFolderKit(std::string folder) {
  kitFolder = std::move(folder);
  folderKitInUse = LoadFolderKit();
}

UseFolderKit::~UseFolderKit() {
  delete folderKitInUse;
  folderKitInUse = nullptr;
  kitFolder.clear();
}

const std::string& KitFolder() { return kitFolder; }

std::string FindFolderKit() {
  if (platform::IsFile(std::string(kScriptPath))) return {};
  const std::string programFolder = FolderOf(platform::ProgramPath());
  if (!programFolder.empty() && platform::IsFile(BesideProgram(std::string(kScriptPath)))) return programFolder;
  return {};
}

std::string KitPath(std::string_view relative) {
  if (kitFolder.empty()) return std::string(relative);
  while (relative.starts_with("./") || relative.starts_with(".\\")) relative.remove_prefix(2);
  std::string path = kitFolder + "\\" + std::string(relative);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::optional<Phrase> ReadFolderKit(FolderKit* kit) {
  if (ReadKitScript(&kit->script) != platform::ReadResult::kRead) return Phrase(messages::kReasonScriptMissing);
  std::vector<std::string> names;
  // Without a DLL folder the kit has no driver files.
  kit->dllListed = ListKitFiles(&names);
  kit->folders = FoldersInKit();
  if (!kit->dllListed) names.clear();
  if (std::optional<Phrase> refused = RefusedNames(names)) return refused;
  for (const std::string& name : names) {
    KitFileBytes file{name, {}};
    if (ReadKitFile(name, &file.bytes) != platform::ReadResult::kRead) {
      return Phrase(messages::kReasonCannotRead, {"DLL\\" + name});
    }
    kit->files.push_back(std::move(file));
  }
  return std::nullopt;
}

platform::ReadResult ReadKitScript(std::string* bytes) {
  if (kitInUse != nullptr) {
    bytes->assign(kitInUse->script);
    return platform::ReadResult::kRead;
  }
  if (folderKitInUse == nullptr) return platform::ReadWholeFile(KitPath(kScriptPath), bytes);
  bytes->assign(folderKitInUse->script);
  return folderKitInUse->scriptRead;
}

bool ListKitFiles(std::vector<std::string>* names) {
  names->clear();
  if (kitInUse != nullptr) {
    for (const PackedFile& file : kitInUse->files) names->push_back(file.name);
    return true;
  }
  if (folderKitInUse == nullptr) return platform::ListFiles(KitPath(kDriverFolder), names);
  for (const LoadedFile& file : folderKitInUse->files) names->push_back(file.name);
  return folderKitInUse->dllListed;
}

std::vector<std::string> FoldersInKit() {
  if (kitInUse != nullptr) return {};
  if (folderKitInUse != nullptr) return folderKitInUse->folders;
  std::vector<std::string> names;
  std::vector<std::string> folders;
  std::ignore = platform::ListFiles(KitPath(kDriverFolder), &names, &folders);
  return folders;
}

platform::ReadResult ReadKitFile(const std::string& name, std::string* bytes) {
  bytes->clear();
  if (kitInUse != nullptr) {
    for (const PackedFile& file : kitInUse->files) {
      if (file.name == name) {
        bytes->assign(file.bytes);
        return platform::ReadResult::kRead;
      }
    }
    return platform::ReadResult::kMissing;
  }
  if (folderKitInUse == nullptr) return platform::ReadWholeFile(KitPath(kDriverFolder) + "\\" + name, bytes);
  for (const LoadedFile& file : folderKitInUse->files) {
    if (file.name == name) {
      bytes->assign(file.bytes);
      return file.read;
    }
  }
  return platform::ReadResult::kMissing;
}

std::string OwnFilePath(const std::string& relative) {
  return kitInUse == nullptr && kitFolder.empty() ? relative : BesideProgram(relative);
}

std::string BesideProgram(const std::string& relative) {
  if (IsAbsolutePath(relative)) return relative;
  std::string_view name = relative;
  while (name.starts_with("./") || name.starts_with(".\\")) name.remove_prefix(2);
  return FolderOf(platform::ProgramPath()) + "\\" + std::string(name);
}

std::string FolderOf(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

}  // namespace app
