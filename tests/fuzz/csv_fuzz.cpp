// libFuzzer target over the history text of draw_csv (see draw_data_entry.h).
//   build-fuzz/bin/csv_fuzz -max_total_time=300 /tmp/corpus tests/data/fuzz/csv
#include <cstddef>
#include <cstdint>

#include "fuzz/draw_data_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvex::fuzz::DrawCsvOne(data, size);
  return 0;
}
