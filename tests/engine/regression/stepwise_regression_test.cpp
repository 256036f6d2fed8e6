#include "engine/regression/stepwise_regression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/text/cp932.h"
#include "engine/recording_regression_host.h"

namespace orvex {
namespace {

using RecordingHost = testing::RecordingRegressionHost;

class RecordingBar : public ProgressBar {
 public:
  std::vector<int> maxima;
  int position = 0;
  int steps = 0;  // sum of StepBy deltas
  void SetMax(int max) override { maxima.push_back(max); }
  void SetPosition(int p) override { position = p; }
  void StepBy(int delta) override {
    position += delta;
    steps += delta;
  }
};

// Every test starts with reports enabled.
class MulReg : public ::testing::Test {
 protected:
  void SetUp() override { MulRegErrorSuppressed = false; }
  void TearDown() override { MulRegErrorSuppressed = false; }
};

// The outputs of one MulRegFit call.
struct FitResult {
  MulRegTable x;
  std::vector<double> y, fitted, coef, stepR, xMeans, xVars;
  std::vector<int> order;
  double intercept = -99, yMean = -99, yVar = -99;
};

struct FitOptions {
  int kmax = 3;
  bool aic = true;
  bool standardise = false;
  bool mapBack = true;
  bool precompute = true;
  double penalty = 2.0;
};

FitResult Fit(const MulRegTable& x, const std::vector<double>& y, const FitOptions& o,
              RegressionHost& host, ProgressBar* stepBar = nullptr,
              ProgressBar* candidateBar = nullptr) {
  FitResult r;
  r.x = x;
  r.y = y;
  MulRegFit(r.x, r.y, r.fitted, r.coef, r.intercept, r.order, r.stepR, stepBar, candidateBar,
            o.kmax, o.aic, o.standardise, o.mapBack, r.xMeans, r.xVars, r.yMean, r.yVar,
            o.precompute, o.penalty, host);
  return r;
}

// n rows of p standard normal factors; y = sum of beta_j x_j + noise.
void MakeData(int n, int p, const std::vector<double>& beta, unsigned seed, MulRegTable& x,
              std::vector<double>& y) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> nd(0.0, 1.0);
  x.assign(n, std::vector<double>(p));
  y.assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < p; ++j) x[i][j] = nd(gen);
    double v = 0.5 * nd(gen) + 10.0;
    for (std::size_t j = 0; j < beta.size(); ++j) v += beta[j] * x[i][j];
    y[i] = v;
  }
}

TEST_F(MulReg, GaussJordanInvertsWithRowExchanges) {
  // The first pivot must come from row 2 (the largest), the second from row 2
  // again after the exchange, so both exchanges are undone as column swaps.
  std::vector<std::vector<double>> a = {{1, 2, 0}, {0, 1, 4}, {3, 0, 1}};
  const auto original = a;
  double det = 0;
  ASSERT_EQ(GaussJordanInverse(a, 3, 3, det, 1e-6), 0);
  EXPECT_NEAR(det, 25.0, 1e-12);  // 1*(1-0) - 2*(0-12) + 0
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double s = 0;
      for (int m = 0; m < 3; ++m) s += original[r][m] * a[m][c];
      EXPECT_NEAR(s, r == c ? 1.0 : 0.0, 1e-14) << r << "," << c;
    }
  }
  // Only the first size columns of longer rows are touched.
  std::vector<std::vector<double>> b = {{2, 0, 7}, {0, 4, 7}};
  ASSERT_EQ(GaussJordanInverse(b, 2, 3, det, 1e-6), 0);
  EXPECT_EQ(b[0], (std::vector<double>{0.5, 0, 7}));
  EXPECT_EQ(b[1], (std::vector<double>{0, 0.25, 7}));
  EXPECT_DOUBLE_EQ(det, 8.0);
}

