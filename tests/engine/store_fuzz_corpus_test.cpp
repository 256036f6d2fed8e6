// Replays the committed corpus of the store fuzz target (the store check and
// the [FFM] update) through the same entry function, so CI checks it without
// libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/store_entry.h"
#include "test_support.h"

namespace orvex {
namespace {

TEST(StoreFuzzCorpus, StoresKeepTheirInvariants) {
  testing::TempDir dir(true);
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ORVEX_TEST_DATA) + "/fuzz/store")) {
    SCOPED_TRACE(e.path().filename().string());
    const std::string bytes = testing::ReadFileBytes(e.path().string());
    fuzz::StoreOne(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++count;
  }
  EXPECT_GE(count, 9);
}

}  // namespace
}  // namespace orvex
