// SHA-256 (FIPS 180-4), for the table of contents of a one-file kit.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// The digest of the bytes as 64 lower-case hexadecimal digits: for 64 KiB
// and more the system's hash where it has one (platform::SystemSha256Hex),
// else the portable one.
std::string Sha256Hex(std::string_view bytes);

// The portable implementation, the same on every machine.
std::string PortableSha256Hex(std::string_view bytes);

}  // namespace kit
