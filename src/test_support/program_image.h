// A small Windows program file for tests, and its image as the loader maps
// it: headers, a read-only .text that holds one absolute address (named in
// .reloc), a writable .data, .reloc itself, and, writable as mingw-w64
// marks them, .idata (the import directory, its address table and a DLL's
// name) and .rsrc.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// The file; `certificate` goes at its end, named by the security directory.
std::string ProgramFile(bool pe32Plus = true, const std::string& certificate = "");

// A ProgramFile whose .rsrc holds a version resource (RT_VERSION, one name,
// one language) with the file version `version`.
std::string ProgramFileWithVersion(const std::array<std::uint16_t, 4>& version, bool pe32Plus = true);

// The program file (a ProgramFile, with or without a kit after it) signed:
// `certificate` at its end, named by the security directory.
std::string Signed(std::string file, const std::string& certificate);

// A file made of a ProgramFile with its header checksum cleared again (the
// ProgramFile has none; /pack writes one).
std::string WithoutChecksum(std::string file);

// The base the file asks for.
std::uint64_t PreferredBase(bool pe32Plus = true);

// Where .text, .data and the address in .text lie in the image (RVAs).
inline constexpr std::size_t kTextAddress = 0x1000;
inline constexpr std::size_t kDataAddress = 0x2000;
inline constexpr std::size_t kAddressAt = 0x1010;
inline constexpr std::size_t kIdataAddress = 0x4000;
inline constexpr std::size_t kImportAddressesAt = 0x4100;
inline constexpr std::size_t kImportNameAt = 0x4180;
inline constexpr std::size_t kRsrcAddress = 0x5000;
inline constexpr std::size_t kImageSize = 0x6000;
// Where the PE header stands in the file.
inline constexpr std::size_t kPeHeaderAt = 0x40;

// The image of `file` (a ProgramFile) mapped at `base`: each section at its
// address, the address in .text moved by the difference of the bases.
std::string MappedImage(const std::string& file, std::uint64_t base, bool pe32Plus = true);

// Any program file (a real one, as the cross toolchain builds it) mapped at
// `base` as the Windows loader maps it: the headers with ImageBase set to
// `base`, each section at its address, the base relocations applied, and
// the import address table filled with addresses of its own. nullopt when
// the file is no program file this can map.
std::optional<std::string> LoaderImage(const std::string& file, std::uint64_t base);

// The ImageBase that a program file asks for; 0 when it has none.
std::uint64_t ImageBaseOf(const std::string& file);

// A Program Files folder in the substitute registry and below `top` (its
// "C:"), and a running program (a ProgramFile at C:\Kit\LinkSetup.exe,
// mapped where it asks to be): what a named kit needs to register and keep
// its copy.
void SetUpRunningProgram(const std::filesystem::path& top);

}  // namespace testing_support
