// libFuzzer target over the settings file routines (see settings_entry.h). It
// works in a fresh folder below /tmp, removed at the end.
//   build-fuzz/bin/settings_fuzz -max_total_time=300 /tmp/corpus "$PWD/tests/data/fuzz/settings"
// The target works in a folder of its own, so the corpus folders are given as
// absolute paths.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_folder.h"
#include "fuzz/settings_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvex::fuzz::EnterFreshFolder("settings");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvex::fuzz::SettingsOne(data, size);
  return 0;
}
