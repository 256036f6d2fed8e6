// libFuzzer target over the settings file routines (see settings_entry.h). It
// works in a fresh folder below /tmp, removed at the end.
//   build-fuzz/bin/settings_fuzz -max_total_time=300 /tmp/corpus tests/data/fuzz/settings
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/settings_entry.h"

namespace {
std::string folder;
void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/orvex-fuzz-settings-XXXXXX";
  if (!::mkdtemp(name) || ::chdir(name) != 0) std::abort();
  folder = name;
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvex::fuzz::SettingsOne(data, size);
  return 0;
}
