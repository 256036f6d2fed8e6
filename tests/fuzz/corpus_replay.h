// Replays a committed fuzz corpus through a fuzz target's entry function, so
// CI checks the findings and hand-made inputs without libFuzzer.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace orvex::testing {

// Feeds every file of the test data's "fuzz/<folder>" to `entry`, each under a
// trace naming the file; returns how many files were fed.
inline int ReplayCorpus(const std::string& folder, void (*entry)(const std::uint8_t*, std::size_t)) {
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ORVEX_TEST_DATA) + "/fuzz/" + folder)) {
    SCOPED_TRACE(e.path().filename().string());
    const std::string bytes = ReadFileBytes(e.path().string());
    entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++count;
  }
  return count;
}

}  // namespace orvex::testing
