// Where a run's kit comes from: the working directory (the script
// CFG\Link_Info.ini and the driver files of DLL\), or the program's own
// image (a one-file kit, which holds both as resources). The rest of the run
// asks here, and does not know which kind of kit it serves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/say.h"
#include "platform/platform.h"

namespace app {

// A folder kit's driver files: every file of this folder goes into C51\BIN.
inline constexpr std::string_view kDriverFolder = ".\\DLL";

// The resources of a one-file kit (RT_RCDATA): the table of contents, the
// script, then each driver file in the table's order.
inline constexpr unsigned kTocResource = 1;
inline constexpr unsigned kScriptResource = 2;
inline constexpr unsigned kFirstFileResource = 3;

// One file of a one-file kit as its table of contents gives it.
struct TocEntry {
  std::string name;  // the driver file's name; empty for the script
  std::uint64_t size = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
  bool operator==(const TocEntry&) const = default;
};

struct KitToc {
  TocEntry script;
  std::vector<TocEntry> files;  // in byte order of their names
  bool operator==(const KitToc&) const = default;
};

// The table as text: a first line "LinkSetup kit 1", a line
// "script SIZE SHA256", then a line "file SIZE SHA256 NAME" per driver file.
// No time stamp: the same kit gives the same bytes.
std::string FormatToc(const KitToc& toc);
// nullopt when the text is no such table, or names a file that no kit may
// hold (RefusedNames).
std::optional<KitToc> ParseToc(std::string_view text);

// Why a set of driver file names cannot be a kit's, for the first name
// refused: a name that Windows would take for a device (CON, NUL, COM1 ...)
// or that ends in a dot or a blank, one that holds a character no file name
// may hold (a path separator above all), or two names equal without regard
// to case. nullopt when all may be.
std::optional<Phrase> RefusedNames(const std::vector<std::string>& names);

// A table of contents for the script and driver files, in byte order of
// the names.
struct KitFileBytes {
  std::string name;
  std::string bytes;
};
KitToc MakeToc(std::string_view script, std::vector<KitFileBytes>* files);

// A one-file kit as the program's image holds it.
struct PackedFile {
  std::string name;
  std::string_view bytes;
};
struct EmbeddedKit {
  std::string_view script;
  std::vector<PackedFile> files;
};

enum class KitKind {
  kFolder,   // the program holds no kit: the working directory's is the run's
  kOneFile,  // the program's own kit, checked against its table of contents
  kDamaged,  // the program holds a kit that its table of contents does not match
};

// Looks at the program's own image: a kit, checked whole (each size and
// SHA-256), or none.
KitKind LoadOwnKit(EmbeddedKit* kit);

// Makes the program's own kit the run's kit while it lives; the working
// directory's kit again after.
class UseOneFileKit {
 public:
  explicit UseOneFileKit(EmbeddedKit kit);
  ~UseOneFileKit();
  UseOneFileKit(const UseOneFileKit&) = delete;
  UseOneFileKit& operator=(const UseOneFileKit&) = delete;
};

// The one-file kit in use; nullptr for a folder kit.
const EmbeddedKit* OneFileKit();

// Loads the folder kit in `folder` (empty: the working directory) whole,
// once, and makes it the run's kit while it lives: its script and driver
// files are served from these bytes, which the copy is checked against and
// the kept copy is made of; the run's own files and the copy's working
// directory are in its folder. Reading the kit from disk again after.
class UseFolderKit {
 public:
  explicit UseFolderKit(std::string folder);
  ~UseFolderKit();
  UseFolderKit(const UseFolderKit&) = delete;
  UseFolderKit& operator=(const UseFolderKit&) = delete;
};

// Where a folder kit stands: empty for the working directory.
const std::string& KitFolder();

// The folder the run's folder kit is in: the working directory when it
// holds CFG\Link_Info.ini, else the program's own folder when that one
// does (a shortcut whose "Start in" is elsewhere); empty (the working
// directory, which then says what is missing) otherwise.
std::string FindFolderKit();

// A path of a folder kit (".\DLL", "./CFG/Link_Info.ini") where the kit
// stands.
std::string KitPath(std::string_view relative);

// A folder kit read whole: the script's bytes and the driver files, the
// files directly in DLL\ (a folder there is passed over and named in
// `folders`). The reason when it cannot be read or be a kit.
struct FolderKit {
  std::string script;
  std::vector<KitFileBytes> files;
  bool dllListed = false;            // DLL\ could be listed
  std::vector<std::string> folders;  // folders in DLL\, passed over
};
std::optional<Phrase> ReadFolderKit(FolderKit* kit);

// ---- What the run asks of its kit -------------------------------------------

// The install script's bytes.
platform::ReadResult ReadKitScript(std::string* bytes);

// The driver files' names. False when a folder kit has no DLL folder.
bool ListKitFiles(std::vector<std::string>* names);

// The names of the folders in a folder kit's DLL folder, which no reader
// of the kit takes for driver files; none for a one-file kit.
std::vector<std::string> FoldersInKit();

// A driver file's bytes.
platform::ReadResult ReadKitFile(const std::string& name, std::string* bytes);

// Where a file of the run's own goes (the scratch copy, a relative log
// path): the working directory for a folder kit; beside the program for a
// one-file kit, whose working directory may be a system folder.
std::string OwnFilePath(const std::string& relative);

// A path relative to the program's folder; an absolute one as it stands.
std::string BesideProgram(const std::string& relative);

// The folder that holds the file at `path` ("C:\Kit" for "C:\Kit\a.exe");
// empty when the path names no folder.
std::string FolderOf(std::string_view path);

}  // namespace app
