// Replays the committed corpus of the store fuzz target (the store check and
// the [FFM] update) through the same entry function, so CI checks it without
// libFuzzer.
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/store_entry.h"
#include "test_support.h"

namespace orvex {
namespace {

TEST(StoreFuzzCorpus, StoresKeepTheirInvariants) {
  testing::TempDir dir(true);
  EXPECT_GE(testing::ReplayCorpus("store", fuzz::StoreOne), 9);
}

}  // namespace
}  // namespace orvex
