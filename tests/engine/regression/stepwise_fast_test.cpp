// The fast fit set against the exact regression: the same chosen factors in
// the same order, the same model sizes, coefficients, intercepts, fitted
// values and step R within 1e-9 relative; a parallel run identical to a serial
// one; failure reports, pumping and cancellation through the host.
#include "engine/regression/stepwise_fast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/recording_regression_host.h"
#include "engine/regression_samples.h"

namespace orvex {
namespace {

struct FitSet {
  MulRegTable fitted;
  std::vector<std::vector<double>> coefs, stepR;
  std::vector<double> intercepts, xm, xv, ym, yv;
  std::vector<std::vector<int>> orders;
  bool complete = true;
  bool operator==(const FitSet&) const = default;
};

using CountingHost = testing::RecordingRegressionHost;

FitSet Exact(const samples::Tables& t, int kmax, RegressionHost& host) {
  FitSet s;
  MulRegFitAll(t.x, t.y, s.fitted, s.coefs, s.intercepts, s.orders, s.stepR, nullptr, nullptr,
               kmax, true, false, true, s.xm, s.xv, s.ym, s.yv, true, 2.0, host);
  return s;
}

FitSet Fast(const samples::Tables& t, int kmax, RegressionHost& host, int threads) {
  FitSet s;
  s.complete = MulRegFitAllFast(t.x, t.y, s.fitted, s.coefs, s.intercepts, s.orders, s.stepR,
                                nullptr, nullptr, kmax, true, false, true, s.xm, s.xv, s.ym, s.yv,
                                true, 2.0, host, threads);
  return s;
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::fabs(b) + 1e-12; }

void ExpectAgreement(const FitSet& fast, const FitSet& exact) {
  ASSERT_TRUE(fast.complete);
  ASSERT_EQ(fast.coefs.size(), exact.coefs.size());
  EXPECT_EQ(fast.xm, exact.xm);
  EXPECT_EQ(fast.ym, exact.ym);
  for (std::size_t t = 0; t < exact.coefs.size(); ++t) {
    SCOPED_TRACE("target " + std::to_string(t));
    const std::size_t k = exact.coefs[t].size();
    ASSERT_EQ(fast.coefs[t].size(), k);
    // The whole order vector: the chosen factors and the arrangement the
    // steps left behind.
    EXPECT_EQ(fast.orders[t], exact.orders[t]);
    EXPECT_PRED2(Near, fast.intercepts[t], exact.intercepts[t]);
    for (std::size_t c = 0; c < k; ++c) {
      EXPECT_PRED2(Near, fast.coefs[t][c], exact.coefs[t][c]) << c;
      EXPECT_PRED2(Near, fast.stepR[t][c], exact.stepR[t][c]) << c;
    }
    for (std::size_t i = 0; i < exact.fitted.size(); ++i) {
      ASSERT_PRED2(Near, fast.fitted[i][t], exact.fitted[i][t]) << "row " << i;
    }
  }
}

class MulRegFast : public ::testing::Test {
 protected:
  void SetUp() override {
    MulRegErrorSuppressed = false;
    unsetenv("ORVEX_EXACT_REGRESSION");
  }
  void TearDown() override {
    MulRegErrorSuppressed = false;
    unsetenv("ORVEX_EXACT_REGRESSION");
  }
};

TEST_F(MulRegFast, AgreesWithTheExactRegression) {
  const DrawTable loto6 =
      samples::ReadShippedDraws(std::string(ORVEX_SOURCE_DIR) + "/data/OL6.dat", 1);
  ASSERT_GT(loto6.size(), 400u);
  struct Case {
    const char* name;
    samples::Tables tables;
    int kmax;
  } cases[] = {
      // Awkward columns and flat targets; direct (kmax 3) and precomputed.
      {"awkward k3", samples::LotoSizedTables(150, 60, 12, 1, true), 3},
      {"awkward k20", samples::LotoSizedTables(150, 60, 12, 2, true), 20},
      // More factors than rows: precomputing reports a failure per target.
      {"short k20", samples::LotoSizedTables(40, 60, 10, 3, true), 20},
      // kmax beyond p.
      {"narrow", samples::LotoSizedTables(80, 20, 9, 4, true), 25},
      // A short stretch of the real Loto6 history with its collinear counts.
      {"history k20", samples::HistoryTables(loto6, 1, 200, 500), 20},
      {"history k3", samples::HistoryTables(loto6, 1, 1000, 1150), 3},
      // The program's own factor tables of the first draws of the history.
      {"program k20", samples::ProgramTables(loto6, 1, false, 360), 20},
      {"program calendar k3", samples::ProgramTables(loto6, 1, true, 300), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.tables.x.size(), 40u);
    CountingHost exactHost, fastHost;
    const FitSet exact = Exact(c.tables, c.kmax, exactHost);
    const FitSet fast = Fast(c.tables, c.kmax, fastHost, 1);
    ExpectAgreement(fast, exact);
    // No target fell back to the exact regression, and most candidates were
    // scored fast.
    fastreg::FactorGram gram;
    fastreg::BuildGram(c.tables.x, 0, static_cast<int>(c.tables.x.size()), gram, 3);
    fastreg::FitCounters counters;
    for (std::size_t j = 0; j < c.tables.y[0].size(); ++j) {
      std::vector<double> y;
      for (const auto& row : c.tables.y) y.push_back(row[j]);
      fastreg::TargetModel model;
      fastreg::FitTarget(gram, y.data(), c.kmax, true, true, 2.0, model, &counters);
      EXPECT_FALSE(model.faulted) << j;
    }
    // (Where every factor enters, the collinear ones end in exact fits.)
    if (2 * c.kmax < static_cast<int>(c.tables.x[0].size())) {
      EXPECT_GT(counters.fastCandidates, 4 * counters.exactCandidates);
    }
    EXPECT_EQ(fastHost.shown.size(), exactHost.shown.size());
    EXPECT_EQ(fastHost.asked.size(), exactHost.asked.size());
    MulRegErrorSuppressed = true;  // quiet from here on
    CountingHost parallelHost;
    EXPECT_EQ(Fast(c.tables, c.kmax, parallelHost, 7), fast);
    MulRegErrorSuppressed = false;
  }
}

TEST_F(MulRegFast, CrossProductsAreTheSameWithAndWithoutWideVectors) {
  const samples::Tables t = samples::LotoSizedTables(97, 37, 3, 8, true);
  fastreg::FactorGram wide, plain;
  const bool on = fastreg::UseWideVectors(true);
  fastreg::BuildGram(t.x, 0, 97, wide, 2);
  fastreg::UseWideVectors(false);
  fastreg::BuildGram(t.x, 0, 97, plain, 3);
  fastreg::UseWideVectors(true);
  EXPECT_EQ(wide.cross, plain.cross);
  if (!on) GTEST_SKIP() << "no 256-bit vectors on this processor";
}

// The rows checked once for a store build's windows take exactly the windows
// the per-window checks take: a value out of range, a NaN or a short row in
// the factors or the targets ends them.
TEST_F(MulRegFast, RowsTakenAgreesWithThePerWindowChecks) {
  struct Case {
    const char* name;
    bool inTargets;
    int row;          // -1: every row usable
    bool shortRow;    // the row loses its last value ...
    double value;     // ... else its second value becomes this
  };
  const Case cases[] = {
      {"clean", false, -1, false, 0.0},
      {"huge factor", false, 6, false, 1e31},
      {"NaN target", true, 4, false, std::nan("")},
      {"short factor row", false, 1, true, 0.0},
      {"short target row", true, 9, true, 0.0},
      {"first row bad", false, 0, false, -1e31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    samples::Tables t = samples::LotoSizedTables(12, 5, 2, 3, true);
    if (c.row >= 0) {
      MulRegTable& m = c.inTargets ? t.y : t.x;
      if (c.shortRow)
        m[c.row].pop_back();
      else
        m[c.row][1] = c.value;
    }
    const std::size_t taken = fastreg::RowsTaken(t.x, t.y);
    for (int n = 0; n <= 12; ++n) {
      const bool each = fastreg::FastPathTakes(t.x, 0, n) && fastreg::TargetsTaken(t.y, n);
      EXPECT_EQ(n >= 2 && static_cast<std::size_t>(n) <= taken, each) << "n = " << n;
    }
  }
}

TEST_F(MulRegFast, FailureReportsFollowTargetOrderAndTheSuppressionFlag) {
  const samples::Tables t = samples::LotoSizedTables(30, 40, 5, 9, false);  // n < p
  CountingHost host;
  host.answerYes = true;  // the first report suppresses the rest
  ASSERT_TRUE(Fast(t, 20, host, 4).complete);
  EXPECT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.asked.size(), 1u);
  EXPECT_TRUE(MulRegErrorSuppressed);
}

TEST_F(MulRegFast, ServesThePumpAndStopsWhenCancelled) {
  const samples::Tables t = samples::LotoSizedTables(400, 120, 43, 5, false);
  CountingHost host;
  host.cancelAfterPumps = 1;
  const FitSet s = Fast(t, 20, host, 1);
  EXPECT_FALSE(s.complete);
  EXPECT_GE(host.pumps, 1);
}

TEST_F(MulRegFast, EnvironmentSelectsTheExactRegression) {
  const samples::Tables t = samples::LotoSizedTables(60, 12, 3, 6, false);
  CountingHost exactHost, fastHost;
  setenv("ORVEX_EXACT_REGRESSION", "1", 1);
  EXPECT_TRUE(ExactRegressionRequested());
  Fast(t, 3, exactHost, 1);
  unsetenv("ORVEX_EXACT_REGRESSION");
  Fast(t, 3, fastHost, 1);
  // The exact regression pumps once per candidate fit (3 targets x 3 steps
  // x about 11 candidates); the fast path at most every 20 ms.
  EXPECT_GE(exactHost.pumps, 90);
  EXPECT_LT(fastHost.pumps, 10);
}

}  // namespace
}  // namespace orvex
