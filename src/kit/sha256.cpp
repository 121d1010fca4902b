#include "kit/sha256.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#define KIT_SHA256_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace kit {
namespace {

using State = std::array<std::uint32_t, 8>;

// Compresses `blocks` whole 64-byte blocks from `data` into the state.
using CompressFn = void (*)(State& state, const unsigned char* data, std::size_t blocks);

constexpr State kInitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

alignas(16) constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t RotateRight(std::uint32_t value, int bits) {
  return (value >> bits) | (value << (32 - bits));
}

void PortableBlock(const unsigned char* block, State& state) {
  std::array<std::uint32_t, 64> w{};
  for (int i = 0; i < 16; ++i) {
    w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
           std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
  }
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  auto [a, b, c, d, e, f, g, h] = state;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
    const std::uint32_t choice = (e & f) ^ (~e & g);
    const std::uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
    const std::uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
    const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const std::uint32_t t2 = s0 + majority;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const State added = {a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i) state[i] += added[i];
}

void PortableBlocks(State& state, const unsigned char* data, std::size_t blocks) {
  for (std::size_t i = 0; i < blocks; ++i) PortableBlock(data + 64 * i, state);
}

#if KIT_SHA256_X86

// Only these functions are compiled for the SHA extensions: the rest of the
// program runs on processors without them. 32-bit Windows keeps the stack
// 4-byte aligned, and the compiler spills 16-byte values to it.
#if defined(__i386__)
#define KIT_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3"), force_align_arg_pointer))
#else
#define KIT_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))
#endif

// Four rounds with the message words `words`. The instructions keep the
// working variables as ABEF and CDGH, two rounds per instruction, taking the
// two words (plus constants) from the low half of their third operand.
KIT_SHA_TARGET inline void FourRounds(__m128i& abef, __m128i& cdgh, __m128i words, int group) {
  const auto* constants = reinterpret_cast<const __m128i*>(kRoundConstants.data()) + group;
  __m128i input = _mm_add_epi32(words, _mm_load_si128(constants));
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, input);
  input = _mm_shuffle_epi32(input, 0x0e);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, input);
}

// Message words i..i+3 from words i-16..i-1, four in each argument.
KIT_SHA_TARGET inline __m128i NextWords(__m128i w16, __m128i w12, __m128i w8, __m128i w4) {
  __m128i next = _mm_sha256msg1_epu32(w16, w12);
  next = _mm_add_epi32(next, _mm_alignr_epi8(w4, w8, 4));
  return _mm_sha256msg2_epu32(next, w4);
}

KIT_SHA_TARGET void ShaBlocks(State& state, const unsigned char* data, std::size_t blocks) {
  // Big-endian words of the block into lanes.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data()));
  const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data() + 4));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xb1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1b);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xf0);

  for (std::size_t block = 0; block < blocks; ++block, data += 64) {
    const __m128i startAbef = abef;
    const __m128i startCdgh = cdgh;
    const auto* words = reinterpret_cast<const __m128i*>(data);
    __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128(words), byteSwap);
    __m128i w1 = _mm_shuffle_epi8(_mm_loadu_si128(words + 1), byteSwap);
    __m128i w2 = _mm_shuffle_epi8(_mm_loadu_si128(words + 2), byteSwap);
    __m128i w3 = _mm_shuffle_epi8(_mm_loadu_si128(words + 3), byteSwap);
    FourRounds(abef, cdgh, w0, 0);
    FourRounds(abef, cdgh, w1, 1);
    FourRounds(abef, cdgh, w2, 2);
    FourRounds(abef, cdgh, w3, 3);
    for (int group = 4; group < 16; ++group) {
      const __m128i next = NextWords(w0, w1, w2, w3);
      FourRounds(abef, cdgh, next, group);
      w0 = w1;
      w1 = w2;
      w2 = w3;
      w3 = next;
    }
    abef = _mm_add_epi32(abef, startAbef);
    cdgh = _mm_add_epi32(cdgh, startCdgh);
  }

  const __m128i feba = _mm_shuffle_epi32(abef, 0x1b);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xb1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), _mm_blend_epi16(feba, dchg, 0xf0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data() + 4), _mm_alignr_epi8(dchg, feba, 8));
}

bool ProcessorHasSha() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool ssse3 = (ecx >> 9) & 1;
  const bool sse41 = (ecx >> 19) & 1;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  const bool sha = (ebx >> 29) & 1;
  return ssse3 && sse41 && sha;
}

#else

bool ProcessorHasSha() { return false; }

#endif

CompressFn CompressFor([[maybe_unused]] Sha256Path path) {
#if KIT_SHA256_X86
  if (path == Sha256Path::kShaInstructions && HasShaInstructions()) return ShaBlocks;
#endif
  return PortableBlocks;
}

CompressFn& Chosen() {
  static CompressFn chosen =
      CompressFor(HasShaInstructions() ? Sha256Path::kShaInstructions : Sha256Path::kPortable);
  return chosen;
}

// The last, unfinished block (`size` < 64 bytes), then a 1 bit, zeros, and
// the whole length in bits: one block or two.
void Finish(State& state, const unsigned char* rest, std::size_t size, std::uint64_t length, CompressFn compress) {
  unsigned char tail[128] = {};
  for (std::size_t i = 0; i < size; ++i) tail[i] = rest[i];
  tail[size] = 0x80;
  const std::size_t tailSize = size < 56 ? 64 : 128;
  const std::uint64_t bits = length * 8;
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  compress(state, tail, tailSize / 64);
}

std::string HexOf(const State& state) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint32_t word : state) {
    for (int shift = 28; shift >= 0; shift -= 4) hex.push_back(kDigits[(word >> shift) & 15]);
  }
  return hex;
}

}  // namespace

bool HasShaInstructions() {
  static const bool has = ProcessorHasSha();
  return has;
}

void UseSha256Path(Sha256Path path) { Chosen() = CompressFor(path); }

Sha256::Sha256() : state_(kInitialState) {}

void Sha256::Add(std::string_view piece) {
  const CompressFn compress = Chosen();
  const auto* data = reinterpret_cast<const unsigned char*>(piece.data());
  std::size_t size = piece.size();
  length_ += size;
  if (pendingSize_ > 0) {
    const std::size_t taken = std::min(size, pending_.size() - pendingSize_);
    std::copy_n(data, taken, pending_.data() + pendingSize_);
    pendingSize_ += taken;
    data += taken;
    size -= taken;
    if (pendingSize_ < pending_.size()) return;
    compress(state_, pending_.data(), 1);
    pendingSize_ = 0;
  }
  compress(state_, data, size / 64);
  pendingSize_ = size % 64;
  std::copy_n(data + size - pendingSize_, pendingSize_, pending_.data());
}

std::string Sha256::Hex() {
  Finish(state_, pending_.data(), pendingSize_, length_, Chosen());
  return HexOf(state_);
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.Add(bytes);
  return hash.Hex();
}

std::string PortableSha256Hex(std::string_view bytes) {
  State state = kInitialState;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t blocks = bytes.size() / 64;
  PortableBlocks(state, data, blocks);
  Finish(state, data + 64 * blocks, bytes.size() % 64, bytes.size(), PortableBlocks);
  return HexOf(state);
}

}  // namespace kit