TEST_F(MulReg, GaussJordanReportsSingular) {
  double det = 0;
  // Second column: nothing above the tolerance on or below the diagonal.
  std::vector<std::vector<double>> a = {{1, 5, 0}, {0, 5e-7, 0}, {0, -1e-6, 1}};
  EXPECT_EQ(GaussJordanInverse(a, 3, 3, det, 1e-6), 1);
  std::vector<std::vector<double>> dup = {{2, 2}, {2, 2}};
  EXPECT_EQ(GaussJordanInverse(dup, 2, 2, det, 1e-6), 1);
  std::vector<std::vector<double>> small = {{1}};
  EXPECT_EQ(GaussJordanInverse(small, 2, 2, det, 1e-6), 1);  // storage too small
}

TEST_F(MulReg, PrecomputeRuleUses32BitArithmeticOnThePassedKmax) {
  struct Case {
    int p, kmax;
    bool expected;
  } cases[] = {
      {216, 20, true}, {216, 3, false}, {223, 20, true}, {223, 3, false},
      {40, 3, true},   {40, 20, true},  {60, 3, false},  {3, 5, false},
      {10, 10, false},
      // 1300^2 * 1303 * 8700 leaves the 32-bit range and wraps to a negative
      // number, so the wide product that would precompute does not.
      {10000, 1300, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mulreg::PrecomputeWorthwhile(c.p, c.kmax), c.expected) << c.p << "/" << c.kmax;
  }
}

TEST_F(MulReg, IndexRoutinesTakeTheFirstOfEqualEntries) {
  const std::vector<double> v = {1, 3, 3, 0, 0, 2};
  EXPECT_EQ(mulreg::FirstMaxIndex(v, 0, 5), 1);
  EXPECT_EQ(mulreg::FirstMaxIndex(v, 2, 5), 2);
  EXPECT_EQ(mulreg::FirstMinIndex(v, 0, 5), 3);
  EXPECT_EQ(mulreg::FirstMinIndex(v, 5, 5), 5);
}

TEST_F(MulReg, RecoversAKnownModel) {
  MulRegTable x;
  std::vector<double> y;
  MakeData(300, 8, {0, 0, 3.0, 0, -2.0, 0, 0, 1.0}, 1, x, y);
  RecordingHost host;
  FitOptions o;
  o.kmax = 6;
  const FitResult r = Fit(x, y, o, host);
  ASSERT_EQ(r.coef.size(), 3u);  // AIC stops at the true size
  EXPECT_EQ(std::vector<int>(r.order.begin(), r.order.begin() + 3), (std::vector<int>{2, 4, 7}));
  EXPECT_NEAR(r.coef[0], 3.0, 0.1);
  EXPECT_NEAR(r.coef[1], -2.0, 0.1);
  EXPECT_NEAR(r.coef[2], 1.0, 0.1);
  EXPECT_NEAR(r.intercept, 10.0, 0.1);
  ASSERT_EQ(r.stepR.size(), 3u);
  EXPECT_LT(r.stepR[0], r.stepR[1]);
  EXPECT_LT(r.stepR[1], r.stepR[2]);
  EXPECT_TRUE(host.shown.empty());
  // The caller's rows come back with the columns in the working order.
  for (int j = 0; j < 8; ++j) EXPECT_EQ(r.x[5][j], x[5][r.order[j]]);
  // Fitted values are the model's predictions of the rows.
  for (int i = 0; i < 300; i += 37) {
    EXPECT_NEAR(MulRegPredict(x[i], r.order, r.coef, r.intercept, true, false, false, r.xMeans,
                              r.xVars, r.yMean, r.yVar),
                r.fitted[i], 1e-12);
  }
  // Without AIC selection the model has kmax factors.
  o.aic = false;
  EXPECT_EQ(Fit(x, y, o, host).coef.size(), 6u);
}

