// libFuzzer target over the store check and the [FFM] store update (see
// store_entry.h). It works in a fresh folder below /tmp, removed at the end.
//   build-fuzz/bin/store_fuzz -max_total_time=300 /tmp/corpus "$PWD/tests/data/fuzz/store"
// The target works in a folder of its own, so the corpus folders are given as
// absolute paths.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_folder.h"
#include "fuzz/store_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvex::fuzz::EnterFreshFolder("store");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvex::fuzz::StoreOne(data, size);
  return 0;
}
