/*
 * Checks the conversion between CSV text and draw tables in both directions, with the packed draw
 * file as a stage in between. The full histories come from a shared data folder that may be
 * absent, and the tests that need them then skip, wholly or in part. The weekday and error tests
 * carry their own short texts and run anywhere. kHistories ties a game to its CSV, its shipped
 * draw file and the draw count that both must show.
 */
#include "core/draws/draw_csv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/draws/draw_file.h"
#include "core/files/atomic_file.h"
#include "test_support.h"

namespace orvex {
namespace {

// The real draw history (read-only, beside the repository). ORVEX_SHARED_DIR
// in the environment overrides the built-in place.
std::string SharedData(const std::string& name) {
  // A variable set to an empty string counts as unset, so the compiled-in folder is used then too.
  const char* env = std::getenv("ORVEX_SHARED_DIR");
  return std::string(env && *env ? env : ORVEX_SHARED_DIR) + "/data/" + name;
}

struct History {
  int game;
  const char* csv;
  const char* shipped;
  size_t draws;
};
const History kHistories[] = {
    {kMiniLoto, "miniloto-history.csv", "OL5.dat", 1331},
    {kLoto6, "loto6-history.csv", "OL6.dat", 2037},
};

// False means the CSV could not be read. A text that fails to parse is recorded as a test failure
// but still returns true, so the caller's assertion on the result does not stop for it.
bool LoadHistory(const History& h, DrawTable& table) {
  std::string text, error;
  if (!ReadWholeFile(SharedData(h.csv), text)) return false;
  EXPECT_TRUE(DrawTableFromCsv(text, h.game, table, error)) << error;
  return true;
}

TEST(DrawHistory, CsvToDrawFileAndBackChangesNoField) {
  if (!std::filesystem::is_directory(SharedData(""))) GTEST_SKIP() << "no shared draw history";
  for (const History& h : kHistories) {
    DrawTable csv;
    ASSERT_TRUE(LoadHistory(h, csv)) << h.csv;
    ASSERT_EQ(csv.size(), h.draws);
    for (const lottbl& d : csv) {
      ASSERT_EQ(d.game, h.game);
      ASSERT_EQ(d.ymd, d.year * 10000 + d.month * 100 + d.day);
      if (h.game == kMiniLoto) {
        // The OR is zero when all four fields are zero. MiniLoto has five numbers, four prize
        // classes and no carry-over, so the slots that Loto6 uses beyond these must stay empty.
        ASSERT_EQ(d.numbers[5] | d.winners[4] | d.prizes[4] | d.carryOver, 0) << d.drawNo;
      }
    }

    // The temporary folder becomes the current one, which matters because the draw file is written
    // and read by a bare base name.
    testing::TempDir dir(true);
    const std::string base = DrawFileBaseName(h.game);
    ASSERT_TRUE(WriteDrawTable(csv, kDrawFilePositionOffset, base));
    DrawTable read;
    ASSERT_EQ(ReadDrawTable(read, h.game, kDrawFilePositionOffset, base), DrawFileState::Whole);
    EXPECT_EQ(read, csv) << h.csv;

    DrawTable again;
    std::string error;
    // The CSV is made from the table read back, so one comparison covers both conversions and the
    // packing.
    ASSERT_TRUE(DrawTableFromCsv(DrawTableToCsv(read, h.game), h.game, again, error)) << error;
    EXPECT_EQ(again, csv) << h.csv;
  }
}

TEST(DrawHistory, ShippedDrawFilesHoldTheHistory) {
  const bool haveHistory = std::filesystem::is_directory(SharedData(""));
  for (const History& h : kHistories) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(std::string(ORVEX_SOURCE_DIR) + "/data/" + h.shipped, bytes));
    // A four-byte count and 64 bytes a draw: 1331 draws make 85188 bytes.
    EXPECT_EQ(bytes.size(), 4 + 64 * h.draws) << h.shipped;
    DrawTable shipped;
    ASSERT_EQ(DecodeDrawFile(bytes, h.game, kDrawFilePositionOffset, shipped),
              DrawFileState::Whole);
    if (!haveHistory) continue;
    DrawTable csv;
    ASSERT_TRUE(LoadHistory(h, csv));
    EXPECT_EQ(shipped, csv) << h.shipped;
  }
  // The skip comes after the loop, so both shipped files have been measured and decoded before it
  // ends the test.
  if (!haveHistory) GTEST_SKIP() << "sizes checked; no shared draw history to compare with";
}

TEST(DrawHistory, WeekdaysComeFromTheDates) {
  const std::string csv =
      "draw,date,n1,n2,n3,n4,n5,n6,bonus,win1,win2,win3,win4,win5,prize1,prize2,prize3,prize4,"
      "prize5,carryover\r\n"
      "1,2000-10-05,2,8,10,13,27,30,39,2,2,262,12413,174452,45513600,40961900,375200,6900,1000,0"
      "\r\n"
      "543,2011-04-04,01,2,3,4,5,6,7,0,0,0,0,0,0,0,0,0,0,5\r\n";
  // The text has no weekday column, and the jump from draw 1 to draw 543 is accepted.
  DrawTable t;
  std::string error;
  ASSERT_TRUE(DrawTableFromCsv(csv, kLoto6, t, error)) << error;
  ASSERT_EQ(t.size(), 2u);
  // Weekdays count from Sunday as 1, so Thursday is 5 and Monday is 2.
  EXPECT_EQ(t[0].weekday, 5);  // Thursday 5 October 2000
  EXPECT_EQ(t[0].prizes[1], 40961900);
  EXPECT_EQ(t[1].weekday, 2);  // Monday 4 April 2011
  EXPECT_EQ(t[1].ymd, 20110404);
  EXPECT_EQ(t[1].numbers[0], 1);
  EXPECT_EQ(t[1].carryOver, 5);
}

TEST(DrawHistory, BadTextIsRefusedWithItsLine) {
  const std::string head = "draw,date,n1,n2,n3,n4,n5,bonus,win1,win2,win3,win4,prize1,prize2,prize3,prize4\n";
  const std::string row = "1,1999-04-13,1,3,17,20,25,26,29,46,2331,59593,6090500,275800,9400,900\n";
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {"", "no header"},
      {"draw,date,n1\n", "\"n2\" is missing"},
      {"draw,date,n1,n2,n3,n4,n5,n6,bonus,win1,win2,win3,win4,prize1,prize2,prize3,prize4\n",
       "\"n6\" is not one of game 5"},
      {head + row + "2,1999-04-20,1,2\n", "line 3: 4 cells"},
      {head + "1,1999-02-29,1,3,17,20,25,26,29,46,2331,59593,6090500,275800,9400,900\n",
       "line 2: \"1999-02-29\" is no date"},
      {head + "1,1999-04-13,1,x,17,20,25,26,29,46,2331,59593,6090500,275800,9400,900\n",
       "line 2: n2 \"x\" is no 32-bit integer"},
      {head + row + row, "line 3: draw 1 does not follow draw 1"},
  };
  for (const Case& c : cases) {
    // One draw is put in beforehand to show that a refused text neither empties the table nor adds
    // to it.
    DrawTable t(1);
    std::string error;
    EXPECT_FALSE(DrawTableFromCsv(c.text, kMiniLoto, t, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(t.size(), 1u);
  }
}

}  // namespace
}  // namespace orvex
