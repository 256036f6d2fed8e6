// Replays the committed corpus of the decoders' fuzz target (its findings and
// hand-made damaged inputs) through the same entry function, so CI checks
// them without libFuzzer.
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/decode_entry.h"
#include "test_support.h"

namespace orvex {
namespace {

TEST(DecodeFuzzCorpus, EveryInputDecodesSafely) {
  testing::TempDir dir(true);  // no settings file: the built-in keys
  EXPECT_GE(testing::ReplayCorpus("decode", fuzz::DecodeOne), 14);
}

}  // namespace
}  // namespace orvex
