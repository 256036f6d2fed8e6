// Replays the committed corpora of the collection's fuzz targets (their
// findings and hand-made inputs) through the same entry functions, so CI
// checks them without libFuzzer. A reproducer of a hang would hang here: CTest
// runs these replays under a time-out of their own (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/result_pages_entry.h"
#include "fuzz/text_entry.h"
#include "test_support.h"

namespace orvex {
namespace {

int Replay(const std::string& folder, void (*entry)(const std::uint8_t*, std::size_t)) {
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ORVEX_TEST_DATA) + "/fuzz/" + folder)) {
    SCOPED_TRACE(e.path().filename().string());
    const std::string bytes = testing::ReadFileBytes(e.path().string());
    entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++count;
  }
  return count;
}

TEST(FuzzCorpus, TextInputsEndSafely) { EXPECT_GE(Replay("text", fuzz::TextOne), 8); }

TEST(FuzzCorpus, ResultPagesReadSafely) {
  EXPECT_GE(Replay("result_pages", fuzz::ResultPageOne), 6);
}

}  // namespace
}  // namespace orvex
