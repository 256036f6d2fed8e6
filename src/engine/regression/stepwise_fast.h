// The fast path of the stepwise regression's fit set.
//
// MulRegFitAllFast computes what MulRegFitAll computes (each target's chosen
// factors in order of entry, the order vector the steps leave behind,
// coefficients, intercept, step R and the fitted values of the chosen model)
// with far less work:
//
// - the centred cross products of the factors are computed once per table
//   (not once per target) with the same sums in the same row order as the
//   exact version, so they are bit-identical to its matrices;
// - every candidate is scored from the cross products alone: a Cholesky
//   factor of the chosen factors is extended by one column per step and each
//   candidate's residual sum of squares follows from one division
//   (RSS = Syy - b'Sxy), instead of inverting and evaluating every candidate
//   matrix over all rows;
// - wherever the fast score cannot settle what the exact version decides, the
//   candidate is fitted exactly as the exact version fits it (Gauss-Jordan
//   with the absolute pivot tolerance 1e-6 on the unscaled matrix, fitted
//   values over every row, R and AIC from them): candidates near a singular
//   matrix, candidates whose R is within 1e-9 (relative) of the step's best,
//   steps whose AIC is within 1e-9 of the smallest, near-perfect fits;
// - the final model is fitted exactly as the exact version fits it, so its
//   coefficients, intercept and fitted values are bit-identical whenever the
//   chosen factors are the same.
//
// Targets are spread over worker threads and the results assembled in target
// order, so the output does not depend on the thread count. Workers never
// touch the host: the calling thread serves the host's pump (at most every
// 20 ms), watches for cancellation and makes the failure reports, in target
// order, through the one suppression flag MulRegErrorSuppressed.
//
// Calls the fast path does not take (standardising, ragged tables, fewer than
// two rows, values that are not finite or larger than 1e30 in magnitude) go
// to the exact version unchanged. Setting the environment variable
// ORVEX_EXACT_REGRESSION=1 sends every call to the exact version.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/regression/regression_host.h"
#include "engine/regression/stepwise_regression.h"

