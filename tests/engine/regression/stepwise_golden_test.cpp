// The stepwise regression against golden models computed with R (lm and
// leaps::regsubsets, see tools/mulreg_golden.R): 200 rows, 0/1 and continuous
// targets, 40 factors at kmax 3 and 20 (precomputed), 60 factors at kmax 3
// (direct, as the [B] method runs on real tables), and a count table with
// duplicate, collinear and constant columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/recording_regression_host.h"
#include "engine/regression/stepwise_regression.h"

namespace orvex {
namespace {

// Loads factor and target tables from CSV files, fits all targets of a case with one MulRegFitAll
// call and compares every target with its expected model. ReadExpected groups the expected values
// by case name and target number, and the target number then indexes the fit's outputs. Factor
// choices and model sizes must match exactly, real values within the tolerance of Close.
const std::string kDir = std::string(ORVEX_TEST_DATA) + "/mulreg/";

// Keeps at most the first columns cells of a line, so p = 40 and p = 60 can share factors.csv. No
// heading is skipped: text cells would become a row of zeros. A file that fails to open gives an
// empty table, which the caller's row count check stops.
MulRegTable ReadCsv(const std::string& name, std::size_t columns) {
  std::ifstream in(kDir + name);
  EXPECT_TRUE(in) << name;
  MulRegTable table;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::stringstream ss(line);
    std::string cell;
    while (row.size() < columns && std::getline(ss, cell, ',')) {
      row.push_back(std::strtod(cell.c_str(), nullptr));
    }
    table.push_back(row);
  }
  return table;
}

// order covers kmax steps, while coef and stepR have k entries, as the selection may keep fewer
// factors than it tried.
struct Expected {
  std::vector<int> order;
  int k = 0;
  double intercept = 0;
  std::vector<double> coef, stepR;
};

// case -> target -> expected model
std::map<std::string, std::map<int, Expected>> ReadExpected() {
  std::map<std::string, std::map<int, Expected>> all;
  std::ifstream in(kDir + "expected.csv");
  EXPECT_TRUE(in);
  std::string line;
  std::getline(in, line);  // heading
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string name, target, field, index, value;
    std::getline(ss, name, ',');
    std::getline(ss, target, ',');
    std::getline(ss, field, ',');
    std::getline(ss, index, ',');
    std::getline(ss, value, ',');
    // The first line of a target creates its entry and later ones add to it. List values are
    // appended in file order; the index column is read just to reach the value.
    Expected& e = all[name][std::stoi(target)];
    const double v = std::strtod(value.c_str(), nullptr);
    if (field == "order") e.order.push_back(static_cast<int>(v));
    if (field == "k") e.k = static_cast<int>(v);
    if (field == "intercept") e.intercept = v;
    if (field == "coef") e.coef.push_back(v);
    if (field == "stepr") e.stepR.push_back(v);
  }
  return all;
}

// The margin scales with the expected value: 10 allows about 1e-8, and 0 still allows 1e-12. A NaN
// result fails, since the comparison is then false.
bool Close(double actual, double expected) {
  return std::fabs(actual - expected) <= 1e-9 * std::fabs(expected) + 1e-12;
}

TEST(MulRegGolden, AgreesWithR) {
  // This flag is global, and if left set it would silence failure reports and make the check for
  // an empty host.shown meaningless.
  MulRegErrorSuppressed = false;
  struct Case {
    const char* name;
    const char* factors;
    const char* targets;
    std::size_t p;
    int kmax;
    bool precomputes;
  } cases[] = {
      {"p40k3", "factors.csv", "targets.csv", 40, 3, true},
      {"p40k20", "factors.csv", "targets.csv", 40, 20, true},
      {"p60k3", "factors.csv", "targets.csv", 60, 3, false},
      {"collinear", "collinear_factors.csv", "collinear_targets.csv", 16, 6, true},
  };
  const auto expected = ReadExpected();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Pins which path the rule picks: at kmax 3 it precomputes for 40 factors but not for 60.
    EXPECT_EQ(mulreg::PrecomputeWorthwhile(static_cast<int>(c.p), c.kmax), c.precomputes);
    const MulRegTable x = ReadCsv(c.factors, c.p);
    // 100 is an upper limit on the columns; the real number of targets is checked against the
    // expected models below.
    const MulRegTable y = ReadCsv(c.targets, 100);
    ASSERT_EQ(x.size(), 200u);
    ASSERT_EQ(x[0].size(), c.p);
    ASSERT_EQ(y.size(), 200u);
    const auto& models = expected.at(c.name);
    ASSERT_EQ(models.size(), y[0].size());
    // Both paths must give R's models (on the direct-only case the flag
    // changes nothing).
    for (bool precompute : {true, false}) {
      SCOPED_TRACE(precompute ? "precomputed" : "direct");
      testing::RecordingRegressionHost host;
      MulRegTable fitted;
      std::vector<std::vector<double>> coefs, stepR;
      std::vector<double> intercepts, xm, xv, ym, yv;
      std::vector<std::vector<int>> orders;
      // AIC selection is on with penalty 2.0 and standardising is off, so coefficients and
      // intercepts are in the units of the tables.
      MulRegFitAll(x, y, fitted, coefs, intercepts, orders, stepR, nullptr, nullptr, c.kmax, true,
                   false, true, xm, xv, ym, yv, precompute, 2.0, host);
      EXPECT_TRUE(host.shown.empty());
      for (const auto& [t, e] : models) {
        SCOPED_TRACE("target " + std::to_string(t));
        ASSERT_EQ(e.order.size(), static_cast<std::size_t>(c.kmax));
        // The rest of the order vector is just the arrangement left by the swaps, so the first
        // kmax entries are compared.
        EXPECT_EQ(std::vector<int>(orders[t].begin(), orders[t].begin() + c.kmax), e.order);
        // Fatal on a mismatch, because the loop below indexes coefs[t] up to e.k.
        ASSERT_EQ(coefs[t].size(), static_cast<std::size_t>(e.k));
        EXPECT_PRED2(Close, intercepts[t], e.intercept);
        for (int i = 0; i < e.k; ++i) {
          EXPECT_PRED2(Close, coefs[t][i], e.coef[i]) << i;
          EXPECT_PRED2(Close, stepR[t][i], e.stepR[i]) << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvex
