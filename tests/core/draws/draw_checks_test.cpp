/*
 * Exercises the rules that tell usable lottery draws from faulty ones at three levels: one draw
 * against the draw before it, a whole table, and damaged records from which a repair keeps what it
 * can. Most cases start from generated draws that pass, change one thing and expect the matching
 * fault, grid column or record to be named. Game 0 is MiniLoto, where 32 is too high a number; in
 * game 1 the limit is 43. Whether a draw lies in the future depends on the clock, so tests that
 * rely on it install a fixed one.
 */
#include "core/draws/draw_checks.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/draws/draw_file.h"
#include "core/files/atomic_file.h"
#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "core/time/dates.h"
#include "draw_samples.h"

namespace orvex {
namespace {

// The shipped history must pass the checks that downloads have to pass.
TEST(DrawChecks, ShippedDrawFilesPass) {
  for (int g = 0; g < 2; ++g) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(std::string(ORVEX_SOURCE_DIR) + "/data/OL" + GameText(g) + ".dat", bytes));
    std::string reason;
    EXPECT_TRUE(CheckDrawFileBytes(bytes, g, kDrawFilePositionOffset, 0, reason)) << g << " " << reason;
    // The same bytes fail once the fourth argument rises from 0 to 1000000, so that bound is
    // really applied.
    EXPECT_FALSE(CheckDrawFileBytes(bytes, g, kDrawFilePositionOffset, 1000000, reason));
  }
}

TEST(DrawChecks, InvalidDraws) {
  const lottbl prev = testing::MakeDraw(1, 600, 2024, 1, 4);
  const lottbl good = testing::MakeDraw(1, 601, 2024, 1, 8);
  // Both unspoiled draws must pass first; only then does a failure below point to the one change
  // made. With nullptr there is no earlier draw to compare with.
  ASSERT_TRUE(IsValidDraw(good, 1, &prev));
  ASSERT_TRUE(IsValidDraw(testing::MakeDraw(0, 5, 2024, 1, 9), 0, nullptr));
  struct Case {
    const char* name;
    std::function<void(lottbl&)> spoil;
  };
  // Dates are changed consistently where the date itself is the fault: 31 February is set in day,
  // month and ymd alike. "ymd disagrees" moves ymd to 20240109 while the day stays 8. An equal
  // date or draw number counts as not after the previous one.
  for (const Case& c : std::vector<Case>{
           {"number 0", [](lottbl& d) { d.numbers[5] = 0; }},
           {"number above 43", [](lottbl& d) { d.numbers[0] = 44; }},
           {"repeated number", [](lottbl& d) { d.numbers[2] = d.numbers[1]; }},
           {"bonus among numbers", [](lottbl& d) { d.bonus = d.numbers[3]; }},
           {"bonus 0", [](lottbl& d) { d.bonus = 0; }},
           {"no such date", [](lottbl& d) { d.day = 31; d.month = 2; d.ymd = 20240231; }},
           {"ymd disagrees", [](lottbl& d) { d.ymd += 1; }},
           {"not after the previous date", [&](lottbl& d) { d.ymd = prev.ymd; d.year = 2024; d.month = 1; d.day = 4; }},
           {"draw number not above", [](lottbl& d) { d.drawNo = 600; }},
           {"negative winners", [](lottbl& d) { d.winners[4] = -1; }},
           {"negative carry-over", [](lottbl& d) { d.carryOver = -5; }},
           {"winners without a prize", [](lottbl& d) { d.prizes[2] = 0; }},
           {"a prize without winners", [](lottbl& d) { d.winners[4] = 0; }}}) {
    lottbl d = good;
    c.spoil(d);
    EXPECT_FALSE(IsValidDraw(d, 1, &prev)) << c.name;
  }
  // 32 is within game 1's limit of 43, so this shows that the limit depends on the game.
  lottbl mini = testing::MakeDraw(0, 5, 2024, 1, 9);
  mini.numbers[0] = 32;
  EXPECT_FALSE(IsValidDraw(mini, 0, nullptr));
}

TEST(DrawChecks, ClassWithoutWinnersPaysNothing) {
  lottbl d = testing::MakeDraw(1, 601, 2024, 1, 8);
  d.winners[0] = 0;
  d.prizes[0] = 0;
  EXPECT_TRUE(IsValidDraw(d, 1, nullptr));
  // Winners without a prize: the reason is a text of the program's code page,
  // as every message it may end up in.
  d.prizes[2] = 0;
  int field = 0;
  std::string reason;
  EXPECT_FALSE(IsValidDraw(d, 1, nullptr, field, reason));
  // The reason is in code page 932 and is converted to UTF-8 to match the literal.
  EXPECT_EQ(cp932::ToUtf8(reason), "当せん口数と当せん金が合いません");
}

