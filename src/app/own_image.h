// Whether the bytes of a program file are the program that runs: what the
// kept copy of a kit may be made of. A standard user may rename the running
// exe in Downloads and put another file at its path; only bytes that match
// the image in memory are kept, to be run elevated later.
#pragma once

#include <cstdint>
#include <string_view>

namespace app {

// Whether `file` holds the image that the loader mapped at `base`: the
// headers (but for the ImageBase field, which the loader may set) and every
// section that the program cannot write to, after the file's base
// relocations are applied for `base`. Sections the program writes to (its
// data, its import address table) change as it runs and are not compared.
bool FileMatchesImage(std::string_view file, std::string_view image, std::uint64_t base);

}  // namespace app
