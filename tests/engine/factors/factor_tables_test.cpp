/*
 * Checks the tables computed from a draw history: a factor row and a hit row per past draw, and a
 * factor row with its text for the upcoming one. Fixture sets up the context, ComputeFactorTables
 * fills the tables, and DropIncompleteRows then removes the draws that lack a value. Expected
 * values are worked out by hand on twenty synthetic draws, recounted on the shipped histories, or
 * pinned by digest. Failures are injected through a probe that throws for a chosen row and tag.
 */
#include "engine/factors/factor_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <stdexcept>

#include "core/text/cp932.h"
#include "core/text/float_text.h"
#include "engine/almanac/astro.h"
#include "engine/almanac/qreki.h"
#include "engine/draw_fixture.h"
#include "engine/factors/draw_stats.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/recording_host.h"
#include "sha256.h"

namespace orvex {
namespace {

using testing::MakeDraw;
using testing::RecordingHost;

// Marks a cell without a value. It equals itself, unlike a NaN, so plain comparisons find it.
constexpr double M = MissingFactorValue;

// Twenty Loto6 draws, one week apart from Thursday 2013-01-03: draws 10..19
// repeat the numbers of draws 0..9, except that draw 18's bonus equals one of
// its main numbers. Carry-overs at draws 1, 5, 9 and 12.
DrawTable Loto6Twenty() {
  const std::vector<std::vector<int>> numbers = {
      {1, 2, 3, 4, 5, 6, 7},        {8, 9, 10, 11, 12, 13, 14},  {15, 16, 17, 18, 19, 20, 21},
      {22, 23, 24, 25, 26, 27, 28}, {29, 30, 31, 32, 33, 34, 35}, {36, 37, 38, 39, 40, 41, 42},
      {1, 3, 5, 7, 9, 11, 43},      {2, 4, 6, 8, 10, 12, 13},    {1, 10, 20, 30, 40, 41, 42},
      {11, 21, 31, 33, 43, 2, 3}};
  const int dates[20][2] = {{1, 3},  {1, 10}, {1, 17}, {1, 24}, {1, 31}, {2, 7},  {2, 14},
                            {2, 21}, {2, 28}, {3, 7},  {3, 14}, {3, 21}, {3, 28}, {4, 4},
                            {4, 11}, {4, 18}, {4, 25}, {5, 2},  {5, 9},  {5, 16}};
  DrawTable draws;
  for (int k = 0; k < 20; ++k) {
    const auto& n = numbers[k % 10];
    lottbl d = MakeDraw(1, 101 + k, {n[0], n[1], n[2], n[3], n[4], n[5]}, n[6],
                        (k == 1 || k == 5 || k == 9 || k == 12) ? 100000 : 0, 2013,
                        dates[k][0], dates[k][1], 5);
    // Draw 18 takes the numbers of entry 8, whose first main number is 1. The bonus then falls on
    // the same hit cell, which holds 2.0 while the row still sums to 7.
    if (k == 18) d.bonus = 1;
    draws.push_back(d);
  }
  return draws;
}

struct Fixture {
  RecordingHost host;
  AnalysisContext ctx;
  // Game, divination flag and windows are set before the catalogue is built, because the set of
  // columns depends on them: 216 for game 0, 223 for game 1, and three more with divination.
  Fixture(int game, DrawTable draws, bool divine = false) {
    ctx.host = &host;
    ctx.inputs.game = game;
    ctx.inputs.divine = divine;
    ctx.state.FactorWindows = FactorWindowsOfGame(game);
    ctx.state.DrawHistory[game] = std::move(draws);
    // The argument was moved from just above, so the code below reads the stored table instead.
    const DrawTable& h = ctx.state.DrawHistory[game];
    // An empty history has no last draw to continue from, so draw 1 on 2013-05-23 stands in as the
    // upcoming one.
    ctx.state.NextDraw[game] =
        h.empty() ? MakeDraw(game, 1, {0, 0, 0, 0, 0, 0}, 0, 0, 2013, 5, 23, 5)
                  : MakeNextDrawRecord(h.back(), DrawWeekdays(game, h.back().drawNo));
    BuildFactorCatalogue(ctx);
  }
  // Column of the factor with this heading (UTF-8).
  int Col(const std::string& heading) const {
    const auto& h = ctx.state.FactorHeadings[ctx.Game()];
    for (std::size_t j = 0; j < h.size(); ++j)
      if (cp932::ToUtf8(h[j]) == heading) return static_cast<int>(j);
    throw std::out_of_range(heading);
  }
  double At(int row, const std::string& heading) const {
    return ctx.state.FactorTable[ctx.Game()].at(row).at(Col(heading));
  }
};

TEST(FactorTables, HandComputedCellsOfEveryFamily) {
  Fixture f(1, Loto6Twenty());
  // Taken before the computation to prove that the history comes out unchanged.
  const DrawTable before = f.ctx.state.DrawHistory[1];
  ComputeFactorTables(f.ctx);
  const AnalysisState& s = f.ctx.state;
  EXPECT_EQ(s.DrawHistory[1], before);
  ASSERT_EQ(s.FactorTable[1].size(), 20u);
  ASSERT_EQ(s.HitTable[1].size(), 20u);
  // 9 date and sky columns, then 3 windows of 57 (repeats, neighbours, carry-overs, sum, 10
  // digits, 43 numbers), then 43 all-time counts: 9 + 171 + 43 = 223.
  for (const FactorRow& row : s.FactorTable[1]) ASSERT_EQ(row.size(), 223u);

  // Row 10; its windows: 2 -> draws 8, 9; 4 -> 6..9; 8 -> 2..9.
  struct Cell {
    const char* heading;
    double value;
  } cells[] = {
      {"   年   ", 2013}, {"   月   ", 3}, {"   日   ", 14},
      {"同/ 2", 1},        // 2 of draw 9 is in draw 7
      {"隣/ 2", 9},        // 11 three times, 3 twice, 21, 31, 43, 2 once
      {"CO/ 2", 1}, {"CO/ 4", 1}, {"CO/ 8", 2},
      {"合計/ 2", 164},    // (184 + 144) / 2
      {"[1]/全", 3}, {"[42]/全", 2}, {"[43]/全", 2},
      {"[10]/ 4", 2}, {"[2]/ 8", 2}, {"[14]/ 8", 0},
      {"'1'/ 2", 7}, {"'0'/ 2", 4}, {"'3'/ 2", 6},
  };
  // Repeats and neighbours set the latest draw, 9, against the two before it, 8 and 7. Digits are
  // counted as written, without leading zeros: '0' comes from 10, 20, 30 and 40 of draw 8, while
  // 1, 2 and 3 add nothing. The number 33 counts twice for '3'.
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(f.At(10, c.heading), c.value);
  }

