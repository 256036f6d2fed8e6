// The [FFM] windows fitted ahead on all cores against the exact regression,
// and store builds that do not depend on the thread count.
#include "engine/methods/window_fit_ahead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/draws/lottery.h"
#include "engine/context/analysis_host.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/factors/factor_tables.h"
#include "engine/methods/ffm_method.h"
#include "engine/recording_regression_host.h"
#include "engine/regression_samples.h"
#include "test_support.h"

namespace orvex {
namespace {

// In batch mode every failure report is one log line.
struct QuietHost : testing::RecordingRegressionHost {
  QuietHost() { batch = true; }
};

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::fabs(b) + 1e-12; }

struct EnvScope {
  EnvScope() { Clear(); }
  ~EnvScope() { Clear(); }
  static void Clear() {
    unsetenv("ORVEX_EXACT_REGRESSION");
    unsetenv("ORVEX_REGRESSION_THREADS");
  }
};

const DrawTable& Loto6() {
  static const DrawTable d =
      samples::ReadShippedDraws(std::string(ORVEX_SOURCE_DIR) + "/data/OL6.dat", 1);
  return d;
}

TEST(WindowFitAhead, GivesTheExactWindowFits) {
  EnvScope env;
  MulRegErrorSuppressed = false;
  // The program's factor table of the first draws: more factors than rows in
  // the early windows, as in every store build.
  const samples::Tables t = samples::ProgramTables(Loto6(), 1, false, 110);
  ASSERT_GE(t.x.size(), 100u);
  setenv("ORVEX_REGRESSION_THREADS", "5", 1);
  QuietHost aheadHost, exactHost;
  WindowFitAhead ahead(1, t.x, t.y, 30, t.x.size(), aheadHost);
  for (std::size_t rows : {30u, 31u, 47u, 75u, 100u}) {
    SCOPED_TRACE(rows);
    WindowFit fast, exact;
    ASSERT_TRUE(ahead.Take(rows, fast, nullptr));
    setenv("ORVEX_EXACT_REGRESSION", "1", 1);
    FitHistoryWindow(1, t.x, t.y, rows, exact, nullptr, exactHost);
    unsetenv("ORVEX_EXACT_REGRESSION");
    ASSERT_EQ(fast.ids, exact.ids);
    ASSERT_EQ(fast.fitted.size(), rows);
    for (std::size_t j = 0; j < exact.ids.size(); ++j) {
      ASSERT_EQ(fast.coefficients[j].size(), exact.coefficients[j].size());
      EXPECT_PRED2(Near, fast.intercepts[j], exact.intercepts[j]);
      for (std::size_t c = 0; c < exact.coefficients[j].size(); ++c)
        EXPECT_PRED2(Near, fast.coefficients[j][c], exact.coefficients[j][c]);
      for (std::size_t i = 0; i < rows; ++i)
        ASSERT_PRED2(Near, fast.fitted[i][j], exact.fitted[i][j]) << i;
    }
  }
  // More factors than rows: every target reports, in both.
  EXPECT_EQ(aheadHost.logged.size(), exactHost.logged.size());
  EXPECT_GT(aheadHost.logged.size(), 0u);
  MulRegErrorSuppressed = false;
}

// A Loto6 store built from the first draws on 40 of the program's factors:
// the same records with one thread, with several and with the exact
// regression.
TEST(WindowFitAhead, StoreBuildIsTheSameWhateverTheThreads) {
  EnvScope env;
  testing::TempDir dir(true);
  auto build = [&](const char* threads, bool exact) {
    QuietAnalysisHost host;
    AnalysisContext ctx;
    ctx.host = &host;
    ctx.inputs.game = 1;
    ctx.inputs.ffm = true;
    ctx.inputs.batchMode = true;
    DrawTable history(Loto6().begin(), Loto6().begin() + 95);
    ctx.state.DrawHistory[1] = history;
    ctx.state.NextDraw[1] = MakeNextDrawRecord(history.back(), DrawWeekdays(1, history.back().drawNo));
    ctx.state.FactorWindows = FactorWindowsOfGame(1);
    BuildFactorCatalogue(ctx);
    ComputeFactorTables(ctx);
    DropIncompleteRows(ctx);
    for (auto& row : ctx.state.FactorTable[1]) row.resize(40);
    std::remove(BfFileName(1, false).c_str());
    setenv("ORVEX_REGRESSION_THREADS", threads, 1);
    if (exact) setenv("ORVEX_EXACT_REGRESSION", "1", 1);
    BfStore store;
    std::string name;
    BfRanking ranking;
    const int added = LoadUpdateBfFile(ctx, store, name, ranking);
    EnvScope::Clear();
    EXPECT_GT(added, 30);
    return store;
  };
  const BfStore serial = build("1", false);
  ASSERT_FALSE(serial.empty());
  EXPECT_EQ(build("6", false), serial);
  EXPECT_EQ(build("1", true), serial);
}

}  // namespace
}  // namespace orvex
