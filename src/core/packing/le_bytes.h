// Little-endian integers and doubles in byte buffers.
//
// Every file format of the program (draw files, packed containers, cipher
// envelopes, archives, back/forward-test stores) stores its numbers
// little-endian whatever the machine; these are the one set of routines that
// read and write them.
#pragma once

#include <bit>
#include <cstdint>

namespace orvex::le {

inline std::uint16_t LoadU16(const void* at) {
  const auto* p = static_cast<const std::uint8_t*>(at);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const void* at) {
  const auto* p = static_cast<const std::uint8_t*>(at);
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
inline std::uint64_t LoadU64(const void* at) {
  const auto* p = static_cast<const std::uint8_t*>(at);
  return LoadU32(p) | (std::uint64_t{LoadU32(p + 4)} << 32);
}

inline void StoreU16(void* at, std::uint16_t v) {
  auto* p = static_cast<std::uint8_t*>(at);
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32(void* at, std::uint32_t v) {
  auto* p = static_cast<std::uint8_t*>(at);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void StoreU64(void* at, std::uint64_t v) {
  auto* p = static_cast<std::uint8_t*>(at);
  StoreU32(p, static_cast<std::uint32_t>(v));
  StoreU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// Signed forms: the low bits are stored; loading sign-extends.
inline std::int32_t LoadI8(const void* at) { return static_cast<std::int8_t>(*static_cast<const std::uint8_t*>(at)); }
inline std::int32_t LoadI16(const void* at) { return static_cast<std::int16_t>(LoadU16(at)); }
inline std::int32_t LoadI32(const void* at) { return static_cast<std::int32_t>(LoadU32(at)); }
inline void StoreI16(void* at, std::int32_t v) { StoreU16(at, static_cast<std::uint16_t>(v)); }
inline void StoreI32(void* at, std::int32_t v) { StoreU32(at, static_cast<std::uint32_t>(v)); }

// IEEE 754 doubles.
inline double LoadDouble(const void* at) { return std::bit_cast<double>(LoadU64(at)); }
inline void StoreDouble(void* at, double v) { StoreU64(at, std::bit_cast<std::uint64_t>(v)); }

}  // namespace orvex::le
