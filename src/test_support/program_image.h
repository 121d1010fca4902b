// A small Windows program file for tests, and its image as the loader maps
// it: headers, a read-only .text that holds one absolute address (named in
// .reloc), a writable .data, and .reloc itself.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// The file; `certificate` goes at its end, named by the security directory.
std::string ProgramFile(bool pe32Plus = true, const std::string& certificate = "");

// The base the file asks for.
std::uint64_t PreferredBase(bool pe32Plus = true);

// Where .text, .data and the address in .text lie in the image (RVAs).
inline constexpr std::size_t kTextAddress = 0x1000;
inline constexpr std::size_t kDataAddress = 0x2000;
inline constexpr std::size_t kAddressAt = 0x1010;

// The image of `file` (a ProgramFile) mapped at `base`: each section at its
// address, the address in .text moved by the difference of the bases.
std::string MappedImage(const std::string& file, std::uint64_t base, bool pe32Plus = true);

}  // namespace testing_support