  // Draw 0: no history at all; date and sky values present.
  const FactorRow& first = s.FactorTable[1][0];
  for (int j = 0; j < 9; ++j) EXPECT_NE(first[j], M);
  for (std::size_t j = 9; j < first.size(); ++j) EXPECT_EQ(first[j], M) << j;
  // Row i = N = 8: the plain windows of 8 are present, repeats and neighbours not.
  EXPECT_EQ(f.At(8, "同/ 8"), M);
  // Comparing the latest draw with the N before it takes N + 1 draws. Row 8 has only draws 0 to 7
  // behind it, so row 9 is the first with a value for a window of 8.
  EXPECT_EQ(f.At(8, "隣/ 8"), M);
  EXPECT_NE(f.At(8, "CO/ 8"), M);
  EXPECT_NE(f.At(8, "合計/ 8"), M);
  EXPECT_NE(f.At(8, "[1]/ 8"), M);
  EXPECT_NE(f.At(8, "'9'/ 8"), M);
  EXPECT_NE(f.At(9, "同/ 8"), M);

  // Hit rows: seven ones, and 2.0 for the number that is also the bonus.
  for (int i = 0; i < 20; ++i) {
    const FactorRow& hit = s.HitTable[1][i];
    ASSERT_EQ(hit.size(), 43u);
    EXPECT_EQ(std::accumulate(hit.begin(), hit.end(), 0.0), 7.0) << i;
  }
  // The column is the number minus one.
  EXPECT_EQ(s.HitTable[1][9][10], 1.0);  // 11
  EXPECT_EQ(s.HitTable[1][9][42], 1.0);  // 43
  EXPECT_EQ(s.HitTable[1][9][0], 0.0);
  EXPECT_EQ(s.HitTable[1][18][0], 2.0);

