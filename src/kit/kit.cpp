#include "kit/kit.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "kit/program_file.h"
#include "kit/sha256.h"

namespace kit {
namespace {

// `relative` in `folder`, as written; an absolute path as it stands.
std::string Beside(const std::string& folder, std::string_view relative) {
  if (IsAbsolutePath(relative)) return std::string(relative);
  while (relative.starts_with("./") || relative.starts_with(".\\")) relative.remove_prefix(2);
  // An empty folder would give a path starting with a backslash, so Kit's path methods return
  // before calling this.
  return folder + "\\" + std::string(relative);
}

// Exactly `size` bytes at `offset` of the open file; nullopt when it holds
// fewer or cannot be read.
std::optional<std::string> ReadExactly(platform::FileHandle file, std::uint64_t offset, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  if (!platform::ReadAt(file, offset, bytes.data(), size, &got) || got != size) return std::nullopt;
  return bytes;
}

// The most a one-file kit's table or script may hold: far more than any.
constexpr std::uint64_t kMaxTextBytes = std::uint64_t{16} << 20;

// Where the trailer of a kit after the program stands in the own file of
// `size` bytes: before its signature, where it has one, and the zero bytes
// a signing tool may have put before that. nullopt: no trailer.
std::optional<std::pair<Trailer, std::uint64_t>> FindTrailer(platform::FileHandle own, std::uint64_t size) {
  const std::optional<std::string> headers = ReadExactly(own, 0, static_cast<std::size_t>(std::min<std::uint64_t>(size, 0x10000)));
  if (!headers) return std::nullopt;
  const std::uint64_t end = SignatureStart(*headers, size);
  if (end < kTrailerSize + 8) return std::nullopt;
  const std::optional<std::string> tail = ReadExactly(own, end - kTrailerSize - 7, kTrailerSize + 7);
  if (!tail) return std::nullopt;
  for (std::size_t zeros = 0; zeros < 8; ++zeros) {
    const std::string_view after = std::string_view(*tail).substr(tail->size() - zeros);
    if (after.find_first_not_of('\0') != std::string_view::npos) break;
    const std::size_t at = tail->size() - zeros - kTrailerSize;
    if (const std::optional<Trailer> trailer = ParseTrailer(std::string_view(*tail).substr(at, kTrailerSize))) {
      return std::pair(*trailer, end - zeros - kTrailerSize);
    }
  }
  return std::nullopt;
}

}  // namespace

bool ReadDriverFile(const DriverFile& file, const std::function<bool(std::string_view)>& take, bool learnAsked) {
  if (file.read != platform::ReadResult::kRead || !file.source) return false;
  const bool learn = learnAsked && file.sha256.empty();
  Sha256 hash;
  std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(file.size, kPieceSize)), '\0');
  for (std::uint64_t done = 0; done < file.size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(file.size - done, kPieceSize));
    std::size_t got = 0;
    if (!platform::ReadAt(file.source.get(), file.offset + done, buffer.data(), want, &got) || got != want) return false;
    const std::string_view piece(buffer.data(), got);
    if (learn) hash.Add(piece);
    if (!take(piece)) return false;
    done += got;
  }
  if (learn) file.sha256 = hash.Hex();
  return true;
}

const std::string& Sha256Of(const DriverFile& file) {
  if (file.sha256.empty()) std::ignore = ReadDriverFile(file, [](std::string_view) { return true; });
  return file.sha256;
}

std::string ReadSome(const DriverFile& file, std::uint64_t offset, std::size_t size) {
  if (file.read != platform::ReadResult::kRead || !file.source || offset >= file.size) return {};
  std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, file.size - offset)), '\0');
  std::size_t got = 0;
  if (!platform::ReadAt(file.source.get(), file.offset + offset, bytes.data(), bytes.size(), &got)) return {};
  bytes.resize(got);
  return bytes;
}

platform::FileStatus AppendFile(platform::FileHandle from, std::uint64_t size, platform::FileHandle out) {
  std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, kPieceSize)), '\0');
  platform::FileStatus status;
  std::uint64_t flushedAt = 0;
  for (std::uint64_t at = 0; status && at < size;) {
    std::size_t got = 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - at, buffer.size()));
    status = platform::ReadAt(from, at, buffer.data(), want, &got);
    if (status && got == 0) status = {platform::FileCause::kOther, 30};  // ERROR_READ_FAULT
    if (status) status = platform::Append(out, std::string_view(buffer.data(), got));
    at += got;
    if (at - flushedAt >= kFlushEvery) {
      platform::FlushBeside(out);
      flushedAt = at;
    }
  }
  return status;
}

platform::FileStatus AppendDriverFile(const DriverFile& file, platform::FileHandle out) {
  platform::FileStatus written;
  const bool read = ReadDriverFile(file, [&](std::string_view piece) {
    written = platform::Append(out, piece);
    return written.ok();
  });
  if (!written) return written;
  if (!read) return {platform::FileCause::kOther, 30};  // ERROR_READ_FAULT
  return {};
}

platform::FileStatus CopyDriverFile(const DriverFile& file, const std::string& path) {
  platform::FileCloser out;
  if (const platform::FileStatus created = platform::CreateToWrite(path, out.put()); !created) return created;
  if (const platform::FileStatus written = AppendDriverFile(file, out.get()); !written) return written;
  return platform::Flush(out.get());
}

std::uint64_t Kit::DriverBytes() const {
  std::uint64_t bytes = 0;
  for (const DriverFile& file : files) {
    if (file.read == platform::ReadResult::kRead) bytes += file.size;
  }
  return bytes;
}

