// Fuzzes the reading of a program file's headers: the signature strip that
// /pack and the kept copy run on a file anyone may hand over, the match of a
// file against an image, and the file version read from a driver file's
// resources. Neither may read outside its input, throw, or
// allocate from a size the bytes give; a stripped file is never longer.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "kit/program_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> stripped = kit::WithoutSignature(bytes);
  if (stripped && stripped->size() > bytes.size()) std::abort();
  // The same bytes as file and image, and each half against the other.
  const std::string_view whole = bytes;
  std::ignore = kit::FileMatchesImage(whole, whole, 0x140000000);
  std::ignore = kit::FileMatchesImage(whole.substr(0, size / 2), whole.substr(size / 2), 0x400000);
  std::ignore = kit::FileMatchesImage(whole.substr(size / 2), whole.substr(0, size / 2), 0);
  std::ignore = kit::FileVersionOf(whole);
  return 0;
}
