// Where a run's kit comes from, loaded once into one value: a folder kit
// (CFG\Link_Info.ini and the files directly in DLL\, in the working
// directory or beside the program) or a one-file kit (the program's own
// image holds both as resources). The run holds the value and hands it to
// what needs it; nothing else reads CFG\ or DLL\.
#pragma once

#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/toc.h"
#include "platform/platform.h"

namespace kit {

// The most that the driver files of a kit may hold, all together: far more
// than any driver, and little enough that the 32-bit program holds the kit
// several times over (its image, the kit value, the kept copy, the files in
// C51\BIN) within its 2 GB of address space.
inline constexpr std::uint64_t kMaxDriverBytes = std::uint64_t{256} << 20;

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
  std::vector<KitFileBytes> files;
  // The folders in a folder kit's DLL\: no reader of the kit takes them for
  // driver files.
  std::vector<std::string> passedOver;
  // A folder kit's DLL\ is a link (or another reparse point): it is not
  // read, as nothing of an elevated run is read through a link.
  bool driverFolderIsLink = false;

  // The driver file of that name; nullptr when the kit has none.
  const KitFileBytes* Find(std::string_view name) const;
  // The bytes of all driver files that were read.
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

// The folder kit in `folder` (empty: the working directory), read whole.
Kit LoadFolderKit(std::string folder);

// The folder where the run's folder kit stands: the working directory when
// it holds CFG\Link_Info.ini, else the program's own folder when that one
// does (a shortcut whose "Start in" is elsewhere); empty (the working
// directory, which then says what is missing) otherwise.
std::string FindFolderKit();

enum class OwnKit {
  kNone,     // the program holds no kit
  kOneFile,  // `kit` is the program's own kit, each file checked by size and SHA-256
  kDamaged,  // the program holds a kit that its table of contents does not match
};
// Looks at the program's own image, as the loader mapped it: the program's
// file is never read again for it. `kit` stands beside the program in each
// case but kNone, and holds nothing when damaged.
OwnKit LoadOwnKit(Kit* kit);

// Whether the path is absolute: "C:\..." or "\\server\share\...".
bool IsAbsolutePath(std::string_view path);

// A path relative to the program's folder; an absolute one as it stands.
std::string BesideProgram(std::string_view relative);

// The folder that holds the file at `path` ("C:\Kit" for "C:\Kit\a.exe");
// empty when the path names no folder.
std::string FolderOf(std::string_view path);

}  // namespace kit
