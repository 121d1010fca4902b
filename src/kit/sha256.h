// SHA-256 (FIPS 180-4), for the table of contents of a one-file kit.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// The digest of the bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace kit
