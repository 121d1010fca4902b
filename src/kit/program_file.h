// A Windows program file as LinkSetup reads it: without its signature, for
// a one-file kit made of it, and whether its bytes are the program that
// runs, for the kept copy of a kit. (A standard user may rename the running
// exe in Downloads and put another file at its path; only bytes that match
// the image in memory are kept, to be run elevated later.)
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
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

// Up to `size` bytes at `offset` of a file: fewer only at its end.
using ReadBytes = std::function<std::string(std::uint64_t offset, std::size_t size)>;

// The file version of a Windows program file (a DLL, an exe), read from its
// bytes alone: the resource directory, its RT_VERSION entry, the fixed
// version info. Nothing is loaded, and only those bytes are read. nullopt
// for bytes that are no program file, or one without a version resource;
// every offset is checked, so damaged bytes give nullopt too.
std::optional<FileVersion> FileVersionOf(std::string_view file);
std::optional<FileVersion> FileVersionOf(const ReadBytes& read, std::uint64_t fileSize);

// The program file with the checksum in its optional header worked out
// anew, as the signing tool and the linker write it (the 16-bit sum of the
// file with the field taken as zero, carries folded in, plus the file's
// length). Bytes that are no program file come back as they are.
std::string WithChecksum(std::string file);

// That checksum worked out over a file given in pieces, from its first
// byte on; `fieldOffset` is where the field stands (ChecksumFieldOf).
class PeChecksum {
 public:
  explicit PeChecksum(std::size_t fieldOffset);
  void Add(std::string_view piece);
  std::uint32_t Value() const;

 private:
  std::size_t field_;
  std::uint64_t sum_ = 0;
  std::uint64_t total_ = 0;
};
// Where the checksum field stands, from the file's headers; nullopt for
// bytes that are no program file.
std::optional<std::size_t> ChecksumFieldOf(std::string_view headers);

// Clears the security directory entry of the program file's headers, when
// it has one: for a file cut before its certificate table.
void ClearSignatureEntry(std::string* image);

// Where the file's signature (its certificate table) starts, from its
// headers and its size: the size when it has none.
std::uint64_t SignatureStart(std::string_view headers, std::uint64_t fileSize);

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
