// Replays the committed corpora of the fuzz targets over the draw files, the
// history text and the settings file through the same entry functions, so CI
// checks them without libFuzzer.
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/draw_data_entry.h"
#include "fuzz/settings_entry.h"
#include "test_support.h"

namespace orvex {
namespace {

TEST(StoredFilesFuzzCorpus, DrawFilesKeepTheirInvariants) {
  EXPECT_GE(testing::ReplayCorpus("drawfile", fuzz::DrawFileOne), 11);
}

TEST(StoredFilesFuzzCorpus, HistoryTextsRoundTrip) { EXPECT_GE(testing::ReplayCorpus("csv", fuzz::DrawCsvOne), 6); }

TEST(StoredFilesFuzzCorpus, SettingsRoundTrip) {
  testing::TempDir dir(true);
  EXPECT_GE(testing::ReplayCorpus("settings", fuzz::SettingsOne), 8);
}

}  // namespace
}  // namespace orvex
