#include "engine/methods/regression_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "core/draws/lottery.h"
#include "engine/recording_host.h"

namespace orvex {
namespace {

// A table where number t + 1 is drawn exactly when factor t % 5 is positive,
// so every fit finds a clear first factor.
void FillTables(AnalysisContext& ctx, int game, int rows, int factors) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int max = HighestNumber(game);
  auto& s = ctx.state;
  s.FactorTable[game].assign(rows, FactorRow(factors));
  s.HitTable[game].assign(rows, FactorRow(max, 0.0));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < factors; ++c) s.FactorTable[game][r][c] = u(rng);
    for (int t = 0; t < max; ++t) s.HitTable[game][r][t] = s.FactorTable[game][r][t % 5] > 0 ? 1 : 0;
  }
  s.NextFactorRow[game].assign(factors, 0.0);
  s.NextFactorRow[game][2] = 1.0;  // numbers 3, 8, 13, ... should come first
}

TEST(RunRegression, ModelsPicksAndTheUpcomingRow) {
  for (int game : {0, 1}) {
    for (int kmax : {kBMethodMaxFactors, kFfmMaxFactors}) {
      SCOPED_TRACE(game * 100 + kmax);
      AnalysisContext ctx;
      testing::RecordingHost host;
      ctx.host = &host;
      ctx.inputs.game = game;
      FillTables(ctx, game, 60, 12);
      FormulaIds ids;
      PickTable picks;
      std::vector<std::vector<double>> coefs;
      std::vector<double> icepts;
      RunRegression(ctx, kmax, ids, picks, coefs, icepts);
      const int max = HighestNumber(game);
      const std::size_t width = MainNumberCount(game) + 2;
      ASSERT_EQ(ids.size(), static_cast<std::size_t>(max));
      ASSERT_EQ(coefs.size(), ids.size());
      ASSERT_EQ(icepts.size(), ids.size());
      for (int t = 0; t < max; ++t) {
        EXPECT_EQ(ids[t].size(), coefs[t].size());
        EXPECT_GE(ids[t].size(), 1u);
        EXPECT_LE(ids[t].size(), static_cast<std::size_t>(kmax));
        EXPECT_EQ(ids[t][0], t % 5);  // the factor that decides the number enters first
      }
      ASSERT_EQ(picks.size(), 61u);
      for (const auto& row : picks) {
        ASSERT_EQ(row.size(), width);
        EXPECT_EQ(std::set<int>(row.begin(), row.end()).size(), width);
        for (int v : row) EXPECT_TRUE(v >= 1 && v <= max);
      }
      // The upcoming draw: factor 2 is the only non-zero value, so the numbers
      // driven by it (3, 8, 13, ...) have the highest predictions.
      for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ((picks.back()[i] - 1) % 5, 2) << picks.back()[i];
      EXPECT_FALSE(host.progressTrace.empty());
    }
  }
}

TEST(RunRegression, NoRowsStillGivesEveryNumberAnEntryAndTheUpcomingRow) {
  AnalysisContext ctx;
  testing::RecordingHost host;
  ctx.host = &host;
  ctx.inputs.game = 0;
  FormulaIds ids;
  PickTable picks;
  std::vector<std::vector<double>> coefs;
  std::vector<double> icepts;
  RunRegression(ctx, 3, ids, picks, coefs, icepts);
  EXPECT_EQ(ids.size(), 31u);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].size(), 7u);
}

}  // namespace
}  // namespace orvex