namespace orvex {

// True when the environment variable ORVEX_EXACT_REGRESSION is set to
// anything other than "" or "0".
bool ExactRegressionRequested();

// Same arguments and results as MulRegFitAll (stepBar is only reset to 0).
// threads: worker threads, 0 for one per core. Returns false when the host
// asked for cancellation; the outputs are then incomplete and must be
// discarded. With ORVEX_EXACT_REGRESSION set it calls MulRegFitAll.
bool MulRegFitAllFast(const MulRegTable& x, const MulRegTable& targets, MulRegTable& fitted,
                      std::vector<std::vector<double>>& coefficients,
                      std::vector<double>& intercepts, std::vector<std::vector<int>>& orders,
                      std::vector<std::vector<double>>& stepR, ProgressBar* targetBar,
                      ProgressBar* stepBar, int kmax, bool aicSelection, bool standardise,
                      bool mapBack, std::vector<double>& xMeans, std::vector<double>& xVariances,
                      std::vector<double>& yMeans, std::vector<double>& yVariances,
                      bool precompute, double penalty,
                      RegressionHost& host = DefaultRegressionHost(), int threads = 0);

namespace fastreg {

// The centred cross products of rows [rowBegin, rowBegin + n) of a factor
// table, shared by every target fitted on those rows.
struct FactorGram {
  const MulRegTable* x = nullptr;  // the factor table (raw values for fitted values)
  int rowBegin = 0;
  int n = 0;
  int p = 0;
  int stride = 0;                  // p rounded up to a multiple of 8
  std::vector<double> means;       // p column means, as Mean() gives them
  std::vector<double> centred;     // n x stride: x - mean, row by row (padding 0)
  std::vector<double> cross;       // p x p: sum over rows of centred products
  // Optional: the raw values column by column, value (i, j) of the table at
  // columns[j * columnStride + i] (i counted from the table's first row, not
  // from rowBegin). The fitted values are then computed on whole columns.
  const double* columns = nullptr;
  std::size_t columnStride = 0;
};

// Whether the fast path takes rows [rowBegin, rowBegin + n) of x: at least
// two rows, every row of the same length p >= 1, every value finite and at
// most 1e30 in magnitude.
bool FastPathTakes(const MulRegTable& x, int rowBegin, int n);

// The cross products use 256-bit vectors where the processor has them (the
// same sums either way). Switches them off or back on (where available);
// returns whether they are on. For the tests.
bool UseWideVectors(bool on);

// Builds the cross products with `threads` workers (0: one per core). The
// result does not depend on the thread count.
void BuildGram(const MulRegTable& x, int rowBegin, int n, FactorGram& gram, int threads = 1);

// One target's model, as MulRegFit hands it back (not standardised).
struct TargetModel {
  std::vector<double> coefficients;  // first k
  std::vector<double> stepR;         // first k
  std::vector<int> order;            // p
  std::vector<double> fitted;        // n
  double intercept = 0.0;
  double yMean = 0.0;
  bool ok = true;                    // false where the exact version reports a failure
  bool faulted = false;              // a floating-point fault: fit it with the exact version
};

// How much of the work was settled by the fast score and how much by exact
// fits (for the benchmark and the agreement report).
struct FitCounters {
  std::int64_t fastCandidates = 0;
  std::int64_t exactCandidates = 0;
  std::int64_t exactSteps = 0;   // steps whose AIC was settled exactly
  // Of exactCandidates: near a singular matrix by the fast test, and in a
  // target whose chosen factors already hold a (near) collinear one.
  std::int64_t exactNearSingular = 0;
  std::int64_t exactAfterCollinear = 0;
};

// Fits one target (n values, y[i] belongs to row rowBegin + i) with kmax, AIC
// selection, the precompute flag (it only decides the failure for n < p, as
// in the exact version) and the penalty.
void FitTarget(const FactorGram& gram, const double* y, int kmax, bool aicSelection,
               bool precompute, double penalty, TargetModel& model,
               FitCounters* counters = nullptr);

// The same with the target's cross products with the centred factors already
// summed (stride values, as FitTarget sums them: over the rows in their order).
void FitTargetWithCross(const FactorGram& gram, const double* y, const double* targetCross,
                        int kmax, bool aicSelection, bool precompute, double penalty,
                        TargetModel& model, FitCounters* counters = nullptr);

// A table column by column: value (i, j) at values[j * rows + i].
struct ColumnTable {
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::vector<double> values;
};
// The first `rows` rows of x column by column (rows of p values each).
void ToColumns(const MulRegTable& x, std::size_t rows, ColumnTable& out);

// The fit set of rows [0, n) of x against the same rows of the targets on
// the calling thread (no host): one model per target column. False, with
// nothing computed, when the fast path does not take these rows (see
// FastPathTakes; the targets' rows must all have the first row's length and
// hold values the fast path takes). A model with `faulted` set must be fitted
// by the exact regression.
// columns (may be absent): x column by column (at least n rows), shared by
// the calls; the same results either way. checkedRows: a count from
// RowsTaken for these tables; windows within it skip the checks of their
// rows (the same answer, without reading every value again).
bool FitSetOfRows(const MulRegTable& x, const MulRegTable& targets, int n, int kmax,
                  bool aicSelection, bool precompute, double penalty,
                  std::vector<TargetModel>& models, FitCounters* counters = nullptr,
                  const ColumnTable* columns = nullptr, std::size_t checkedRows = 0);

// Whether every one of the first n rows of targets has the first row's length
// and holds values the fast path takes.
bool TargetsTaken(const MulRegTable& targets, int n);

// The rows of x and targets the fast path takes from the first on: every n
// with 2 <= n <= the count passes FastPathTakes(x, 0, n) and
// TargetsTaken(targets, n); no larger n does.
std::size_t RowsTaken(const MulRegTable& x, const MulRegTable& targets);

}  // namespace fastreg

}  // namespace orvex
