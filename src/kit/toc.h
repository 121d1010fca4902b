// The one-file kit's format: a program file whose resources hold a table
// of contents, the install script and the driver files, each checked by its
// size and SHA-256. What may be a driver file's name. Nothing here knows
// the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kit {

// The resources of a one-file kit (RT_RCDATA): the table of contents, the
// script, then each driver file in the table's order.
inline constexpr unsigned kTocResource = 1;
inline constexpr unsigned kScriptResource = 2;
inline constexpr unsigned kFirstFileResource = 3;

// A one-file kit's table of contents starts with this line, then the
// script's: a driver file that holds them is a setup itself.
inline constexpr std::string_view kTocStart = "LinkSetup kit 1\nscript ";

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

// Why a driver file's name cannot be a kit's.
struct NameRefusal {
  enum class Why {
    kNoFileName,          // empty, "." or ".."
    kForbiddenCharacter,  // a character no file name may hold: a path separator above all
    kEndsInDotOrBlank,
    kDevice,  // a name that Windows takes for a device (CON, NUL, COM1 ...), with any extension
    kAlike,   // the same name as `other` to Windows, which ignores case
  };
  Why why;
  std::string name;
  std::string other;
};

// The first name of the set that no kit may hold; nullopt when all may be.
std::optional<NameRefusal> RefusedNames(const std::vector<std::string>& names);

// A driver file: its name, its bytes, and whether they could be read whole
// (a folder kit's file may not be).
struct KitFileBytes {
  std::string name;
  std::string bytes;
  platform::ReadResult read = platform::ReadResult::kRead;
  bool operator==(const KitFileBytes&) const = default;
};

// A table of contents for the script and driver files; sorts the files in
// byte order of their names, the table's order.
KitToc MakeToc(std::string_view script, std::vector<KitFileBytes>* files);

}  // namespace kit