  // The upcoming draw: computed from all twenty draws.
  const FactorRow& next = s.NextFactorRow[1];
  ASSERT_EQ(next.size(), 223u);
  // 43 was drawn in draws 6, 9, 16 and 19.
  EXPECT_EQ(next[f.Col("[43]/全")], 4);
  EXPECT_EQ(next[f.Col("CO/ 8")], 1);  // draw 12 only among 12..19
  EXPECT_EQ(next[0], 2013);
  EXPECT_EQ(next[1], 5);
  EXPECT_EQ(next[2], 23);

  // Chart copy: same shape, 0.0 for the missing values.
  ASSERT_EQ(f.ctx.window.ChartTable.size(), 20u);
  EXPECT_EQ(f.ctx.window.ChartTable[0][20], 0.0);
  EXPECT_EQ(f.ctx.window.ChartTable[10], s.FactorTable[1][10]);

  // Progress: maximum D + 1, one step per past draw, back to 0 at the end.
  EXPECT_EQ(f.host.progressMaxima, std::vector<int>{21});
  ASSERT_EQ(f.host.progressTrace.size(), 22u);
  EXPECT_EQ(f.host.progressTrace[20], 20);
  EXPECT_EQ(f.host.progressTrace.back(), 0);
  EXPECT_TRUE(f.host.messages.empty());