TEST(DrawChecks, ShippedTablesPass) {
  // A fixed date keeps the result the same on whatever day the test runs. The clock is declared
  // before ScopedClock, so it is destroyed after it.
  FixedClock clock({2026, 12, 17, 12, 0, 0, 0});
  ScopedClock scoped(clock);
  for (int g = 0; g < 2; ++g) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(std::string(ORVEX_SOURCE_DIR) + "/data/OL" + GameText(g) + ".dat", bytes));
    DrawTable table;
    ASSERT_EQ(DecodeDrawFile(bytes, g, kDrawFilePositionOffset, table), DrawFileState::Whole);
    // An empty or short table could pass the check without proving much.
    ASSERT_GT(table.size(), 1000u);
    DrawTableFault fault;
    EXPECT_TRUE(CheckDrawTable(table, g, &fault)) << g << " " << fault.index;
  }
}

TEST(DrawChecks, FutureDraws) {
  // One minute before midnight: a draw dated today is not in the future, one dated tomorrow is.
  // The time of day does not count.
  FixedClock clock({2024, 1, 8, 23, 59, 0, 0});
  ScopedClock scoped(clock);
  EXPECT_FALSE(IsFutureDraw(testing::MakeDraw(1, 601, 2024, 1, 8)));
  EXPECT_TRUE(IsFutureDraw(testing::MakeDraw(1, 602, 2024, 1, 9)));
  EXPECT_TRUE(IsFutureDraw(testing::MakeDraw(1, 602, 2052, 4, 21)));
  lottbl empty{};
  EXPECT_FALSE(IsFutureDraw(empty));
}

// The first faulty draw of a table is found and named, with the grid column
// (DrawFields position) that shows the value at fault.
TEST(DrawChecks, TableFaults) {
  // The generated tables start on 4 January 2024 and lie before this date; the "future" case adds
  // a draw on 4 March, three days after it.
  FixedClock clock({2024, 3, 1, 12, 0, 0, 0});
  ScopedClock scoped(clock);
  struct Case {
    const char* name;
    int game;
    std::function<void(DrawTable&)> spoil;
    DrawFault fault;
    std::size_t index;
    int field;
  };
  // Columns 13 to 17 hold the winners of classes 1 to 5 and 18 to 22 their prizes. The side that
  // is missing gets the blame: a class 2 prize without winners points to 14, class 3 winners
  // without a prize to 20. Field -1 means that no single column is named. A ymd of 2024111 lacks a
  // month digit (column 3), 2024014 a day digit (column 4).
  for (const Case& c : std::vector<Case>{
           {"sound", 0, [](DrawTable&) {}, DrawFault::None, 0, -1},
           {"other game", 0, [](DrawTable& t) { t[3].game = 1; }, DrawFault::WrongGame, 3, 0},
           {"sixth number in MiniLoto", 0, [](DrawTable& t) { t[2].numbers[5] = 9; }, DrawFault::NotOfGame, 2, -1},
           {"class 5 in MiniLoto", 0, [](DrawTable& t) { t[1].winners[4] = 3; }, DrawFault::NotOfGame, 1, -1},
           {"MiniLoto 32", 0, [](DrawTable& t) { t[4].numbers[0] = 32; }, DrawFault::Invalid, 4, 6},
           {"empty added draw", 0, [](DrawTable& t) { t.push_back(lottbl{}); }, DrawFault::Invalid, 5, 6},
           {"repeated draw number", 1, [](DrawTable& t) { t[3].drawNo = t[2].drawNo; }, DrawFault::Invalid, 3, 1},
           {"bonus among numbers", 1, [](DrawTable& t) { t[1].bonus = t[1].numbers[2]; }, DrawFault::Invalid, 1, 12},
           {"a class 2 prize without winners", 1, [](DrawTable& t) { t[1].winners[1] = 0; }, DrawFault::Invalid, 1, 14},
           {"winners of class 3 without a prize", 1, [](DrawTable& t) { t[1].prizes[2] = 0; }, DrawFault::Invalid, 1, 20},
           {"negative carry-over", 1, [](DrawTable& t) { t[4].carryOver = -1; }, DrawFault::Invalid, 4, 23},
           {"month typed with one digit", 1, [](DrawTable& t) { t[2].ymd = 2024111; }, DrawFault::Invalid, 2, 3},
           {"day typed with one digit", 0, [](DrawTable& t) { t[0].ymd = 2024014; }, DrawFault::Invalid, 0, 4},
           {"no such day", 0, [](DrawTable& t) { t[1].day = 32; }, DrawFault::Invalid, 1, 4},
           {"weekday", 1, [](DrawTable& t) { t[2].weekday = t[2].weekday % 7 + 1; }, DrawFault::Weekday, 2, 5},
           {"future", 1, [](DrawTable& t) {
              t.push_back(testing::MakeDraw(1, 606, 2024, 3, 4)); }, DrawFault::Future, 5, 2},
           {"too wide", 1, [](DrawTable& t) {
              // Dated before the clock and numbered above 605, so neither date nor order is at
              // fault, just the size of the number.
              lottbl d = testing::MakeDraw(1, 70000, 2024, 2, 1); t.push_back(d); }, DrawFault::NotPacked, 5, 1}}) {
    // Five draws, 601 to 605, made afresh for each case; an appended draw therefore has index 5.
    DrawTable table = testing::MakeDraws(c.game, 601, 2024, 1, 4, 5);
    c.spoil(table);
    DrawTableFault fault;
    EXPECT_EQ(CheckDrawTable(table, c.game, &fault), c.fault == DrawFault::None) << c.name;
    EXPECT_EQ(fault.fault, c.fault) << c.name;
    EXPECT_EQ(fault.field, c.field) << c.name;
    if (c.fault != DrawFault::None) {
      EXPECT_EQ(fault.index, c.index) << c.name;
      // The reason has to name the draw by the number in the table after spoiling: the repeated
      // number case expects 603, although that draw was made as 604.
      EXPECT_NE(fault.reason.find(cp932::Format(CP932("第%d回").c_str(), table[c.index].drawNo)),
                std::string::npos) << c.name;
    }
  }
  // The last argument, false, turns off the comparison with the clock; these draws start on 4
  // March, after the fixed date.
  DrawTable future = testing::MakeDraws(1, 601, 2024, 3, 4, 2);
  EXPECT_TRUE(CheckDrawTable(future, 1, nullptr, false));
}

