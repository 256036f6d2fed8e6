// Replays the committed corpus of the decoders' fuzz target (its findings and
// hand-made damaged inputs) through the same entry function, so CI checks
// them without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/decode_entry.h"
#include "test_support.h"

namespace orvex {
namespace {

TEST(DecodeFuzzCorpus, EveryInputDecodesSafely) {
  testing::TempDir dir(true);  // no settings file: the built-in keys
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ORVEX_TEST_DATA) + "/fuzz/decode")) {
    SCOPED_TRACE(e.path().filename().string());
    const std::string bytes = testing::ReadFileBytes(e.path().string());
    fuzz::DecodeOne(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++count;
  }
  EXPECT_GE(count, 14);
}

}  // namespace
}  // namespace orvex