TEST_F(MulReg, TiesInRGoToTheLowerPositionAfterTheSwaps) {
  // Factor 1 enters first. Its step leaves the working order 1, 0, 3, 2 (the
  // step's last candidate, 3, takes factor 1's former place), so of the equal
  // factors 2 and 3 it is 3 that is tried first and wins the second step.
  MulRegTable x;
  std::vector<double> y;
  MakeData(120, 4, {0.2, 4.0, 1.0, 0}, 7, x, y);
  for (auto& row : x) row[3] = row[2];
  for (bool precompute : {true, false}) {
    RecordingHost host;
    FitOptions o;
    o.kmax = 3;
    o.aic = false;
    o.precompute = precompute;
    const FitResult r = Fit(x, y, o, host);
    ASSERT_EQ(r.order.size(), 4u);
    EXPECT_EQ(r.order[0], 1);
    EXPECT_EQ(r.order[1], 3);
    // Factor 2 is now a copy of a chosen factor: singular, R = 0, and it loses
    // to factor 0 although it comes first in the order.
    EXPECT_EQ(r.order[2], 0);
    EXPECT_EQ(r.order[3], 2);
    EXPECT_TRUE(host.shown.empty());
  }
}

TEST_F(MulReg, SingularCandidatesLoseAndASingularRefitIsTheMean) {
  // Every column but the first is constant: after factor 0 every candidate is
  // singular (R = 0, largest AIC), so later steps take the first in order and
  // AIC keeps the one-factor model.
  MulRegTable x;
  std::vector<double> y;
  MakeData(50, 4, {2.0}, 3, x, y);
  for (auto& row : x) row[1] = row[2] = row[3] = 1.0;
  RecordingHost host;
  FitOptions o;
  o.kmax = 3;
  FitResult r = Fit(x, y, o, host);
  ASSERT_EQ(r.coef.size(), 1u);
  EXPECT_EQ(r.order[0], 0);
  // Forced to three factors the refit is singular: coefficients 0, mean.
  o.aic = false;
  r = Fit(x, y, o, host);
  ASSERT_EQ(r.coef.size(), 3u);
  EXPECT_EQ(r.stepR[1], 0.0);
  EXPECT_EQ(r.coef, (std::vector<double>{0, 0, 0}));
  EXPECT_DOUBLE_EQ(r.intercept, r.yMean);
  EXPECT_DOUBLE_EQ(r.fitted[7], r.yMean);
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(MulReg, ConstantTargetTakesTheFirstCandidatesAndOneFactor) {
  // A number never drawn: every R is 0 and every AIC the largest double.
  MulRegTable x;
  std::vector<double> unused;
  MakeData(40, 3, {}, 5, x, unused);
  const std::vector<double> y(40, 0.0);
  RecordingHost host;
  FitOptions o;
  o.kmax = 3;
  const FitResult r = Fit(x, y, o, host);
  // Step 0 takes factor 0 and leaves 2 in its place: order 0, 2, 1; step 1
  // takes the candidate at position 1 (factor 2).
  EXPECT_EQ(r.order, (std::vector<int>{0, 2, 1}));
  ASSERT_EQ(r.coef.size(), 1u);
  EXPECT_EQ(r.coef[0], 0.0);
  EXPECT_EQ(r.intercept, 0.0);
  EXPECT_EQ(r.stepR, (std::vector<double>{0.0}));
  EXPECT_EQ(r.fitted, y);
}

TEST_F(MulReg, KmaxAboveFactorCountIsCut) {
  MulRegTable x;
  std::vector<double> y;
  MakeData(30, 3, {1, 1, 1}, 9, x, y);
  RecordingHost host;
  RecordingBar stepBar, candidateBar;
  FitOptions o;
  o.kmax = 5;
  o.aic = false;
  const FitResult r = Fit(x, y, o, host, &stepBar, &candidateBar);
  EXPECT_EQ(r.coef.size(), 3u);
  // Not precomputed (the rule is false on kmax 5 > p): max kmax, no +3.
  EXPECT_EQ(stepBar.maxima, (std::vector<int>{3}));
  EXPECT_EQ(candidateBar.maxima, (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(MulReg, ProgressAndPump) {
  MulRegTable x;
  std::vector<double> y;
  MakeData(60, 10, {1, 1}, 11, x, y);
  RecordingHost host;
  RecordingBar stepBar, candidateBar;
  FitOptions o;
  o.kmax = 4;  // 16 * 7 * 6 > 130: precomputed
  Fit(x, y, o, host, &stepBar, &candidateBar);
  EXPECT_EQ(stepBar.maxima, (std::vector<int>{4 + 1 + 3}));
  EXPECT_EQ(stepBar.steps, 1 + 2 + 4 + 1);
  EXPECT_EQ(stepBar.position, 0);
  EXPECT_EQ(candidateBar.maxima, (std::vector<int>{10, 9, 8, 7}));
  EXPECT_EQ(candidateBar.steps, 10 + 9 + 8 + 7);
  EXPECT_EQ(candidateBar.position, 0);
  // One pump per candidate fit and per row of the full matrix.
  EXPECT_EQ(host.pumps, 34 + 10);

  // Direct path with standardising: one pump per column, per candidate and
  // per row of every candidate's matrix.
  RecordingHost direct;
  RecordingBar candidates2;
  o.precompute = false;
  o.standardise = true;
  o.kmax = 2;
  o.aic = false;
  Fit(x, y, o, direct, nullptr, &candidates2);
  EXPECT_EQ(candidates2.maxima, (std::vector<int>{10, 10, 9}));
  EXPECT_EQ(direct.pumps, 10 + (10 + 10) + (9 + 9 * 2) + 2);

  // The targets' bar of MulRegFitAll.
  MulRegTable targets(60, std::vector<double>(3));
  for (int i = 0; i < 60; ++i) targets[i] = {y[i], -y[i], x[i][2]};
  MulRegTable fitted;
  std::vector<std::vector<double>> coefs, stepR;
  std::vector<double> intercepts, xm, xv, ym, yv;
  std::vector<std::vector<int>> orders;
  RecordingBar targetBar;
  MulRegFitAll(x, targets, fitted, coefs, intercepts, orders, stepR, &targetBar, nullptr, 3, true,
               false, true, xm, xv, ym, yv, true, 2.0, host);
  EXPECT_EQ(targetBar.maxima, (std::vector<int>{3}));
  EXPECT_EQ(targetBar.steps, 3);
  EXPECT_EQ(targetBar.position, 0);
}

TEST_F(MulReg, FitAllFitsEveryColumnOnAFreshCopy) {
  MulRegTable x;
  std::vector<double> y;
  MakeData(80, 6, {0, 2, 0, 0, 1}, 13, x, y);
  const MulRegTable xCopy = x;
  MulRegTable targets(80);
  for (int i = 0; i < 80; ++i) targets[i] = {y[i], y[i] > 10 ? 1.0 : 0.0, 1.0};
  RecordingHost host;
  MulRegTable fitted;
  std::vector<std::vector<double>> coefs, stepR;
  std::vector<double> intercepts, xm, xv, ym, yv;
  std::vector<std::vector<int>> orders;
  MulRegFitAll(x, targets, fitted, coefs, intercepts, orders, stepR, nullptr, nullptr, 3, true,
               false, true, xm, xv, ym, yv, true, 2.0, host);
  EXPECT_EQ(x, xCopy);
  ASSERT_EQ(coefs.size(), 3u);
  ASSERT_EQ(fitted.size(), 80u);
  ASSERT_EQ(fitted[0].size(), 3u);
  ASSERT_EQ(yv.size(), 3u);
  for (int t = 0; t < 3; ++t) {
    std::vector<double> col;
    for (const auto& row : targets) col.push_back(row[t]);
    const FitResult one = Fit(x, col, FitOptions{}, host);
    EXPECT_EQ(orders[t], one.order) << t;
    EXPECT_EQ(coefs[t], one.coef) << t;
    EXPECT_EQ(stepR[t], one.stepR) << t;
    EXPECT_EQ(intercepts[t], one.intercept) << t;
    EXPECT_EQ(ym[t], one.yMean) << t;
    for (int i = 0; i < 80; ++i) EXPECT_EQ(fitted[i][t], one.fitted[i]);
  }
  EXPECT_EQ(coefs[2].size(), 1u);  // constant target
  EXPECT_EQ(xm.size(), 6u);
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(MulReg, PrecomputedAndDirectPathsGiveTheSameModels) {
  MulRegTable x;
  std::vector<double> y;
  MakeData(100, 12, {0.3, 0, 0.2, 0, 0, 0.4, 0, 0, 0.1, 0.05}, 17, x, y);
  for (auto& row : x) row[11] = row[0] + row[2];  // a collinear column
  for (int kmax : {3, 8}) {
    RecordingHost host;
    FitOptions o;
    o.kmax = kmax;
    o.aic = false;
    const FitResult a = Fit(x, y, o, host);
    o.precompute = false;
    const FitResult b = Fit(x, y, o, host);
    EXPECT_EQ(a.order, b.order);
    ASSERT_EQ(a.coef.size(), b.coef.size());
    for (std::size_t c = 0; c < a.coef.size(); ++c) EXPECT_DOUBLE_EQ(a.coef[c], b.coef[c]);
    EXPECT_DOUBLE_EQ(a.intercept, b.intercept);
    for (std::size_t c = 0; c < a.stepR.size(); ++c) EXPECT_DOUBLE_EQ(a.stepR[c], b.stepR[c]);
  }
}

TEST_F(MulReg, FailureReportAndSuppression) {
  // Precomputing with fewer rows than factors: reported, results still there.
  MulRegTable x;
  std::vector<double> y;
  MakeData(8, 10, {1, 0, 0, 1}, 19, x, y);
  FitOptions o;
  o.kmax = 3;  // 9 * 6 * 7 > 130: precomputed
  RecordingHost host;
  const FitResult r = Fit(x, y, o, host);
  ASSERT_EQ(host.shown, (std::vector<std::string>{"MULREG ERROR(insufficient data or some exception)"}));
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(host.asked[0],
            cp932::FromUtf8("この起動中において、以後この情報画面を表示しない場合は「はい(Y)」を、\n"
                            "表示する場合は「いいえ(N)を」を指定して下さい。"));
  EXPECT_FALSE(r.coef.empty());
  EXPECT_EQ(r.fitted.size(), 8u);
  EXPECT_FALSE(MulRegErrorSuppressed);

  // No: asked again next time. Yes: silent for the rest of the run.
  host.answerYes = true;
  Fit(x, y, o, host);
  EXPECT_EQ(host.asked.size(), 2u);
  EXPECT_TRUE(MulRegErrorSuppressed);
  Fit(x, y, o, host);
  EXPECT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.asked.size(), 2u);

  // The same data without precomputation is no failure.
  MulRegErrorSuppressed = false;
  o.precompute = false;
  RecordingHost quiet;
  Fit(x, y, o, quiet);
  EXPECT_TRUE(quiet.shown.empty());

  // Batch mode: logged, never asked.
  o.precompute = true;
  RecordingHost batch;
  batch.batch = true;
  Fit(x, y, o, batch);
  EXPECT_TRUE(batch.shown.empty());
  EXPECT_TRUE(batch.asked.empty());
  EXPECT_EQ(batch.logged, (std::vector<std::string>{"MULREG ERROR(insufficient data or some exception)"}));

  // The box and the question a host sends out are notices, so that an
  // unattended run does not count them among its failures.
  struct Sink : MessageSink {
    std::vector<MessageRequest> shown;
    MsgAnswer Show(const MessageRequest& r) override {
      shown.push_back(r);
      return r.nonInteractive;
    }
    void Log(const std::string&) override {}
  } sink;
  SetMessageSink(&sink);
  MulRegErrorSuppressed = false;
  Fit(x, y, o, DefaultRegressionHost());
  SetMessageSink(nullptr);
  ASSERT_EQ(sink.shown.size(), 2u);
  EXPECT_EQ(sink.shown[0].text, "MULREG ERROR(insufficient data or some exception)");
  EXPECT_EQ(sink.shown[1].buttons, MsgButtons::YesNo);
  EXPECT_TRUE(sink.shown[0].notice && sink.shown[1].notice);
}

TEST_F(MulReg, BadShapesAndEmptyTables) {
  RecordingHost host;
  FitOptions o;
  // No rows or no columns: nothing written, nothing reported.
  for (const MulRegTable& empty : {MulRegTable{}, MulRegTable{{}, {}}}) {
    FitResult r;
    r.x = empty;
    r.coef = {42};
    r.order = {7};
    r.fitted = {5};
    MulRegFit(r.x, r.y, r.fitted, r.coef, r.intercept, r.order, r.stepR, nullptr, nullptr, 3,
              true, false, true, r.xMeans, r.xVars, r.yMean, r.yVar, true, 2.0, host);
    EXPECT_EQ(r.coef, (std::vector<double>{42}));
    EXPECT_EQ(r.order, (std::vector<int>{7}));
    EXPECT_EQ(r.fitted, (std::vector<double>{5}));
    EXPECT_EQ(r.intercept, -99);
  }
  EXPECT_TRUE(host.shown.empty());

  // Rows of different lengths, or a target of another length: reported, not read.
  const MulRegTable ragged = {{1, 2, 3}, {4, 5}, {7, 8, 9}, {1, 0, 1}};
  FitResult r = Fit(ragged, {1, 2, 3, 4}, o, host);
  EXPECT_TRUE(r.coef.empty());
  EXPECT_EQ(host.shown.size(), 1u);
  const MulRegTable square = {{1, 2}, {4, 5}, {7, 9}, {1, 0}};
  r = Fit(square, {1, 2, 3}, o, host);
  EXPECT_EQ(host.shown.size(), 2u);

  // MulRegFitAll with a short target row: that target fails, the others fit.
  MulRegTable x;
  std::vector<double> y;
  MakeData(30, 3, {1}, 23, x, y);
  MulRegTable targets(30);
  for (int i = 0; i < 30; ++i) targets[i] = {y[i], y[i]};
  targets[4].pop_back();
  MulRegTable fitted;
  std::vector<std::vector<double>> coefs, stepR;
  std::vector<double> intercepts, xm, xv, ym, yv;
  std::vector<std::vector<int>> orders;
  MulRegFitAll(x, targets, fitted, coefs, intercepts, orders, stepR, nullptr, nullptr, 2, true,
               false, true, xm, xv, ym, yv, true, 2.0, host);
  EXPECT_EQ(host.shown.size(), 3u);
  EXPECT_EQ(orders[0][0], 0);
  EXPECT_EQ(coefs[1].size(), 2u);  // as sized, never fitted
  EXPECT_EQ(fitted[4][1], 0.0);
}

TEST_F(MulReg, FloatingPointFaultIsAFailure) {
  // A factor holding the missing-value marker overflows the cross products.
  MulRegTable x;
  std::vector<double> y;
  MakeData(30, 3, {1, 1}, 29, x, y);
  x[3][1] = 1e306;
  RecordingHost host;
  Fit(x, y, FitOptions{}, host);
  EXPECT_EQ(host.shown.size(), 1u);
}

TEST_F(MulReg, StandardisedFitMatchesThePlainOne) {
  MulRegTable x;
  std::vector<double> y;
  MakeData(150, 6, {0, 1.5, 0, -0.7, 0.4}, 31, x, y);
  for (int i = 0; i < 150; ++i) {
    x[i][0] = x[i][0] * 40 + 300;  // scale must not matter
    x[i][5] = 3.0;                 // constant column: used unscaled
  }
  RecordingHost host;
  FitOptions o;
  o.kmax = 4;
  const FitResult plain = Fit(x, y, o, host);
  o.standardise = true;
  const FitResult st = Fit(x, y, o, host);
  EXPECT_EQ(st.order, plain.order);
  ASSERT_EQ(st.coef.size(), plain.coef.size());
  EXPECT_EQ(st.intercept, 0.0);
  EXPECT_NEAR(st.yMean, plain.yMean, 1e-12);
  EXPECT_EQ(st.xVars.size(), 6u);
  EXPECT_EQ(st.xVars[5], 0.0);
  EXPECT_EQ(st.xMeans[5], 3.0);
  // The working rows come back standardised, the constant column untouched.
  const int constPos = static_cast<int>(std::find(st.order.begin(), st.order.end(), 5) - st.order.begin());
  EXPECT_EQ(st.x[10][constPos], 3.0);
  double sum = 0;
  for (double v : st.y) sum += v;
  EXPECT_NEAR(sum, 0.0, 1e-9);
  // Mapped back, the fitted values are those of the plain fit, and the
  // standardised model predicts the same from raw or standardised rows.
  for (int i = 0; i < 150; i += 13) {
    EXPECT_NEAR(st.fitted[i], plain.fitted[i], 1e-9);
    EXPECT_NEAR(MulRegPredict(x[i], st.order, st.coef, st.intercept, true, false, true, st.xMeans,
                              st.xVars, st.yMean, st.yVar),
                plain.fitted[i], 1e-9);
    std::vector<double> chosen;
    for (std::size_t c = 0; c < st.coef.size(); ++c) chosen.push_back(st.x[i][c]);
    EXPECT_NEAR(MulRegPredict(chosen, st.order, st.coef, 0.0, false, true, true, st.xMeans,
                              st.xVars, st.yMean, st.yVar),
                plain.fitted[i], 1e-9);
  }
  // Without mapping back the fitted values stay in standard units.
  o.mapBack = false;
  const FitResult raw = Fit(x, y, o, host);
  EXPECT_NEAR(raw.fitted[3] * std::sqrt(raw.yVar) + raw.yMean, plain.fitted[3], 1e-9);
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(MulReg, PredictSelectsAndStandardises) {
  const std::vector<int> order = {2, 0, 1};
  const std::vector<double> coef = {2.0, -1.0};
  const std::vector<double> row = {10, 20, 30};
  const std::vector<double> none;
  EXPECT_DOUBLE_EQ(MulRegPredict(row, order, coef, 1.0, true, false, false, none, none, 0, 0),
                   1 + 2 * 30 - 10);
  EXPECT_DOUBLE_EQ(MulRegPredict({30, 10}, order, coef, 1.0, false, false, false, none, none, 0, 0),
                   1 + 2 * 30 - 10);
  // A factor index outside the row adds nothing.
  EXPECT_DOUBLE_EQ(MulRegPredict({10, 20}, order, coef, 1.0, true, false, false, none, none, 0, 0),
                   1 - 10);
  EXPECT_DOUBLE_EQ(MulRegPredict(row, {5, -1}, coef, 1.0, true, false, false, none, none, 0, 0), 1);
  // Standardising: factor 2 scaled, factor 0 (no variance) left as it is;
  // the result is mapped to the target's scale.
  const std::vector<double> means = {4, 0, 26};
  const std::vector<double> vars = {0, 1, 16};
  EXPECT_DOUBLE_EQ(MulRegPredict(row, order, coef, 0.0, true, false, true, means, vars, 5, 9),
                   5 + 3 * (2 * 1.0 - 10));
  // Already standardised values are only mapped back.
  EXPECT_DOUBLE_EQ(MulRegPredict({1, 2}, order, coef, 0.0, false, true, true, means, vars, 5, 9),
                   5 + 3 * (2 - 2));
}

}  // namespace
}  // namespace orvex
