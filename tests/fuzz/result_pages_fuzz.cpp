// libFuzzer target over result pages through to draws (see result_pages_entry.h).
//   cmake --build build-fuzz --target result_pages_fuzz
//   mkdir -p /tmp/corpus && build-fuzz/bin/result_pages_fuzz -max_total_time=300 \
//       /tmp/corpus tests/data/fuzz/result_pages
#include <cstddef>
#include <cstdint>

#include "fuzz/result_pages_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvex::fuzz::ResultPageOne(data, size);
  return 0;
}
