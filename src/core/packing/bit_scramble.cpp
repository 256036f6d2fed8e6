/*
 * Turns the caller's parameters into one mask and one rotation count, then applies both in place
 * to each unit. Unscrambling runs the two steps in the opposite order, so it needs the same
 * parameters and the same unit size.
 */
#include "core/packing/bit_scramble.h"

#include <bit>

#include "core/packing/le_bytes.h"

namespace orvex {
namespace {

struct Params {
  uint32_t mask;
  int rotation;  // 0 .. U-1
};

// U = unit width in bits (8 or 32).
Params MakeParams(unsigned U, int start, int width, int rotation, bool normalise) {
  const int u = static_cast<int>(U);
  if (normalise) {
    // With U = 8, start 10, width 9 and rotation 11, r is 2, start 3, width 9 % 7 = 2 and rotation
    // 3, giving mask 0x0C. The reduced run always ends within the unit.
    const int r = start % u;
    start = r + 1;
    width = width % (u + 1 - r);
    rotation = rotation % u;
  }
  uint64_t run = 0;
  if (width >= 1 && start >= 1 && start <= u) {
    if (U == 32 && width >= 32) {
      run = 0;  // the stored word format: a full-width run flips nothing
    } else {
      const int w = width > u ? u : width;
      // Needs at most 62 bits, so the 64-bit shift loses nothing. For bytes, start 7 and width 5
      // give 0x7C0, which unitMask cuts to 0xC0.
      run = ((uint64_t{1} << w) - 1) << (start - 1);
    }
  }
  const uint64_t unitMask = (uint64_t{1} << U) - 1;
  int rot = rotation % u;
  // The remainder keeps the sign of the rotation: -3 in a byte becomes 5, the same turn.
  if (rot < 0) rot += u;
  return Params{static_cast<uint32_t>(run & unitMask), rot};
}

}  // namespace

void* ScrambleBytes(void* buffer, std::size_t length, int start, int width, int rotation,
                    bool normalise) {
  const Params p = MakeParams(8, start, width, rotation, normalise);
  auto* b = static_cast<unsigned char*>(buffer);
  for (std::size_t i = 0; i < length; ++i) {
    // The XOR widens to 32 bits, so the cast is needed to rotate within the byte: 0x01 with mask
    // 0x0C and rotation 3 becomes 0x0D, then 0xA1.
    b[i] = std::rotr(static_cast<unsigned char>(b[i] ^ p.mask), p.rotation);
  }
  return buffer;
}

void* UnscrambleBytes(void* buffer, std::size_t length, int start, int width, int rotation,
                      bool normalise) {
  const Params p = MakeParams(8, start, width, rotation, normalise);
  auto* b = static_cast<unsigned char*>(buffer);
  for (std::size_t i = 0; i < length; ++i) {
    b[i] = static_cast<unsigned char>(std::rotl(b[i], p.rotation) ^ p.mask);
  }
  return buffer;
}

void* ScrambleWords(void* buffer, std::size_t length, int start, int width, int rotation,
                    bool normalise) {
  const Params p = MakeParams(32, start, width, rotation, normalise);
  auto* b = static_cast<unsigned char*>(buffer);
  // Adding to i, not subtracting from length, keeps the test right for buffers under four bytes.
  for (std::size_t i = 0; i + 4 <= length; i += 4) {
    le::StoreU32(b + i, std::rotr(le::LoadU32(b + i) ^ p.mask, p.rotation));
  }
  return buffer;
}

void* UnscrambleWords(void* buffer, std::size_t length, int start, int width, int rotation,
                      bool normalise) {
  const Params p = MakeParams(32, start, width, rotation, normalise);
  auto* b = static_cast<unsigned char*>(buffer);
  for (std::size_t i = 0; i + 4 <= length; i += 4) {
    le::StoreU32(b + i, std::rotl(le::LoadU32(b + i), p.rotation) ^ p.mask);
  }
  return buffer;
}

uint8_t ByteScrambleMask(int start, int width, bool normalise) {
  return static_cast<uint8_t>(MakeParams(8, start, width, 0, normalise).mask);
}

uint32_t WordScrambleMask(int start, int width, bool normalise) {
  return MakeParams(32, start, width, 0, normalise).mask;
}

}  // namespace orvex
