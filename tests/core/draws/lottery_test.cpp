/*
 * Checks how a draw record becomes a row of texts and comes back, and how the record of the next
 * draw is worked out from the last one. Two sample draws, one for each game, feed the tests, which
 * alter single fields of a copy to reach an edge case. A row has 20 fields for MiniLoto and 24 for
 * Loto6, so one index can mean different things in the two games. A record holds its date twice,
 * as one integer and as separate parts, and some tests change the parts alone to show which of the
 * two is used.
 */
#include "core/draws/lottery.h"

#include <gtest/gtest.h>

#include "core/text/cp932.h"
#include "recording_message_sink.h"

namespace orvex {
namespace {

using cp932::FromUtf8;

// Fields in declaration order: game, draw, ymd, year, month, day, weekday,
// numbers, bonus, winners, prizes, carry-over.
lottbl MiniDraw() {
  // The array elements not listed start at 0, so numbers[5], winners[4] and prizes[4] are 0 in
  // this game.
  return {kMiniLoto, 123, 20130305, 2013, 3, 5, 3, {3, 8, 15, 22, 30}, 11,
          {7, 41, 2331, 59593}, {10300000, 275800, 9400, 900}};
}

lottbl Loto6Draw() {
  return {kLoto6, 7, 20001116, 2000, 11, 16, 5, {5, 9, 12, 20, 33, 43}, 1,
          {1, 12, 345, 14567, 234567}, {123456789, 9876543, 432100, 9800, 1000}, 1884619690};
}

TEST(DrawFields, TextFormsOfBothGames) {
  const DrawFields mini = DrawToFields(MiniDraw());
  // The date integer gets no field of its own. Winner counts are padded to 4, 5, 6 and 8 places
  // and prizes to 9, 7, 6 and 5, so 7 winners become three blanks and a 7.
  const DrawFields expectMini = {"5", "00123", "2013", "03", "05", "3", " 3", " 8", "15", "22",
                                 "30", "11", "   7", "   41", "  2331", "   59593",
                                 " 10300000", " 275800", "  9400", "  900"};
  EXPECT_EQ(mini, expectMini);

  const DrawFields l6 = DrawToFields(Loto6Draw());
  const DrawFields expectL6 = {"6", "00007", "2000", "11", "16", "5", " 5", " 9", "12", "20",
                               "33", "43", " 1", "  1", "  12", "   345", "  14567",
                               "  234567", " 123456789", "  9876543", " 432100", " 9800",
                               " 1000", "1884619690"};
  EXPECT_EQ(l6, expectL6);

  // A value wider than its format is written whole; the output is cleared first.
  lottbl wide = MiniDraw();
  wide.drawNo = 1234567;
  wide.numbers[0] = -5;
  DrawFields f = {"left", "over"};
  DrawToFields(wide, f);
  ASSERT_EQ(f.size(), 20u);
  EXPECT_EQ(f[1], "1234567");
  EXPECT_EQ(f[6], "-5");
}

TEST(DrawFields, RoundTripOfBothGames) {
  for (const lottbl& d : {MiniDraw(), Loto6Draw()}) {
    lottbl back;
    FieldsToDraw(DrawToFields(d), back);
    EXPECT_EQ(back, d) << "game " << d.game;
  }
  // Through the row routines as the grid uses them.
  const DrawTable table = {Loto6Draw(), Loto6Draw()};
  // Both outputs start longer than the input, five rows here and four records below, so the
  // routines must shrink them to two.
  std::vector<DrawFields> rows(5);
  TableToStringRows(table, rows);
  ASSERT_EQ(rows.size(), 2u);
  DrawTable back(4, MiniDraw());
  StringRowsToTable(rows, back);
  EXPECT_EQ(back, table);
}

TEST(DrawFields, FieldsToDrawEdges) {
  // Only exactly "5" makes a MiniLoto record.
  struct {
    const char* field0;
    int game;
  } games[] = {{"5", kMiniLoto}, {"6", kLoto6}, {"", kLoto6}, {"5 ", kLoto6}, {" 5", kLoto6}};
  for (const auto& c : games) {
    DrawFields f = DrawToFields(MiniDraw());
    f[0] = c.field0;
    lottbl d;
    FieldsToDraw(f, d);
    EXPECT_EQ(d.game, c.game) << '"' << c.field0 << '"';
  }

  // A short row is padded; the missing values become 0.
  DrawFields row = DrawToFields(Loto6Draw());
  // Fields 0 to 5 are game, draw and date, 6 to 11 the numbers and 12 the bonus. Fourteen fields
  // therefore end just after winners[0].
  row.resize(14);
  lottbl d;
  FieldsToDraw(row, d);
  EXPECT_EQ(d.winners[0], 1);
  EXPECT_EQ(d.winners[1], 0);
  EXPECT_EQ(d.prizes[0], 0);
  EXPECT_EQ(d.carryOver, 0);

  // The date integer joins the texts as they stand.
  row = DrawToFields(MiniDraw());
  row[3] = "3";
  FieldsToDraw(row, d);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.ymd, 2013305);  // "2013" "3" "05"

