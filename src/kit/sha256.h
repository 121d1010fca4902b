// SHA-256 (FIPS 180-4), for the table of contents of a one-file kit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// The digest of the bytes as 64 lower-case hexadecimal digits, by the
// processor's SHA instructions where it has them, else the portable code.
std::string Sha256Hex(std::string_view bytes);

// The portable implementation, the same on every machine.
std::string PortableSha256Hex(std::string_view bytes);

// The digest of bytes that arrive in pieces: the same as Sha256Hex of the
// pieces joined, without joining them.
class Sha256 {
 public:
  Sha256();
  // Any number of pieces of any size; whole blocks are hashed straight
  // from the piece, without a copy.
  void Add(std::string_view piece);
  // Finishes: 64 lower-case hex digits. Call once; no Add after it.
  std::string Hex();

 private:
  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};  // the start of an unfinished block
  std::size_t pendingSize_ = 0;
  std::uint64_t length_ = 0;  // bytes added in all
};

// Which compression every later hash uses (Sha256Hex and Sha256; never
// PortableSha256Hex). By default the SHA instructions where the processor
// has them, chosen at first use; tests choose. kShaInstructions where the
// processor lacks them gives the portable path.
enum class Sha256Path { kPortable, kShaInstructions };
bool HasShaInstructions();
void UseSha256Path(Sha256Path path);

}  // namespace kit