  DropIncompleteRows(f.ctx);
  // Row 9 is the first with all its values, so rows 9 to 19 remain and the first draw number is
  // 101 + 9 = 110. The reference s sees the shortened tables.
  ASSERT_EQ(s.DrawHistory[1].size(), 11u);
  EXPECT_EQ(s.DrawHistory[1].front().drawNo, 110);
  EXPECT_EQ(s.FactorTable[1].size(), 11u);
  EXPECT_EQ(s.HitTable[1].size(), 11u);
  EXPECT_EQ(s.FactorTable[1][0][2], 7);  // day of 2013-03-07, draw 9
}

TEST(FactorTables, DateSkyAndDivinationColumns) {
  Fixture f(1, Loto6Twenty(), /*divine=*/true);
  ComputeFactorTables(f.ctx);
  const FactorRow& row = f.ctx.state.FactorTable[1][0];  // Thursday 2013-01-03
  ASSERT_EQ(row.size(), 226u);
  double fraction = 0;
  const int z = JstToJulianDay(fraction, 2013, 1, 3, 19, 0, 0);
  double moonLon = 0, moonLat = 0, sunLon = 0;
  const int moonKm = MoonPosition(moonLon, moonLat, z, fraction);
  const int sunKm = SunPosition(sunLon, z, fraction);
  // The distances are stored as differences from fixed values, the sun's also scaled by 0.001. The
  // sky values are taken for 19:00 Japanese time, so the almanac calls here must use the same
  // hour.
  const FactorRow expected = {2013, 1, 3, MoonAge(2013, 1, 3, 19), double(moonKm - 384417),
                              moonLon, moonLat, (sunKm - 1.496e8) * 0.001, sunLon};
  EXPECT_EQ(FactorRow(row.begin(), row.begin() + 9), expected);
  // 2013-01-03 is 11/22 of the old calendar: (11 + 22) mod 6 gives 友引 (1).
  EXPECT_EQ(row[9], 1);
  // 54 + 4751 = 4805, and 4805 mod 60 = 5.
  EXPECT_EQ(row[10], 5);  // 己巳: 4751 days after 2000-01-01 (index 54)
  // Digits are summed until one is left: 2 + 0 + 1 + 3 = 6 for the year, and 15 gives 1 + 5 = 6.
  EXPECT_EQ(row[11], 6);  // 2013 -> 6, then 6 + 1 + 3 + 5 (Thursday) = 15 -> 6
  EXPECT_EQ(f.At(0, "同/ 2"), M);
  EXPECT_EQ(row[12], M);  // the first repeat column follows the three
}

TEST(FactorTables, FailedUnitsFillTheirWidthAndAreReportedOnce) {
  Fixture f(1, Loto6Twenty());
  // Stands in for a calculation that fails: the exception must stay within its unit and not end
  // the whole computation.
  auto probe = [](int row, const std::string& tag) {
    if ((row == 12 && tag == ":samenum") || (row == 12 && tag == ":cntnumn") ||
        (row == 14 && tag == ":vercount"))
      throw std::runtime_error("injected");
  };
  ComputeFactorTables(f.ctx, probe);
  const AnalysisState& s = f.ctx.state;
  // A failed unit still fills its own columns. A shorter row would shift the later values away
  // from their headings.
  for (const FactorRow& row : s.FactorTable[1]) ASSERT_EQ(row.size(), 223u);
  EXPECT_EQ(f.At(12, "同/ 2"), M);
  EXPECT_EQ(f.At(12, "同/ 4"), M);  // every window's repeat unit failed
  EXPECT_NE(f.At(12, "隣/ 2"), M);
  for (int n = 1; n <= 43; ++n) {
    EXPECT_EQ(f.At(12, "[" + std::to_string(n) + "]/ 2"), M);
    EXPECT_EQ(f.At(12, "[" + std::to_string(n) + "]/ 8"), M);
  }
  EXPECT_NE(f.At(12, "'0'/ 2"), M);
  ASSERT_EQ(s.HitTable[1][14].size(), 43u);
  EXPECT_EQ(s.HitTable[1][14][0], M);
  // One message for the first failure, one summary of the 3 + 3 - 1 others.
  ASSERT_EQ(f.host.messages.size(), 2u);
  // The two tags in row 12 fail once for each of the three windows and the hit unit of row 14
  // once, 7 failures in all. The first gets its own message, and the summary counts the other 6.
  EXPECT_EQ(f.host.messages[0].text, "12:samenum");
  EXPECT_EQ(cp932::ToUtf8(f.host.messages[1].text), "仮予測因子の計算で、ほかに6件の失敗がありました。");

  DropIncompleteRows(f.ctx);
  std::vector<int> kept;
  for (const lottbl& d : s.DrawHistory[1]) kept.push_back(d.drawNo - 101);
  // Row 12 goes for its missing factors. Row 14 has complete factors, but its missing hit row is
  // enough to drop it.
  EXPECT_EQ(kept, (std::vector<int>{9, 10, 11, 13, 15, 16, 17, 18, 19}));
}

TEST(FactorTables, FailedAlmanacUnitsFillTheirWidth) {
  Fixture f(1, Loto6Twenty(), /*divine=*/true);
  ComputeFactorTables(f.ctx, [](int row, const std::string& tag) {
    if ((row == 2 && tag == ":astro") || (row == 5 && tag == ":divine"))
      throw std::runtime_error("injected");
  });
  const FactorMatrix& t = f.ctx.state.FactorTable[1];
  // The date shares a unit with the sky values, so all nine cells are lost together, while the
  // divination columns of the same row are still computed.
  EXPECT_EQ(FactorRow(t[2].begin(), t[2].begin() + 9), FactorRow(9, M));
  // 12 + 6 = 18 leaves 0 when divided by 6 and is stored as 4, while 11 + 22 = 33 leaves 3 and is
  // stored as 1. Both fit the remainder plus 4, mod 6.
  EXPECT_EQ(t[2][9], 4);  // 2013-01-17 is 12/6 of the old calendar: 大安
  EXPECT_EQ(t[5][0], 2013);
  EXPECT_EQ(FactorRow(t[5].begin() + 9, t[5].begin() + 12), FactorRow(3, M));
  ASSERT_EQ(f.host.messages.size(), 2u);
  EXPECT_EQ(f.host.messages[0].text, "2:astro");
  EXPECT_EQ(cp932::ToUtf8(f.host.messages[1].text), "仮予測因子の計算で、ほかに1件の失敗がありました。");
}

TEST(FactorTables, UpcomingRowFailureStillRestoresTheHistory) {
  Fixture f(1, Loto6Twenty());
  const DrawTable before = f.ctx.state.DrawHistory[1];
  ComputeFactorTables(f.ctx, [](int, const std::string& tag) {
    if (tag == ":factorx") throw std::runtime_error("injected");
  });
  const AnalysisState& s = f.ctx.state;
  EXPECT_EQ(s.DrawHistory[1], before);
  EXPECT_EQ(s.FactorTable[1].size(), 20u);
  EXPECT_EQ(s.HitTable[1].size(), 20u);
  // The row keeps its full width even when the whole step fails, so lookups by column stay valid.
  EXPECT_EQ(s.NextFactorRow[1], FactorRow(223, M));
  ASSERT_EQ(f.host.messages.size(), 1u);
  // The upcoming draw is reported as row 20, one past the past draws 0 to 19.
  EXPECT_EQ(f.host.messages[0].text, "20:factorx");
}

TEST(FactorTables, EmptyHistoryListsTheUpcomingDraw) {
  Fixture f(0, {});
  ComputeFactorTables(f.ctx);
  const AnalysisState& s = f.ctx.state;
  EXPECT_TRUE(s.FactorTable[0].empty());
  EXPECT_TRUE(s.HitTable[0].empty());
  EXPECT_TRUE(s.DrawHistory[0].empty());
  const FactorRow& next = s.NextFactorRow[0];
  ASSERT_EQ(next.size(), 216u);
  EXPECT_EQ(next[0], 2013);
  // Only the nine date and sky columns can be computed without past draws.
  for (std::size_t j = 9; j < next.size(); ++j) EXPECT_EQ(next[j], M);
  const std::string text = cp932::ToUtf8(s.NextFactorText);
  EXPECT_EQ(text.rfind("※ 次回の予想番号は、重回帰分析で最終的に決定される予測因子の各係数に、\n", 0), 0u);
  EXPECT_NE(text.find("各数字(1～31)\n   の出現頻度"), std::string::npos);
  EXPECT_NE(text.find("----- 仮予測因子データ名 = 【データ】-----\n抽せん当日の西暦年=【2013】\n"),
            std::string::npos);
  // A missing value is still listed, with the marker printed as 1E306.
  EXPECT_NE(text.find("\n過去16回の本(ﾎﾞｰﾅｽ)数字の単数字<9>の出現回数=【1E306】\n"),
            std::string::npos);
}

TEST(FactorTables, InvalidDateGivesMissingSexagenaryValue) {
  Fixture f(0, {}, /*divine=*/true);
  // Replaces the upcoming draw set by the fixture with month 13, day 40. The row must keep its
  // width of 216 + 3, with the marker in the sexagenary column.
  f.ctx.state.NextDraw[0] = MakeDraw(0, 1, {1, 2, 3, 4, 5}, 6, 0, 2013, 13, 40, 3);
  ComputeFactorTables(f.ctx);
  const FactorRow& next = f.ctx.state.NextFactorRow[0];
  ASSERT_EQ(next.size(), 219u);
  EXPECT_EQ(next[10], M);
}

TEST(FactorTables, EraseByIndexAndCountHits) {
  FactorMatrix t = {{0}, {1}, {2}, {3}, {4}};
  // Indices refer to the rows before any erasing, may come unsorted or repeated, and are ignored
  // when out of range: rows 1 and 3 go, once each.
  EraseRowsByIndex(t, {3, 1, 3, -1, 9});
  EXPECT_EQ(t, (FactorMatrix{{0}, {2}, {4}}));
  EraseRowsByIndex(t, {});
  EXPECT_EQ(t.size(), 3u);
  DrawTable d = {MakeDraw(0, 1, {1, 2, 3, 4, 5}, 6), MakeDraw(0, 2, {1, 2, 3, 4, 5}, 6)};
  EraseDrawsByIndex(d, {0});
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].drawNo, 2);
  // One count per entry of the first list: 1 is absent, 2 occurs once, 3 twice, 9 not at all. The
  // 5, which only the second list holds, adds nothing.
  EXPECT_EQ(CountNumberHits({1, 2, 3, 9}, {2, 3, 3, 5}), (std::vector<int>{0, 1, 2, 0}));
}