  // MiniLoto leaves the fields it does not use as the record had them.
  lottbl keep;
  // These members belong to Loto6 only. Nonzero values show whether a MiniLoto row touches them.
  keep.numbers[5] = 9;
  keep.winners[4] = 8;
  keep.prizes[4] = 7;
  keep.carryOver = 6;
  FieldsToDraw(DrawToFields(MiniDraw()), keep);
  EXPECT_EQ(keep.numbers[5], 9);
  EXPECT_EQ(keep.winners[4], 8);
  EXPECT_EQ(keep.prizes[4], 7);
  EXPECT_EQ(keep.carryOver, 0);  // field 20, an appended empty text
}

TEST(DrawFields, CaptionTables) {
  for (int g : {kMiniLoto, kLoto6}) {
    EXPECT_EQ(DrawColumnHeads(g).size(), static_cast<size_t>(DrawFieldCount(g)));
    EXPECT_EQ(DrawColumnTitles(g).size(), static_cast<size_t>(DrawFieldCount(g)));
  }
  // The winner counts start at field 12 in MiniLoto and at 13 in Loto6, which has a sixth number,
  // so the second prize is at 13 and 14.
  EXPECT_EQ(DrawColumnTitles(kMiniLoto)[13], FromUtf8("2当せん口数"));
  EXPECT_EQ(DrawColumnTitles(kLoto6)[14], FromUtf8("2等当せん口数"));
  EXPECT_EQ(DrawColumnTitles(kLoto6)[23], FromUtf8("キャリーオーバー"));
  EXPECT_EQ(DrawColumnHeads(kLoto6)[11], "\x87\x59");  // Ⅵ, an NEC code
  EXPECT_EQ(DrawColumnHeads(kMiniLoto)[11], FromUtf8("ボ"));
  EXPECT_EQ(DrawColumnHeads(kMiniLoto)[19], FromUtf8("金4"));
}

TEST(DrawTexts, HintText) {
  lottbl d = MiniDraw();
  // Each value keeps its padding from the row, and weekday 3 is shown as 火. Weekdays count from 1
  // for Sunday.
  const std::string hint = DrawHintText(d);
  EXPECT_EQ(hint, FromUtf8("＃=5/00123回/2013/03/05/火/Ⅰ= 3/Ⅱ= 8/Ⅲ=15/Ⅳ=22/Ⅴ=30/ボ=11/"
                           "口1=   7/口2=   41/口3=  2331/口4=   59593/"
                           "金1= 10300000/金2= 275800/金3=  9400/金4=  900/"));
  const std::string l6 = DrawHintText(Loto6Draw());
  EXPECT_TRUE(l6.starts_with(FromUtf8("＃=6/00007回/2000/11/16/木/Ⅰ= 5/"))) << l6;
  EXPECT_TRUE(l6.ends_with(FromUtf8("/金5= 1000/繰越=1884619690/"))) << l6;
}

TEST(DrawTexts, DateTextAndUniqueDraws) {
  lottbl a = MiniDraw(), b = MiniDraw(), c = MiniDraw();
  a.drawNo = 5;
  b.drawNo = 5;
  // Only the day changes and ymd stays 20130305, so the text for draw 5 must come from the
  // separate parts.
  b.day = 12;
  c.drawNo = 6;
  const DrawTable table = {a, b, c};
  EXPECT_EQ(DrawDateText(table, 5), FromUtf8("2013年03月12日"));  // the last one found
  EXPECT_EQ(DrawDateText(table, 7), FromUtf8("9999年99月99日"));

  DrawTable first, last;
  // The flag picks which of two records with the same draw number survives: true keeps a, false
  // keeps b. The order of draw numbers stays as in the table.
  UniqueDraws(table, first, true);
  UniqueDraws(table, last, false);
  EXPECT_EQ(first, (DrawTable{a, c}));
  EXPECT_EQ(last, (DrawTable{b, c}));
}

TEST(NextDraw, DrawWeekdaysAndNextRecord) {
  EXPECT_EQ(DrawWeekdays(kMiniLoto, 2000), std::vector<int>{3});
  EXPECT_EQ(DrawWeekdays(kLoto6, 541), std::vector<int>{5});
  // Loto6 goes from one weekday to two between 541 and 542, so both sides of the change are
  // checked.
  EXPECT_EQ(DrawWeekdays(kLoto6, 542), (std::vector<int>{2, 5}));

  // Dates and weekdays of the real draws 541 to 544 of Loto6 where they apply.
  struct Case {
    int game, drawNo, y, m, d, wd;
    std::vector<int> days;
    int ymd, weekday;
  } cases[] = {
      {kMiniLoto, 123, 2013, 3, 5, 3, {3}, 20130312, 3},
      {kLoto6, 541, 2011, 3, 24, 5, {5}, 20110331, 5},
      {kLoto6, 542, 2011, 3, 31, 5, {5, 2}, 20110404, 2},
      {kLoto6, 543, 2011, 4, 4, 2, {2, 5}, 20110407, 5},
      {kLoto6, 600, 2011, 4, 5, 3, {2, 5}, 20110406, 4},    // a Tuesday: the next day
      {kMiniLoto, 697, 2012, 12, 25, 3, {3}, 20130101, 3},  // month and year roll over
      {kMiniLoto, 9, 2013, 3, 7, 5, {3}, 20130314, 5},      // one weekday: always 7 days
  };
  for (const Case& c : cases) {
    // The sample's own ymd is left as it was. A result built from that integer instead of year,
    // month and day would miss the expected date.
    lottbl last = c.game == kMiniLoto ? MiniDraw() : Loto6Draw();
    last.drawNo = c.drawNo;
    last.year = c.y;
    last.month = c.m;
    last.day = c.d;
    last.weekday = c.wd;
    const lottbl next = MakeNextDrawRecord(last, c.days);
    // Starting from an empty record demands that numbers, bonus, winners, prizes and carry-over
    // are not copied from the last draw.
    lottbl expect;
    expect.game = c.game;
    expect.drawNo = c.drawNo + 1;
    expect.ymd = c.ymd;
    // For 20110404 this gives 2011, then 201104 % 100 = 4, then 4.
    expect.year = c.ymd / 10000;
    expect.month = c.ymd / 100 % 100;
    expect.day = c.ymd % 100;
    expect.weekday = c.weekday;
    EXPECT_EQ(next, expect) << "draw " << c.drawNo << " got " << next.ymd;
  }

  // With no weekdays to choose from, the last record comes back unchanged, draw number included.
  EXPECT_EQ(MakeNextDrawRecord(Loto6Draw(), {}), Loto6Draw());
}

TEST(NextDraw, InvalidLastDateShowsBothMessages) {
  testing::RecordingMessageSink sink;
  lottbl last = MiniDraw();
  last.month = 2;
  last.day = 30;
  const lottbl next = MakeNextDrawRecord(last, {3});
  // The order of the messages counts too. The draw number still moves on and the invalid date
  // parts are copied, but ymd and weekday are 0.
  EXPECT_EQ(sink.shown, (std::vector<std::string>{"YmdDifDay Error", "yyyymmdd Error"}));
  EXPECT_EQ(next.drawNo, 124);
  EXPECT_EQ(next.year, 2013);
  EXPECT_EQ(next.month, 2);
  EXPECT_EQ(next.day, 30);
  EXPECT_EQ(next.ymd, 0);
  EXPECT_EQ(next.weekday, 0);
  EXPECT_EQ(next.bonus, 0);
}

}  // namespace
}  // namespace orvex
