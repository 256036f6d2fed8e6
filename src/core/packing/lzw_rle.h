// The two coders of the packed container: LZW with 12-bit codes and a simple
// run-length code.
//
// LZW code stream: 12-bit codes written most significant bit first into
// consecutive bytes, each byte filled from its top bit down. Codes 0..255 are
// the single bytes, 256 is the end code, codes from 257 on name new strings in
// the order they are met. The table holds at most 4096 entries and is never
// cleared; once it is full no code is added. The stream ends with the end code
// and the unused low bits of its last byte are 0.
//
// Run-length stream: groups of a signed control byte n and data. n = 2..127:
// the next byte n times; n = -1..-127: the next -n bytes as they are; n = 0 is
// skipped on reading (never written). Control bytes 1 and -128 are never
// written and make a stream invalid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvex {

inline constexpr int kLzwEndCode = 256;
inline constexpr int kLzwFirstCode = 257;
inline constexpr int kLzwTableSize = 4096;

// Codes `n` bytes of `in` into `out`. Returns the stream's length in bytes, or
// 0 when the input is empty or the stream would need more than `limit` bytes
// (nothing beyond out[limit - 1] is ever written).
int LzwCompress(const std::uint8_t* in, int n, std::uint8_t* out, int limit);

// Decodes the stream of `m` bytes into `out`. Returns the count of bytes
// written, or 0 when the stream is empty, runs past its `m` bytes before the
// end code, names a code that is neither in the table nor the next one to be
// added, or would decode to more than `limit` bytes. Bytes of `in` after the
// end code are ignored.
int LzwDecompress(const std::uint8_t* in, int m, std::uint8_t* out, int limit);

// Run-length codes `n` bytes of `in` into `out`, which must hold
// RleBound(n) bytes. Returns the stream's length.
int RlePack(const std::uint8_t* in, int n, std::uint8_t* out);
constexpr std::size_t RleBound(std::size_t n) { return n + n / 127 + 2; }

// Decodes the run-length stream of `m` bytes into `out` of `outSize` bytes.
// Returns the decoded count, or -1 when the stream is invalid (control byte 1
// or -128, a group running past the end) or would decode to more than
// `outSize` bytes.
int RleUnpack(const std::uint8_t* in, int m, std::uint8_t* out, int outSize);

namespace detail {
// The decoders above, writing to the end of `out` (which grows as needed, up
// to `limit` bytes in all) instead of into a fixed buffer. The packed
// container uses these, so that a container claiming a huge length costs no
// more memory than its content really decodes to. Results as above.
int LzwDecompressAppend(const std::uint8_t* in, std::size_t m, std::string& out, std::size_t limit);
int RleUnpackAppend(const std::uint8_t* in, std::size_t m, std::string& out, std::size_t limit);
}  // namespace detail

}  // namespace orvex
