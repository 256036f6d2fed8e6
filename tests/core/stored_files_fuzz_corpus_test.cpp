// Replays the committed corpora of the fuzz targets over the draw files, the
// history text and the settings file through the same entry functions, so CI
// checks them without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/draw_data_entry.h"
#include "fuzz/settings_entry.h"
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

TEST(StoredFilesFuzzCorpus, DrawFilesKeepTheirInvariants) {
  EXPECT_GE(Replay("drawfile", fuzz::DrawFileOne), 11);
}

TEST(StoredFilesFuzzCorpus, HistoryTextsRoundTrip) { EXPECT_GE(Replay("csv", fuzz::DrawCsvOne), 6); }

TEST(StoredFilesFuzzCorpus, SettingsRoundTrip) {
  testing::TempDir dir(true);
  EXPECT_GE(Replay("settings", fuzz::SettingsOne), 8);
}

}  // namespace
}  // namespace orvex
