// The one-file kit's format: a program file followed by the install
// script, the driver files, a table of contents that checks each by its
// size and SHA-256, and a trailer that says where they are. What may be a
// driver file's name. Nothing here knows the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace kit {

// A one-file kit is the program file's own bytes (its headers and
// sections, as the loader maps them), then what the loader never maps:
//   the script, each driver file in the table's order, the table of
//   contents, zero bytes up to a multiple of eight, and the trailer:
//   kTrailerMark, then three 64-bit little-endian numbers: where the script
//   starts, where the table starts and its size (offsets in the file).
// A signature, where the kit is signed, stands after the trailer: it signs
// the kit with the program.
inline constexpr std::string_view kTrailerMark = "LSKIT1\r\n";
inline constexpr std::size_t kTrailerSize = 32;

struct Trailer {
  std::uint64_t kitStart = 0;  // the script's first byte
  std::uint64_t tocAt = 0;
  std::uint64_t tocSize = 0;
  bool operator==(const Trailer&) const = default;
};
std::string FormatTrailer(const Trailer& trailer);
// nullopt when the bytes (kTrailerSize of them) are no trailer, or one
// whose parts lie out of order.
std::optional<Trailer> ParseTrailer(std::string_view bytes);
// Looks for kTocStart in bytes given in pieces, also where it spans two.
class TocStartFinder {
 public:
  // Whether the bytes so far hold it.
  bool Add(std::string_view piece);

 private:
  std::string carry_;  // the end of the bytes so far
  bool found_ = false;
};

// The zero bytes that end what comes before the trailer on a multiple of 8
// when `size` bytes stand before them.
std::size_t PaddingAfter(std::uint64_t size);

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

}  // namespace kit