// What a repair keeps of a damaged file's records: one letter per record
// (K kept, W kept with the weekday of its date, F faulty, O out of order,
// C conflict, D duplicate). Records of the same draw number and date that
// differ elsewhere cannot both be kept, and the file does not say which is
// right; a record the same as one kept is a duplicate wherever it stands.
TEST(DrawChecks, IntactDrawsOfDamagedRecords) {
  FixedClock clock({2024, 1, 10, 12, 0, 0, 0});  // before most of the draws
  ScopedClock scoped(clock);
  const DrawTable d = testing::MakeDraws(0, 1, 2024, 1, 4, 7);
  // The changed prize is still valid, so the copy clashes with its original without being faulty.
  // Applied twice it gives a third version.
  const auto other = [](lottbl r) {  // the same draw with another class 4 prize
    r.prizes[3] += 10;
    return r;
  };
  lottbl weekday = d[1], faulty = d[1], tie = d[3];
  // The draw number of d[2] with the later date of d[3]: nothing shows which of the two is wrong,
  // so both are expected to be conflicts.
  tie.drawNo = d[2].drawNo;
  weekday.weekday = weekday.weekday % 7 + 1;
  faulty.bonus = faulty.numbers[0];
  // "Out of place" shows the choice: keeping d[5] would cost d[3] and d[4], so the single record
  // goes. In "shut out by a conflict", record 5 could join a run of just three, d[0], itself and
  // d[5], while either disputed pair makes a run of four; it is out of order, not a conflict.
  const struct {
    const char* what;
    DrawTable records;
    std::string fates;
    std::size_t record;               // one record's
    std::vector<std::size_t> with;    // records named with it
  } cases[] = {
      {"sound", {d[0], d[1], d[2]}, "KKK", 0, {}},
      {"a wrong weekday, a date after today", {d[0], weekday, d[2], d[6]}, "KWKK", 0, {}},
      {"a faulty record", {d[0], faulty, d[2]}, "KFK", 0, {}},
      {"a record out of place", {d[0], d[1], d[5], d[3], d[4]}, "KKOKK", 0, {}},
      {"the last draw numbered as the one before", {d[0], d[1], d[2], tie}, "KKCC", 3, {2}},
      {"two runs disagree over two places", {d[0], d[1], d[2], other(d[1]), other(d[2]), d[3]}, "KCCCCK", 1, {3}},
      {"a record shut out by a conflict", {d[0], d[1], d[2], other(d[1]), other(d[2]), other(other(d[1])), d[5]},
       "KCCCCOK", 5, {}},
      {"a record twice, next to itself", {d[0], d[1], d[1], d[2]}, "KKDK", 2, {1}},
      {"a record twice, far from itself", {d[0], d[1], d[2], d[1], d[3]}, "KKKDK", 3, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RecordVerdict> verdicts;
    const DrawTable kept = IntactDraws(c.records, 0, &verdicts);
    ASSERT_EQ(verdicts.size(), c.records.size());
    std::string fates;
    DrawTable written;
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
      // The letters follow the numeric order of RecordFate, so a change to that enum's order must
      // be made here too.
      fates += "KWFOCD"[static_cast<int>(verdicts[i].fate)];
      // Rebuilds the expected table from the verdicts, with the weekday worked out from the date.
      // For K records this changes nothing; for W it is the repair. Comparing it with kept shows
      // that verdicts and result agree.
      if (verdicts[i].fate == RecordFate::Kept || verdicts[i].fate == RecordFate::Weekday) {
        written.push_back(c.records[i]);
        written.back().weekday = WeekdayOf(written.back().year, written.back().month, written.back().day);
      }
    }
    EXPECT_EQ(fates, c.fates);
    EXPECT_EQ(kept, written);
    // The clock check is off because a repair keeps draws dated after today.
    EXPECT_TRUE(CheckDrawTable(kept, 0, nullptr, false));
    EXPECT_EQ(verdicts[c.record].with, c.with);
  }
}

}  // namespace
}  // namespace orvex
