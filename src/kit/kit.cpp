#include "kit/kit.h"

#include <algorithm>

#include "kit/sha256.h"

namespace kit {
namespace {

// The resource's bytes when they are what the table says.
std::optional<std::string_view> CheckedResource(unsigned id, const TocEntry& entry) {
  const std::optional<std::string_view> bytes = platform::OwnResource(id);
  if (!bytes || bytes->size() != entry.size || Sha256Hex(*bytes) != entry.sha256) return std::nullopt;
  return bytes;
}

// `relative` in `folder`, as written; an absolute path as it stands.
std::string Beside(const std::string& folder, std::string_view relative) {
  if (IsAbsolutePath(relative)) return std::string(relative);
  while (relative.starts_with("./") || relative.starts_with(".\\")) relative.remove_prefix(2);
  return folder + "\\" + std::string(relative);
}

}  // namespace

std::uint64_t Kit::DriverBytes() const {
  std::uint64_t bytes = 0;
  for (const KitFileBytes& file : files) bytes += file.bytes.size();
  return bytes;
}

const KitFileBytes* Kit::Find(std::string_view name) const {
  const auto file = std::find_if(files.begin(), files.end(), [&](const KitFileBytes& each) { return each.name == name; });
  return file == files.end() ? nullptr : &*file;
}

std::vector<std::string> Kit::Names() const {
  std::vector<std::string> names;
  for (const KitFileBytes& file : files) names.push_back(file.name);
  return names;
}

std::string Kit::PathOf(std::string_view relative) const {
  if (folder.empty()) return std::string(relative);
  std::string path = Beside(folder, relative);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string Kit::OwnFilePath(std::string_view relative) const {
  return folder.empty() ? std::string(relative) : Beside(folder, relative);
}

Kit LoadFolderKit(std::string folder) {
  Kit kit;
  kit.folder = std::move(folder);
  kit.scriptRead = platform::ReadWholeFile(kit.PathOf(kScriptPath), &kit.script);
  std::vector<std::string> names;
  const std::string driverFolder = kit.PathOf(kDriverFolder);
  // Held while it is read: each file is opened in it, never through a link,
  // and a DLL\ that is not there stays so.
  platform::HeldFolders held;
  switch (held.Hold(driverFolder, false)) {
    case platform::HoldResult::kHeld:
    case platform::HoldResult::kMissing:
      break;
    case platform::HoldResult::kLink:
      kit.driverFolderIsLink = true;
      return kit;
    case platform::HoldResult::kFailed:
      return kit;  // as a DLL\ that cannot be listed
  }
  kit.filesListed = platform::ListFiles(driverFolder, &names, &kit.passedOver);
  for (std::string& name : names) {
    KitFileBytes file{std::move(name), {}, platform::ReadResult::kFailed};
    file.read = platform::ReadWholeFile(driverFolder + "\\" + file.name, &file.bytes);
    kit.files.push_back(std::move(file));
  }
  return kit;
}

std::string FindFolderKit() {
  if (platform::IsFile(std::string(kScriptPath))) return {};
  const std::string programFolder = FolderOf(platform::ProgramPath());
  if (!programFolder.empty() && platform::IsFile(BesideProgram(kScriptPath))) return programFolder;
  return {};
}

OwnKit LoadOwnKit(Kit* kit) {
  const std::optional<std::string_view> tocText = platform::OwnResource(kTocResource);
  if (!tocText) return OwnKit::kNone;
  *kit = Kit{};
  kit->kind = Kind::kOneFile;
  kit->folder = FolderOf(platform::ProgramPath());
  const std::optional<KitToc> toc = ParseToc(*tocText);
  if (!toc) return OwnKit::kDamaged;
  const std::optional<std::string_view> script = CheckedResource(kScriptResource, toc->script);
  if (!script) return OwnKit::kDamaged;
  for (std::size_t i = 0; i < toc->files.size(); ++i) {
    const std::optional<std::string_view> bytes =
        CheckedResource(kFirstFileResource + static_cast<unsigned>(i), toc->files[i]);
    if (!bytes) {
      kit->files.clear();  // nothing of a damaged kit is used
      return OwnKit::kDamaged;
    }
    kit->files.push_back({toc->files[i].name, std::string(*bytes)});
  }
  kit->script = *script;
  kit->scriptRead = platform::ReadResult::kRead;
  kit->filesListed = true;
  return OwnKit::kOneFile;
}

bool IsAbsolutePath(std::string_view path) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto isSlash = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 3 && isLetter(path[0]) && path[1] == ':' && isSlash(path[2])) return true;
  return path.size() >= 3 && isSlash(path[0]) && isSlash(path[1]) && !isSlash(path[2]);
}

std::string BesideProgram(std::string_view relative) { return Beside(FolderOf(platform::ProgramPath()), relative); }

std::string FolderOf(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

}  // namespace kit