TEST(FactorTables, ShippedHistoriesDropExactlyTheFirstDraws) {
  for (int game : {0, 1}) {
    SCOPED_TRACE(game);
    DrawTable history = testing::ShippedDrawTables()[game];
    ASSERT_GT(history.size(), 1000u);
    Fixture f(game, history);
    ComputeFactorTables(f.ctx);
    const AnalysisState& s = f.ctx.state;
    EXPECT_EQ(s.DrawHistory[game], history);
    ASSERT_EQ(s.FactorTable[game].size(), history.size());
    ASSERT_EQ(s.HitTable[game].size(), history.size());
    EXPECT_EQ(s.NextFactorRow[game].size(), game == 0 ? 216u : 223u);
    // With this many draws behind it, the upcoming row has no missing value.
    for (const double v : s.NextFactorRow[game]) EXPECT_NE(v, M);
    for (std::size_t i = 0; i < history.size(); ++i) {
      const FactorRow& hit = s.HitTable[game][i];
      const lottbl& d = history[i];
      // game + 6 numbers; a bonus that equals a main number counts twice there.
      ASSERT_EQ(std::accumulate(hit.begin(), hit.end(), 0.0), game + 6.0) << i;
      EXPECT_GE(hit[d.bonus - 1], 1.0) << i;
    }
    EXPECT_TRUE(f.host.messages.empty());
    // The all-time counts agree with a scan of every earlier draw.
    const int firstAllTime = f.Col("[1]/全");
    for (int i : {1, 2, 700, static_cast<int>(history.size()) - 1}) {
      for (int v = 1; v <= HighestNumber(game); ++v) {
        int c = -1;
        // The scan ends at draw i - 1, because a row must not count the draw it is meant to
        // predict.
        ASSERT_TRUE(CountValueSinceFirst(history, game, i - 1, v, c));
        EXPECT_EQ(s.FactorTable[game][i][firstAllTime + v - 1], c) << i << " " << v;
      }
    }

    DropIncompleteRows(f.ctx);
    // The largest window plus one draw for the repeats and neighbours: 16 + 1 for game 0, 8 + 1
    // for game 1.
    const std::size_t dropped = game == 0 ? 17 : 9;
    ASSERT_EQ(s.DrawHistory[game].size(), history.size() - dropped);
    EXPECT_EQ(s.DrawHistory[game].front(), history[dropped]);
    EXPECT_EQ(s.DrawHistory[game].back(), history.back());
    EXPECT_EQ(s.FactorTable[game].size(), history.size() - dropped);
    EXPECT_EQ(s.HitTable[game].size(), history.size() - dropped);
  }
}

