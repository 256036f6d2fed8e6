// One run of the decoders over untrusted bytes: the packed container, the
// cipher envelope, the encrypted archive and the two raw coders. The
// libFuzzer target (decode_fuzz.cpp, built with -DORVEX_FUZZ=ON under clang)
// and the corpus replay of the unit tests both call DecodeOne, so every input
// the fuzzer found interesting keeps being checked in CI.
//
// The first byte chooses the routine and its flags; the rest is its input.
// Besides memory errors (caught by AddressSanitizer in the fuzz build), a
// broken invariant aborts: a container that unpacks with status 0 must pack
// and unpack again to the same data.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/cipher/blowfish.h"
#include "core/cipher/encrypted_archive.h"
#include "core/packing/lzw_rle.h"
#include "core/packing/packed_container.h"

namespace orvex::fuzz {

inline void DecodeOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t s = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (s % 5) {
    case 0: {
      const bool header = (s >> 3) & 1;
      const bool rle = (s >> 4) & 1;
      int status = 0;
      FileTime creation = 0, lastWrite = 0;
      std::uint32_t attributes = 0;
      const auto out = UnpackBuffer(rest, status, header, rle, &creation, &lastWrite, &attributes);
      if (out && status == 0) {
        int again = 0;
        const auto packed = PackBuffer(*out, again, header, rle, creation, lastWrite, attributes);
        if (!packed) std::abort();
        const auto back = UnpackBuffer(*packed, again, header, rle);
        if (!back || again != 0 || *back != *out) std::abort();
      }
      break;
    }
    case 1: {
      int status = 0;
      const auto out = DecryptBuffer(rest, "fuzz key", status, (s >> 3) % 3, (s >> 5) & 1);
      if (out && (out->size() + 10 > rest.size() || status != 0)) std::abort();
      break;
    }
    case 2: {
      std::vector<std::string> buffers;
      const int count = (s >> 3) & 7;
      const bool ok = ReadEncryptedArchiveImage("fuzz key", rest, count, buffers);
      if (ok != (buffers.size() == static_cast<std::size_t>(count))) std::abort();
      break;
    }
    case 3: {
      int status = 0;
      DecryptUnpackBuffer(rest, "fuzz key", (s >> 3) % 3, status);
      break;
    }
    default: {
      // Output buffers of exactly the limit, so that one byte too many is
      // caught as a heap overflow.
      const int limit = (s >> 3) * 37;
      auto out = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(limit) + (limit == 0));
      const auto* in = reinterpret_cast<const std::uint8_t*>(rest.data());
      const int m = static_cast<int>(rest.size());
      if (LzwDecompress(in, m, out.get(), limit) > limit) std::abort();
      if (RleUnpack(in, m, out.get(), limit) > limit) std::abort();
      break;
    }
  }
}

}  // namespace orvex::fuzz