const DriverFile* Kit::Find(std::string_view name) const {
  const auto file = std::find_if(files.begin(), files.end(), [&](const DriverFile& each) { return each.name == name; });
  return file == files.end() ? nullptr : &*file;
}

std::vector<std::string> Kit::Names() const {
  std::vector<std::string> names;
  for (const DriverFile& file : files) names.push_back(file.name);
  return names;
}

std::string Kit::PathOf(std::string_view relative) const {
  if (folder.empty()) return std::string(relative);
  std::string path = Beside(folder, relative);
  // OwnFilePath leaves slashes alone: "logs/run.log" in C:\Kit becomes "C:\Kit\logs/run.log"
  // there, but "C:\Kit\logs\run.log" here.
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
    DriverFile file;
    file.name = std::move(name);
    platform::FileHandle handle = nullptr;
    // Shared for reading only, for the run: nobody changes it between the
    // look, the copy and the kept copy.
    file.read = platform::OpenToRead(driverFolder + "\\" + file.name, false, &handle, &file.size);
    if (handle != nullptr) file.source.reset(handle, platform::CloseFile);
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
  const bool held = platform::OwnFile() != nullptr;
  if (!platform::HoldOwnFile()) return OwnKit::kNone;
  platform::FileHandle own = platform::OwnFile();
  const std::optional<std::pair<Trailer, std::uint64_t>> found = FindTrailer(own, platform::FileSize(own));
  if (!found) {
    if (!held) platform::ReleaseOwnFile();
    return OwnKit::kNone;
  }
  const auto& [trailer, trailerAt] = *found;
  *kit = Kit{};
  kit->kind = Kind::kOneFile;
  kit->folder = FolderOf(platform::ProgramPath());
  if (trailer.tocSize > kMaxTextBytes || trailer.tocAt + trailer.tocSize + PaddingAfter(trailer.tocAt + trailer.tocSize) != trailerAt) {
    return OwnKit::kDamaged;
  }
  const std::optional<std::string> tocText = ReadExactly(own, trailer.tocAt, static_cast<std::size_t>(trailer.tocSize));
  const std::optional<KitToc> toc = tocText ? ParseToc(*tocText) : std::nullopt;
  if (!toc || toc->script.size > kMaxTextBytes || toc->script.size > trailer.tocAt - trailer.kitStart) {
    return OwnKit::kDamaged;
  }
  std::optional<std::string> script = ReadExactly(own, trailer.kitStart, static_cast<std::size_t>(toc->script.size));
  if (!script || Sha256Hex(*script) != toc->script.sha256) return OwnKit::kDamaged;
  // The driver files follow the script, in the table's order, up to it.
  const std::shared_ptr<platform::OpenFile> source(own, [](platform::OpenFile*) {});
  std::uint64_t at = trailer.kitStart + toc->script.size;
  std::vector<DriverFile> files;
  for (const TocEntry& entry : toc->files) {
    if (at > trailer.tocAt || entry.size > trailer.tocAt - at) return OwnKit::kDamaged;
    DriverFile file;
    file.name = entry.name;
    file.size = entry.size;
    file.source = source;
    file.offset = at;
    file.tocSha256 = entry.sha256;
    files.push_back(std::move(file));
    at += entry.size;
  }
  if (at != trailer.tocAt) return OwnKit::kDamaged;
  kit->files = std::move(files);
  kit->script = std::move(*script);
  kit->scriptRead = platform::ReadResult::kRead;
  kit->filesListed = true;
  kit->programSize = trailer.kitStart;
  return OwnKit::kOneFile;
}

bool CheckDriverFiles(const Kit& kit) {
  return std::all_of(kit.files.begin(), kit.files.end(), [](const DriverFile& file) {
    return file.tocSha256.empty() || Sha256Of(file) == file.tocSha256;
  });
}

std::string_view WithoutKit(std::string_view image) {
  if (image.size() < kTrailerSize) return image;
  const std::optional<Trailer> trailer = ParseTrailer(image.substr(image.size() - kTrailerSize));
  if (!trailer || trailer->kitStart >= image.size()) return image;
  return image.substr(0, static_cast<std::size_t>(trailer->kitStart));
}

bool ReadProgramPart(const std::string& path, std::string* bytes) {
  bytes->clear();
  platform::FileHandle opened = nullptr;
  std::uint64_t size = 0;
  if (platform::OpenToRead(path, true, &opened, &size) != platform::ReadResult::kRead) return false;
  platform::FileCloser file(opened);
  const std::optional<std::pair<Trailer, std::uint64_t>> found = FindTrailer(file.get(), size);
  const std::uint64_t program = found ? found->first.kitStart : size;
  if (program > std::uint64_t{1} << 30) return false;
  std::optional<std::string> read = ReadExactly(file.get(), 0, static_cast<std::size_t>(program));
  if (!read) return false;
  *bytes = std::move(*read);
  if (found) ClearSignatureEntry(bytes);
  return true;
}

// "C:run.log" and "\run.log" count as relative, as does a path starting with three slashes.
bool IsAbsolutePath(std::string_view path) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto isSlash = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 3 && isLetter(path[0]) && path[1] == ':' && isSlash(path[2])) return true;
  return path.size() >= 3 && isSlash(path[0]) && isSlash(path[1]) && !isSlash(path[2]);
}

std::string BesideProgram(std::string_view relative) { return Beside(FolderOf(platform::ProgramPath()), relative); }

// The separator is dropped even at a drive's root: "C:\a.exe" gives "C:", and Beside puts the
// backslash back.
std::string FolderOf(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

}  // namespace kit