// The same bits, not only equal values (0.0 and -0.0 differ here).
bool SameBits(const FactorMatrix& a, const FactorMatrix& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    // An empty row is skipped because its data pointer may be null, which memcmp must not be given
    // even for a length of zero.
    if (!a[i].empty() && std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(double)))
      return false;
  }
  return true;
}

TEST(FactorTables, ShippedHistoriesAreTheSameForEveryThreadCount) {
  for (int game : {0, 1}) {
    const DrawTable history = testing::ShippedDrawTables()[game];
    ASSERT_GT(history.size(), 1000u);
    for (bool divine : {false, true}) {
      SCOPED_TRACE(std::to_string(game) + (divine ? " divine" : " plain"));
      Fixture one(game, history, divine);
      // Without clearing, a later run would reuse date values kept by an earlier one, and its
      // threads would not be tested on computing them.
      ClearAlmanacCache();
      ComputeFactorTables(one.ctx, {}, 1);
      const AnalysisState& s1 = one.ctx.state;
      ASSERT_EQ(s1.FactorTable[game].size(), history.size());
      for (int threads : {3, 0}) {
        SCOPED_TRACE(threads);
        Fixture many(game, history, divine);
        ClearAlmanacCache();
        ComputeFactorTables(many.ctx, {}, threads);
        const AnalysisState& s = many.ctx.state;
        EXPECT_TRUE(SameBits(s.FactorTable[game], s1.FactorTable[game]));
        EXPECT_TRUE(SameBits(s.HitTable[game], s1.HitTable[game]));
        // Each single row is wrapped as a matrix of one row to reuse the comparison.
        EXPECT_TRUE(SameBits({s.NextFactorRow[game]}, {s1.NextFactorRow[game]}));
        EXPECT_EQ(s.NextFactorText, s1.NextFactorText);
        EXPECT_TRUE(SameBits(many.ctx.window.ChartTable, one.ctx.window.ChartTable));
        EXPECT_TRUE(many.host.messages.empty());
      }
    }
  }
}

