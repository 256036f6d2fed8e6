#include "engine/methods/results.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/text/cp932.h"
#include "engine/draw_fixture.h"
#include "engine/recording_host.h"

namespace orvex {
namespace {

using testing::MakeDraw;
using cp932::ToUtf8;

// A MiniLoto analysis of three draws: the example row of the window's help
// (3 hits and the bonus among the predicted numbers, one reference hit), a
// row without any prize, and a class-3 row.
struct MiniFixture {
  AnalysisContext ctx;
  testing::RecordingHost host;
  MiniFixture() {
    ctx.host = &host;
    ctx.inputs.game = 0;
    ctx.inputs.ffm = false;
    auto& s = ctx.state;
    lottbl a = MakeDraw(0, 101, {3, 9, 15, 27, 30}, 12, 0, 2014, 4, 1);
    a.prizes[0] = 12345678;
    a.prizes[1] = 123456;
    a.prizes[2] = 12345;
    a.prizes[3] = 1234;
    s.DrawHistory[0] = {a, MakeDraw(0, 102, {1, 2, 4, 5, 6}, 7, 0, 2014, 4, 8),
                        MakeDraw(0, 103, {1, 2, 4, 5, 6}, 7, 0, 2014, 4, 15)};
    s.FactorTable[0].assign(3, FactorRow(4, 0.0));
    s.Picks[0] = {{30, 3, 22, 15, 12, 28, 9},
                  {20, 21, 22, 23, 24, 25, 26},
                  {1, 2, 4, 5, 31, 30, 29},
                  {27, 3, 8, 14, 21, 19, 2}};
    s.NextDraw[0] = MakeDraw(0, 104, {}, 0, 0, 2014, 4, 22, 3);
  }
};

TEST(Results, CellTextsOfTheHelpExample) {
  MiniFixture f;
  ResultsOutcome out;
  ASSERT_EQ(ComputeResults(f.ctx, {0, 2, 0, false}, true, out), ResultsStatus::Ok);
  ASSERT_EQ(out.rows.size(), 3u);
  const auto& r = out.rows[0];
  EXPECT_EQ(r[0], " 00101");
  EXPECT_EQ(r[1], " 2014/ 4/ 1");
  EXPECT_EQ(r[2], "  12345678,   123456,  12345, 1234");
  EXPECT_EQ(r[3], "   3, 9,15,27,30(12)");
  EXPECT_EQ(ToUtf8(r[4]), "      ☆☆☆◎ 3,12,15,22,30");
  EXPECT_EQ(ToUtf8(r[5]), "  ☆   9,28");
  EXPECT_EQ(ToUtf8(r[6]), std::string(20 - 8, ' ') + "+ 800 円");  // "+ 800 円" is 8 bytes
  EXPECT_EQ(ToUtf8(out.rows[1][6]), std::string(20 - 8, ' ') + "+ 600 円");
  EXPECT_EQ(ToUtf8(out.rows[2][6]), std::string(20 - 11, ' ') + "+ 10,400 円");
  // Tiers: row 1 class 4 (with the reference numbers also class 2), row 3 class 3.
  EXPECT_EQ(out.tiersPredicted, (std::array<int, 5>{0, 0, 1, 1, 0}));
  EXPECT_EQ(out.tiersReference, (std::array<int, 5>{0, 1, 1, 1, 0}));
  EXPECT_EQ(ToUtf8(out.summary),
            "1等=0件 2等=0件 3等=1件 4等=1件(参考数字を含めると：1等=0件 2等=1件 3等=1件 4等=1件)");
  EXPECT_EQ(ToUtf8(out.forecastTitle), " ★ ミニロト予想 ★");
  // Predicted numbers ascending, the reference numbers in rank order.
  EXPECT_EQ(ToUtf8(out.forecastText),
            "【次回[第104回]2014/4/22(火)】\n推定数字: 3, 8,14,21,27\n参考数字:19, 2");
  EXPECT_EQ(out.batchLine, "104,2014/4/22, 3, 8,14,21,27");
}

TEST(Results, BalanceTextsPadByByteWidth) {
  EXPECT_EQ(ToUtf8(ResultBalanceCell(0)), std::string(14, ' ') + "±0 円");
  EXPECT_EQ(ToUtf8(ResultBalanceCell(1234567)), std::string(6, ' ') + "+ 1,234,567 円");
  EXPECT_EQ(ToUtf8(ResultBalanceCell(-10000)), std::string(9, ' ') + "- 10,000 円");
  EXPECT_EQ(ToUtf8(ResultBalanceCell(-12345678901.0)), " - 12,345,678,901 円");
  EXPECT_EQ(ToUtf8(ResultBalanceCell(-123456789012.0)), "- 123,456,789,012 円");
}

TEST(Results, BalancePerStakeAndSplit) {
  MiniFixture f;
  // Nets per ticket: +800, -200, +9800.
  const double tickets[] = {1, 5, 25, 50};
  for (int stake = 0; stake < 4; ++stake) {
    SCOPED_TRACE(stake);
    ResultsOutcome out;
    ASSERT_EQ(ComputeResults(f.ctx, {0, 2, stake, false}, false, out), ResultsStatus::Ok);
    EXPECT_EQ(out.cumulativeBalance,
              (std::vector<double>{800 * tickets[stake], 600 * tickets[stake],
                                   10400 * tickets[stake]}));
    EXPECT_DOUBLE_EQ(out.balanceToSplit, 10400 * tickets[stake]);
    EXPECT_DOUBLE_EQ(out.balanceAfterSplit, 0.0);
  }
  // The no-prize row at 1万円: -10,000 yen.
  ResultsOutcome out;
  ASSERT_EQ(ComputeResults(f.ctx, {101, 2, 3, false}, false, out), ResultsStatus::Ok);
  EXPECT_EQ(out.cumulativeBalance, (std::vector<double>{-10000, 480000}));

  // Split at the middle row: what follows goes to the after-split outputs.
  ASSERT_EQ(ComputeResults(f.ctx, {0, 1, 0, false}, false, out), ResultsStatus::Ok);
  EXPECT_DOUBLE_EQ(out.balanceToSplit, 600);
  EXPECT_DOUBLE_EQ(out.balanceAfterSplit, 9800);
  EXPECT_EQ(out.tiersToSplit, (std::array<int, 5>{0, 0, 0, 1, 0}));
  EXPECT_EQ(out.tiersAfterSplit, (std::array<int, 5>{0, 0, 1, 0, 0}));

  // The split row skipped (not above the formula's last draw): all after it.
  ASSERT_EQ(ComputeResults(f.ctx, {102, 1, 0, false}, false, out), ResultsStatus::Ok);
  EXPECT_EQ(out.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(out.balanceToSplit, 0);
  EXPECT_DOUBLE_EQ(out.balanceAfterSplit, 9800);

  // Nothing above the last draw: empty table, zero balances, forecast still made.
  ASSERT_EQ(ComputeResults(f.ctx, {103, 2, 0, true}, true, out), ResultsStatus::Ok);
  EXPECT_TRUE(out.rows.empty());
  EXPECT_DOUBLE_EQ(out.plainBalance, 0);
  EXPECT_FALSE(out.forecastText.empty());
}

TEST(Results, WeightedBalanceWithFfm) {
  MiniFixture f;
  f.ctx.state.ForwardWeight = 0.5;
  ResultsOutcome out;
  ASSERT_EQ(ComputeResults(f.ctx, {0, 2, 0, true}, false, out), ResultsStatus::Ok);
  EXPECT_DOUBLE_EQ(out.weightedBalance, 5200);
  EXPECT_EQ(ToUtf8(out.rows[2][6]), std::string(20 - 10, ' ') + "+ 5,200 円");
  EXPECT_DOUBLE_EQ(out.plainBalance, 10400);
}

TEST(Results, Loto6FifthTierCountsButIsNotInTheSummary) {
  AnalysisContext ctx;
  ctx.inputs.game = 1;
  ctx.state.DrawHistory[1] = {MakeDraw(1, 5, {1, 2, 3, 4, 5, 6}, 7)};
  ctx.state.FactorTable[1].assign(1, FactorRow(1));
  ctx.state.Picks[1] = {{1, 2, 3, 40, 41, 42, 43, 39}, {1, 2, 3, 4, 5, 6, 7, 8}};
  ResultsOutcome out;
  ASSERT_EQ(ComputeResults(ctx, {0, 0, 0, false}, false, out), ResultsStatus::Ok);
  EXPECT_EQ(out.tiersToSplit, (std::array<int, 5>{0, 0, 0, 0, 1}));
  EXPECT_EQ(out.rows[0][2], "         0,        0,      0,    0,    0");
  EXPECT_EQ(ToUtf8(out.summary).find("5等"), std::string::npos);
}

TEST(Results, RefusedWithoutAWholeAnalysis) {
  MiniFixture f;
  ResultsOutcome out;
  f.ctx.state.Picks[0].pop_back();  // no row for the upcoming draw
  EXPECT_EQ(ComputeResults(f.ctx, {0, 2, 0, false}, false, out), ResultsStatus::NoAnalysis);
  ResultsSplit split;
  EXPECT_FALSE(ShowResults(f.ctx, 0, true, 2, split));
  EXPECT_TRUE(f.host.events.empty());
  EXPECT_TRUE(f.ctx.window.BatchLines.empty());

  MiniFixture g;
  g.ctx.state.DrawHistory[0].pop_back();  // history and factor table disagree
  EXPECT_EQ(ComputeResults(g.ctx, {0, 2, 0, false}, false, out), ResultsStatus::NoAnalysis);
  MiniFixture h;
  EXPECT_EQ(ComputeResults(h.ctx, {0, 2, 4, false}, false, out), ResultsStatus::BadStake);
}

TEST(ShowResults, FillsTheWindowSortedAndAddsOneBatchLine) {
  MiniFixture f;
  f.ctx.inputs.stakeIndex = 1;  // read at the call
  ResultsSplit split;
  ASSERT_TRUE(ShowResults(f.ctx, 0, true, 2, split));
  EXPECT_DOUBLE_EQ(split.balanceToSplit, 5 * 10400);
  // Descending by draw number (the factor grid's default sort).
  EXPECT_EQ(f.host.ResultGridCell(1, 1).value(), " 00103");
  EXPECT_EQ(f.host.ResultGridCell(1, 3).value(), " 00101");
  EXPECT_EQ(ToUtf8(f.host.Text(WindowText::Forecast)), ToUtf8(f.ctx.window.ForecastText));
  EXPECT_EQ(f.host.Text(WindowText::ForecastTitle), f.ctx.window.ForecastTitle);
  EXPECT_EQ(ToUtf8(f.host.Text(WindowText::Result)).substr(0, 9), "1等=0件");
  ASSERT_TRUE(ShowResults(f.ctx, 0, true, 2, split));
  EXPECT_EQ(f.ctx.window.BatchLines.size(), 1u);

  // The grid is numbered in history order and then sorted as whole rows, so
  // a row keeps its number: the newest of three draws is R3 at the top.
  EXPECT_EQ(f.host.ResultGridCell(0, 1).value(), "R3");
  EXPECT_EQ(f.host.ResultGridCell(0, 3).value(), "R1");

  f.ctx.window.SortAscending = true;
  ASSERT_TRUE(ShowResults(f.ctx, 0, false, 2, split));  // display off: nothing filled
  EXPECT_EQ(f.host.ResultGridCell(1, 1).value(), " 00103");
  ASSERT_TRUE(ShowResults(f.ctx, 0, true, 2, split));
  EXPECT_EQ(f.host.ResultGridCell(1, 1).value(), " 00101");
  EXPECT_EQ(f.host.ResultGridCell(0, 1).value(), "R1");
}

// A window whose grid fill fails.
class FailingGridHost : public testing::RecordingHost {
 public:
  void FillResultGrid(const std::vector<std::vector<std::string>>&) override {
    throw std::runtime_error("grid");
  }
};

TEST(ShowResults, AFailureInTheDisplayEndsItQuietlyWithTheBalancesKept) {
  MiniFixture f;
  FailingGridHost host;
  f.ctx.host = &host;
  ResultsSplit split;
  bool ok = false;
  EXPECT_NO_THROW(ok = ShowResults(f.ctx, 0, true, 2, split));
  EXPECT_TRUE(ok);
  EXPECT_DOUBLE_EQ(split.balanceToSplit, 10400);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_NO_THROW(ShowResultsForStake(f.ctx));
}

TEST(ShowResultsForStake, PricesTheKeptPicksAtTheNewStakeOrRefuses) {
  MiniFixture f;
  f.ctx.inputs.stakeIndex = 3;
  ASSERT_TRUE(ShowResultsForStake(f.ctx));
  EXPECT_EQ(ToUtf8(f.host.ResultGridCell(7, 1).value()), std::string(20 - 12, ' ') + "+ 520,000 円");
  f.ctx.inputs.ffm = true;  // [FFM]: only the draws after the formula's window
  f.ctx.state.FfmLastDraw[0][0] = 102;
  ASSERT_TRUE(ShowResultsForStake(f.ctx));
  EXPECT_FALSE(f.host.ResultGridCell(1, 2).has_value());
  f.ctx.state.Picks[0].resize(2);  // a partial analysis is never shown
  EXPECT_FALSE(ShowResultsForStake(f.ctx));
  f.ctx.state.Picks[0].clear();
  EXPECT_FALSE(ShowResultsForStake(f.ctx));
}

}  // namespace
}  // namespace orvex
