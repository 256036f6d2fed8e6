/*
 * Pins how a factor table leaves the program as text: as CSV or TSV for the clipboard, and as a
 * CSV file, with the messages that go with each. Both tests use one constant grid with commas
 * inside cells and one empty cell, so the differences in quoting show. The file test works in a
 * temporary folder and reads the messages from a recording sink.
 */
#include "engine/factors/factor_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/cp932.h"
#include "recording_message_sink.h"
#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

const TextTable kGrid = {{CP932("年"), CP932("月"), "a,b"}, {"2013", "3", "1,5"}, {"2014", "", "x"}};

TEST(FactorExport, ClipboardCsvQuotesACommaCellAndTsvKeepsIt) {
  EXPECT_EQ(FactorTableClipboardText(kGrid, true),
            CP932("年") + "," + CP932("月") + ",\"a,b\"\n2013,3,\"1,5\"\n2014,,x\n");
  EXPECT_EQ(FactorTableClipboardText(kGrid, false),
            CP932("年") + "\t" + CP932("月") + "\ta,b\n2013\t3\t1,5\n2014\t\tx\n");
  EXPECT_EQ(FactorTableClipboardText({}, true), "");
  EXPECT_EQ(cp932::ToUtf8(ClipboardCopiedMessage(false)),
            "TSV形式(TAB区切り)で、クリップボードにコピーしました。\n\n「貼り付け」機能を持つ他のアプリケーション（Excel等）に\n"
            "この表データを直接貼り付けることが出来ます。");
}

TEST(FactorExport, CsvFileLandsInTextAndSaysSoOnlyWhenWritten) {
  testing::TempDir dir;
  testing::RecordingMessageSink sink;
  const std::string folder = dir.path().string();
  // The path is only composed here: game 0 gives L3 and game 1 gives L4. MakeFactorCsvPath must
  // also leave the Text folder in place.
  EXPECT_EQ(FactorCsvPath(folder, 0), folder + "/Text/L3Orv.csv");
  const std::string path = MakeFactorCsvPath(folder, 1);
  EXPECT_EQ(path, folder + "/Text/L4Orv.csv");
  EXPECT_TRUE(fs::is_directory(folder + "/Text"));
  EXPECT_EQ(cp932::ToUtf8(FactorCsvHint(path)),
            "CSVファイルに保存|現在表示中の表データを'" + path + "'にCSV形式(カンマ区切り)で保存する。");

  ASSERT_TRUE(SaveFactorCsv(kGrid, path));
  // Unlike the clipboard CSV, the file keeps comma cells unquoted and ends its rows with CR LF.
  EXPECT_EQ(testing::ReadFileBytes(path),
            CP932("年") + "," + CP932("月") + ",a,b\r\n2013,3,1,5\r\n2014,,x\r\n");
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(cp932::ToUtf8(sink.shown[0]),
            "CSV形式(カンマ区切り)で、次のファイルへ保存しました。\n\n' " + path + " '");

  // A folder in the way: not written, and the message says so.
  fs::create_directories(folder + "/Text/L3Orv.csv/x");
  EXPECT_FALSE(SaveFactorCsv(kGrid, FactorCsvPath(folder, 0)));
  ASSERT_EQ(sink.shown.size(), 2u);
  EXPECT_EQ(cp932::ToUtf8(sink.shown[1]).rfind("次のファイルへ保存できませんでした。", 0), 0u);
}

}  // namespace
}  // namespace orvex