// The four tables of the shipped histories (cut at fixed draws, so new draws
// do not move the pins), by their digest: the same from no kept date values
// (with the divination factors: from the sky values a plain build kept), with
// every value kept, on one thread and on all.
TEST(FactorTables, ShippedHistoriesGiveThePinnedTables) {
  struct Case {
    int game;
    bool divine;
    std::size_t draws;
    const char* sha256;
  };
  const Case cases[] = {
      {0, false, 1329, "d730893cc30602f37742bd0fca5c1ad20f6a1cc5aa8181d4be9c1533d0ac20fd"},
      {0, true, 1329, "582876a399e48c893fed9cc6cf9d585970f7579f12fcae77fbb3bb0eb63f91e8"},
      {1, false, 1990, "5415e9ae4b5a0514095394f3ebad8d94b0041cf2681e6859ab0fb125d2ce931c"},
      {1, true, 1990, "9ca372c1e16e84a6662f73897b3869d5068cc93dc761acd9f6254aa09c1a8164"},
  };
  // Factor rows of the history, then the upcoming draw's row, as raw doubles.
  auto digest = [](const AnalysisState& s, int game) {
    std::string bytes;
    auto add = [&](const FactorRow& row) {
      // The bytes go in as they lie in memory, so a change in the last bit of any cell changes the
      // digest, and so would another byte order.
      bytes.append(reinterpret_cast<const char*>(row.data()), row.size() * sizeof(double));
    };
    for (const FactorRow& row : s.FactorTable[game]) add(row);
    add(s.NextFactorRow[game]);
    return testing::Sha256Hex(bytes);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.game) + (c.divine ? " divine" : " plain"));
    DrawTable history = testing::ShippedDrawTables()[c.game];
    // Makes sure that the resize below only cuts; on a shorter history it would append empty
    // draws.
    ASSERT_GE(history.size(), c.draws);
    history.resize(c.draws);
    for (int threads : {1, 0}) {
      SCOPED_TRACE(threads);
      ClearAlmanacCache();
      if (c.divine) {  // a plain build first keeps the sky values alone
        Fixture plain(c.game, history, false);
        ComputeFactorTables(plain.ctx, {}, threads);
      }
      Fixture f(c.game, history, c.divine);
      ComputeFactorTables(f.ctx, {}, threads);
      EXPECT_EQ(digest(f.ctx.state, c.game), c.sha256);
      // A second run on the same context also shows that the tables are replaced and not appended
      // to, since the digest covers every row.
      ComputeFactorTables(f.ctx, {}, threads);  // every value kept
      EXPECT_EQ(digest(f.ctx.state, c.game), c.sha256);
      EXPECT_TRUE(f.host.messages.empty());
    }
  }
}

}  // namespace
}  // namespace orvex
