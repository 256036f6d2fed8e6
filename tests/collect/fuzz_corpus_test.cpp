// Replays the committed corpora of the collection's fuzz targets (their
// findings and hand-made inputs) through the same entry functions, so CI
// checks them without libFuzzer. A reproducer of a hang would hang here: CTest
// runs these replays under a time-out of their own (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/result_pages_entry.h"
#include "fuzz/text_entry.h"
#include "test_support.h"

namespace orvex {
namespace {

TEST(FuzzCorpus, TextInputsEndSafely) { EXPECT_GE(testing::ReplayCorpus("text", fuzz::TextOne), 8); }

TEST(FuzzCorpus, ResultPagesReadSafely) {
  EXPECT_GE(testing::ReplayCorpus("result_pages", fuzz::ResultPageOne), 6);
}

}  // namespace
}  // namespace orvex
