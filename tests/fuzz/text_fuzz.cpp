// libFuzzer target over the HTTP date and the search loops (see text_entry.h).
//   cmake --build build-fuzz --target text_fuzz
//   mkdir -p /tmp/corpus && build-fuzz/bin/text_fuzz -max_total_time=300 \
//       /tmp/corpus tests/data/fuzz/text
#include <cstddef>
#include <cstdint>

#include "fuzz/text_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvex::fuzz::TextOne(data, size);
  return 0;
}
