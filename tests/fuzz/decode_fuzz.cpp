// libFuzzer target over the decoders (see decode_entry.h). Build and run:
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DORVEX_FUZZ=ON \
//       -DORVEX_GUI=OFF -DORVEX_TESTS=OFF -DORVEX_BENCH=OFF
//   cmake --build build-fuzz --target decode_fuzz
//   mkdir -p /tmp/corpus && build-fuzz/bin/decode_fuzz -max_total_time=120 \
//       /tmp/corpus tests/data/fuzz/decode
#include <cstddef>
#include <cstdint>

#include "fuzz/decode_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvex::fuzz::DecodeOne(data, size);
  return 0;
}
