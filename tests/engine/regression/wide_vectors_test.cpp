// The fast regression's 256-bit kernels against their plain twins: with the
// wide vectors switched off every result is the same, byte for byte. The
// factors' cross products (on the calling thread, in runs of rows, and on
// workers), the targets' cross products (both ways too), the Cholesky row of
// a factor's entry (the step R of the fast scores) and the scaled column
// additions of the fitted values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/recording_regression_host.h"
#include "engine/regression/stepwise_fast.h"
#include "engine/regression_samples.h"

namespace orvex {
namespace {

// Byte equality: -0.0 and 0.0 differ, a NaN equals its own bytes.
void ExpectSameBytes(const std::vector<double>& wide, const std::vector<double>& plain,
                     const std::string& what) {
  ASSERT_EQ(wide.size(), plain.size()) << what;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (std::memcmp(&wide[i], &plain[i], sizeof(double)) != 0) {
      ADD_FAILURE() << what << "[" << i << "]: " << wide[i] << " with wide vectors, " << plain[i]
                    << " without";
      return;
    }
  }
}

void ExpectSameBytes(const std::vector<std::vector<double>>& wide,
                     const std::vector<std::vector<double>>& plain, const std::string& what) {
  ASSERT_EQ(wide.size(), plain.size()) << what;
  for (std::size_t j = 0; j < wide.size(); ++j)
    ExpectSameBytes(wide[j], plain[j], what + " " + std::to_string(j));
}

struct Results {
  std::vector<double> crossOneThread, crossWorkers;  // the factors' cross products
  // The fit set of a store window: one thread, the factors column by column.
  std::vector<fastreg::TargetModel> window;
  fastreg::FitCounters counters;
  // The fit set of an analysis on workers.
  MulRegTable fitted;
  std::vector<std::vector<double>> coefs, stepR;
  std::vector<double> intercepts;
  std::vector<std::vector<int>> orders;
};

Results RunAll(const samples::Tables& t, int kmax) {
  Results r;
  const int n = static_cast<int>(t.x.size());
  fastreg::FactorGram one, many;
  fastreg::BuildGram(t.x, 0, n, one, 1);
  fastreg::BuildGram(t.x, 0, n, many, 4);
  r.crossOneThread = one.cross;
  r.crossWorkers = many.cross;
  fastreg::ColumnTable columns;
  fastreg::ToColumns(t.x, t.x.size(), columns);
  EXPECT_TRUE(fastreg::FitSetOfRows(t.x, t.y, n, kmax, true, true, 2.0, r.window, &r.counters,
                                    &columns));
  testing::RecordingRegressionHost host;
  std::vector<double> xm, xv, ym, yv;
  EXPECT_TRUE(MulRegFitAllFast(t.x, t.y, r.fitted, r.coefs, r.intercepts, r.orders, r.stepR,
                               nullptr, nullptr, kmax, true, false, true, xm, xv, ym, yv, true,
                               2.0, host, 4));
  return r;
}

TEST(WideVectors, EveryKernelGivesThePlainTwinsBytes) {
  struct Case {
    const char* name;
    int rows, factors, numbers, kmax;
  };
  // Factor counts that fill no whole vector, row counts that leave a tail of
  // the column additions, target counts that leave a block part empty; the
  // first case's rows are summed in three runs on one thread.
  const Case cases[] = {
      {"600 rows in runs, 130 factors, 11 targets", 600, 130, 11, 12},
      {"45 rows, 13 factors, 7 targets", 45, 13, 7, 6},
  };
  const bool available = fastreg::UseWideVectors(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const samples::Tables t = samples::LotoSizedTables(c.rows, c.factors, c.numbers, 11, false);
    fastreg::UseWideVectors(true);
    const Results wide = RunAll(t, c.kmax);
    fastreg::UseWideVectors(false);
    const Results plain = RunAll(t, c.kmax);
    fastreg::UseWideVectors(true);
    // The entries came from fast scores, so the step R carry the Cholesky
    // rows.
    EXPECT_GT(plain.counters.fastCandidates, 10 * plain.counters.exactCandidates);

    ExpectSameBytes(wide.crossOneThread, plain.crossOneThread, "cross products, one thread");
    ExpectSameBytes(wide.crossWorkers, plain.crossWorkers, "cross products, workers");
    ASSERT_EQ(wide.window.size(), plain.window.size());
    for (std::size_t j = 0; j < wide.window.size(); ++j) {
      const std::string target = "window target " + std::to_string(j) + " ";
      const fastreg::TargetModel& w = wide.window[j];
      const fastreg::TargetModel& p = plain.window[j];
      EXPECT_EQ(w.order, p.order) << target;
      ExpectSameBytes(w.coefficients, p.coefficients, target + "coefficients");
      ExpectSameBytes(w.stepR, p.stepR, target + "step R");
      ExpectSameBytes(w.fitted, p.fitted, target + "fitted");
      ExpectSameBytes(std::vector<double>{w.intercept}, std::vector<double>{p.intercept},
                      target + "intercept");
    }
    EXPECT_EQ(wide.orders, plain.orders);
    ExpectSameBytes(wide.coefs, plain.coefs, "workers' coefficients");
    ExpectSameBytes(wide.stepR, plain.stepR, "workers' step R");
    ExpectSameBytes(wide.fitted, plain.fitted, "workers' fitted");
    ExpectSameBytes(wide.intercepts, plain.intercepts, "workers' intercepts");
  }
  if (!available) GTEST_SKIP() << "no 256-bit vectors on this processor: both runs were plain";
}

}  // namespace
}  // namespace orvex
