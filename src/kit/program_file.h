// A Windows program file as LinkSetup reads it: without its signature, for
// a one-file kit made of it, and whether its bytes are the program that
// runs, for the kept copy of a kit. (A standard user may rename the running
// exe in Downloads and put another file at its path; only bytes that match
// the image in memory are kept, to be run elevated later.)
#pragma once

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

// Whether the path (a full one) names the running program's file.
bool IsRunningProgram(const std::string& fullPath);

// Whether `file` holds the image that the loader mapped at `base`: the
// headers (but for the ImageBase field, which the loader may set) and every
// section that the program cannot write to, after the file's base
// relocations are applied for `base`. Sections the program writes to (its
// data, its import address table) change as it runs and are not compared.
bool FileMatchesImage(std::string_view file, std::string_view image, std::uint64_t base);

}  // namespace kit
