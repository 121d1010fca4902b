// Where a run's kit comes from, loaded once into one value: a folder kit
// (CFG\Link_Info.ini and the files directly in DLL\, in the working
// directory or beside the program) or a one-file kit (the program's own
// file holds both after the program). The run holds the value and hands it
// to what needs it; nothing else reads CFG\ or DLL\. The driver files are
// held open for the run and read in pieces where needed: what the run
// checks, installs and keeps are the same bytes, and none of it is held in
// memory whole.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/toc.h"
#include "platform/platform.h"

namespace kit {

// The most that the driver files of a kit may hold, all together: far more
// than any driver.
inline constexpr std::uint64_t kMaxDriverBytes = std::uint64_t{256} << 20;

// The size of the pieces that a driver file's bytes pass through.
inline constexpr std::size_t kPieceSize = std::size_t{1} << 20;
// A big file written in one go starts its way to the disk every so many
// bytes (platform::FlushBeside), so that its last flush finds little left.
inline constexpr std::uint64_t kFlushEvery = std::uint64_t{32} << 20;

// A driver file of the kit: its name and size, where its bytes are, and
// what the first reading of them whole taught.
struct DriverFile {
  std::string name;
  std::uint64_t size = 0;
  // Whether it could be opened (a folder kit's file may not be).
  platform::ReadResult read = platform::ReadResult::kRead;
  // The file held open for the run (a folder kit's, shared for reading
  // only) or the program's own file, and where the bytes start in it.
  std::shared_ptr<platform::OpenFile> source;
  std::uint64_t offset = 0;
  // A one-file kit's table gives the SHA-256 the bytes must have.
  std::string tocSha256;
  // Learnt while the bytes are read whole for another purpose, once.
  mutable std::string sha256;
};

// Passes the file's bytes to `take` in order, in pieces of kPieceSize at
// most. The first pass that reads them whole learns their SHA-256, unless
// `learn` is false (a comparison that needs none). False when a read failed, the file ended before its size,
// or `take` returned false.
bool ReadDriverFile(const DriverFile& file, const std::function<bool(std::string_view)>& take, bool learn = true);
// The file's SHA-256 (a pass of its own when no other pass read it yet);
// empty when it could not be read.
const std::string& Sha256Of(const DriverFile& file);
// Reads up to `size` bytes at `offset` of the file.
std::string ReadSome(const DriverFile& file, std::uint64_t offset, std::size_t size);
// Appends the first `size` bytes of the open file `from` through `out`, in
// pieces, starting their way to the disk every kFlushEvery bytes
// (platform::FlushBeside). A file that ends early says FileCause::kOther
// with ERROR_READ_FAULT.
platform::FileStatus AppendFile(platform::FileHandle from, std::uint64_t size, platform::FileHandle out);
// Appends the file's bytes through `out` (ReadDriverFile). A read that fails
// says FileCause::kOther with ERROR_READ_FAULT.
platform::FileStatus AppendDriverFile(const DriverFile& file, platform::FileHandle out);
// Writes the file's bytes into a new file at `path`, flushed to the disk.
// It may stand there with part of them when this fails.
platform::FileStatus CopyDriverFile(const DriverFile& file, const std::string& path);

// A folder kit's script and driver folder, relative to where it stands.
inline constexpr std::string_view kScriptPath = "./CFG/Link_Info.ini";
inline constexpr std::string_view kDriverFolder = ".\\DLL";

enum class Kind {
  kFolder,   // the program holds no kit: CFG\ and DLL\ in a folder
  kOneFile,  // the program's own kit, checked against its table of contents
};

struct Kit {
  Kind kind = Kind::kFolder;
  // Where it stands: a folder kit's folder (empty: the working directory),
  // the folder of the program that holds a one-file kit.
  std::string folder;
  // The install script's bytes, and whether they could be read whole.
  platform::ReadResult scriptRead = platform::ReadResult::kMissing;
  std::string script;
  // The driver files, in the order DLL\ lists them (a one-file kit: its
  // table's); false when a folder kit's DLL\ could not be listed.
  bool filesListed = false;
  std::vector<DriverFile> files;
  // A one-file kit: the bytes of the program file before the kit.
  std::uint64_t programSize = 0;
  // The folders in a folder kit's DLL\: no reader of the kit takes them for
  // driver files.
  std::vector<std::string> passedOver;
  // A folder kit's DLL\ is a link (or another reparse point): it is not
  // read, as nothing of an elevated run is read through a link.
  bool driverFolderIsLink = false;

  // The driver file of that name; nullptr when the kit has none.
  const DriverFile* Find(std::string_view name) const;
  // The bytes of all driver files that could be opened.
  std::uint64_t DriverBytes() const;
  std::vector<std::string> Names() const;
  // How a copy of the kit is kept: a one-file kit is the program's own
  // file, signed, as it is; a folder kit is packed into a copy of the
  // program.
  bool KeptAsProgramFile() const { return kind == Kind::kOneFile; }
  // A path of a folder kit ("./CFG/Link_Info.ini", ".\DLL") where it stands.
  std::string PathOf(std::string_view relative) const;
  // Where a file of the run's own goes (the scratch copy, a relative log
  // path): where the kit stands, so the working directory of a folder kit
  // there, and beside the program for a one-file kit, whose working
  // directory may be a system folder. An absolute path as it stands.
  std::string OwnFilePath(std::string_view relative) const;
};

// The folder kit in `folder` (empty: the working directory): its script
// read, each driver file opened and held.
Kit LoadFolderKit(std::string folder);

// The folder where the run's folder kit stands: the working directory when
// it holds CFG\Link_Info.ini, else the program's own folder when that one
// does (a shortcut whose "Start in" is elsewhere); empty (the working
// directory, which then says what is missing) otherwise.
std::string FindFolderKit();

enum class OwnKit {
  kNone,     // the program holds no kit
  kOneFile,  // `kit` is the program's own kit, its script checked by size and SHA-256
  kDamaged,  // the program holds a kit that its table of contents does not match
};
// Reads the program's own file (held for the run) for a kit after the
// program: its trailer, its table of contents and its script, each checked.
// The driver files' bytes are checked by CheckDriverFiles. `kit` stands
// beside the program in each case but kNone, and holds nothing when
// damaged.
OwnKit LoadOwnKit(Kit* kit);
// Whether each driver file of a one-file kit has the size and SHA-256 its
// table gives: one pass over the bytes, which teaches their SHA-256.
bool CheckDriverFiles(const Kit& kit);

// The program file in `image` without a kit after it: the bytes before the
// script, where they end in a trailer; all of them otherwise.
std::string_view WithoutKit(std::string_view image);
// The program file at `path` up to a kit after it, and without the
// signature that signs the kit with it; the whole file when it holds none.
// False when it cannot be read.
bool ReadProgramPart(const std::string& path, std::string* bytes);

// Whether the path is absolute: "C:\..." or "\\server\share\...".
bool IsAbsolutePath(std::string_view path);

// A path relative to the program's folder; an absolute one as it stands.
std::string BesideProgram(std::string_view relative);

// The folder that holds the file at `path` ("C:\Kit" for "C:\Kit\a.exe");
// empty when the path names no folder.
std::string FolderOf(std::string_view path);

}  // namespace kit
