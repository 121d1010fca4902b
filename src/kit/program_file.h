// A Windows program file as LinkSetup reads it: without its signature, for
// a one-file kit made of it, and whether its bytes are the program that
// runs, for the kept copy of a kit. (A standard user may rename the running
// exe in Downloads and put another file at its path; only bytes that match
// the image in memory are kept, to be run elevated later.)
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The program file's bytes without a signature: the security directory
// cleared and the certificate table it names cut off the end, as the
// resource update keeps neither right. Bytes without one come back as they
// are. nullopt when the bytes are no Windows program.
std::optional<std::string> WithoutSignature(std::string image);

// A program file's version: VS_FIXEDFILEINFO's FileVersion, four numbers.
struct FileVersion {
  std::array<std::uint16_t, 4> parts{};
  auto operator<=>(const FileVersion&) const = default;
  // "2.3.0.0"
  std::string Text() const;
};

// The file version of a Windows program file (a DLL, an exe), read from its
// bytes alone: the resource directory, its RT_VERSION entry, the fixed
// version info. Nothing is loaded. nullopt for bytes that are no program
// file, or one without a version resource; every offset is checked, so
// damaged bytes give nullopt too.
std::optional<FileVersion> FileVersionOf(std::string_view file);

// The program file with the checksum in its optional header worked out
// anew, as the signing tool and the linker write it (the 16-bit sum of the
// file with the field taken as zero, carries folded in, plus the file's
// length). Bytes that are no program file come back as they are.
std::string WithChecksum(std::string file);

// Where that checksum stands in the file and what it should hold; nullopt
// for bytes that are no program file.
struct ChecksumField {
  std::size_t offset;
  std::uint32_t value;
};
std::optional<ChecksumField> ChecksumOf(std::string_view file);

// Whether the path (a full one) names the running program's file.
bool IsRunningProgram(const std::string& fullPath);

// Whether `file` holds the image that the loader mapped at `base`: the
// headers (but for the ImageBase field, which the loader may set) and every
// section that the program cannot write to, after the file's base
// relocations are applied for `base`. Sections the program writes to (its
// data, its import address table) change as it runs and are not compared.
bool FileMatchesImage(std::string_view file, std::string_view image, std::uint64_t base);

}  // namespace kit
