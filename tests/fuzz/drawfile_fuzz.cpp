// libFuzzer target over the draw-file check (see draw_data_entry.h). Build as
// decode_fuzz.cpp says, then:
//   build-fuzz/bin/drawfile_fuzz -max_total_time=300 /tmp/corpus tests/data/fuzz/drawfile
#include <cstddef>
#include <cstdint>

#include "fuzz/draw_data_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvex::fuzz::DrawFileOne(data, size);
  return 0;
}
