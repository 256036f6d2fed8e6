// Forward stepwise multiple regression.
//
// For every number of a game a linear model with an intercept is fitted that
// predicts the number's hit column from the candidate factors of the draw.
// Factors enter one at a time, each step taking the candidate that gives the
// largest multiple correlation R (ties: the first in the order tried), and the
// model size is the step with the smallest AIC = n ln(RSS/n) + (k+1) penalty
// (ties: the smaller model).
//
// This is the exact reference version: the order in which candidates are
// tried, the column swaps that decide that order in later steps, the
// tie rules and the 32-bit rule that decides whether the full cross-product
// matrix is computed up front are kept as they are, so that any faster
// implementation can be checked against it model by model.
//
// Everything runs on the caller's thread. Progress, the message-queue pump
// and the failure report go through a RegressionHost.
#pragma once

#include <vector>

#include "engine/regression/regression_host.h"

namespace orvex {

// n rows (draws) of p doubles (factors), or n rows of T targets.
using MulRegTable = std::vector<std::vector<double>>;

// Set for the rest of the run when the user answers Yes to the failure
// report's question; no further failure is reported then.
extern bool MulRegErrorSuppressed;

// Fits one model per target column of `targets` against `x` (never changed:
// every target works on a fresh copy). Sizes every output first: fitted to n
// rows of T, the per-target vectors to T entries, each coefficient and step-R
// vector to kmax and each order vector to p (then every fit hands back its
// coefficients and step R with the chosen model's length k). fitted column t
// receives the fitted values of model t. targetBar: max T, one step per
// target, 0 at the end. stepBar is handed to MulRegFit as its step bar.
void MulRegFitAll(const MulRegTable& x, const MulRegTable& targets, MulRegTable& fitted,
                  std::vector<std::vector<double>>& coefficients, std::vector<double>& intercepts,
                  std::vector<std::vector<int>>& orders, std::vector<std::vector<double>>& stepR,
                  ProgressBar* targetBar, ProgressBar* stepBar, int kmax, bool aicSelection,
                  bool standardise, bool mapBack, std::vector<double>& xMeans,
                  std::vector<double>& xVariances, std::vector<double>& yMeans,
                  std::vector<double>& yVariances, bool precompute, double penalty,
                  RegressionHost& host = DefaultRegressionHost());

// Fits one target. x (n rows of p) and y (n values) are the working copy and
// come back with the columns permuted (and standardised when asked). With no
// rows or no columns nothing is computed, written or reported. Rows of
// different lengths, or a target of another length, are a failure. On failure
// the report goes to the host (unless MulRegErrorSuppressed) and the results
// are handed back all the same: xMeans (p), xVariances (p, only when
// standardising), fitted (n), order (p), coefficients and stepR (the chosen
// model size k), intercept, yMean, and yVariance (only when standardising).
// With standardise and mapBack the fitted values are mapped back to the
// target's scale.
void MulRegFit(MulRegTable& x, std::vector<double>& y, std::vector<double>& fitted,
               std::vector<double>& coefficients, double& intercept, std::vector<int>& order,
               std::vector<double>& stepR, ProgressBar* stepBar, ProgressBar* candidateBar, int kmax,
               bool aicSelection, bool standardise, bool mapBack, std::vector<double>& xMeans,
               std::vector<double>& xVariances, double& yMean, double& yVariance, bool precompute,
               double penalty, RegressionHost& host = DefaultRegressionHost());

// The computation on working arrays: rows (n rows of at least p values) and y
// (n values) are changed in place. fitted, coefficients, order, stepR, xMeans
// and xVariances are sized here (n, p, p, p, p, p); k receives the chosen
// model size (the first k of coefficients, order and stepR are the model).
// Returns false when precomputing with fewer rows than factors (the results
// are complete and usable) and when the computation fails (an exception,
// exhausted memory, a floating-point fault such as division by zero or
// overflow, or arrays too short for n and p).
bool StepwiseRegression(std::vector<std::vector<double>>& rows, std::vector<double>& y,
                        std::vector<double>& fitted, int n, int p, int kmax, bool aicSelection,
                        bool standardise, std::vector<double>& coefficients, double& intercept,
                        std::vector<int>& order, int& k, std::vector<double>& stepR,
                        std::vector<double>& xMeans, std::vector<double>& xVariances,
                        double& yMean, double& yVariance, ProgressBar* stepBar,
                        ProgressBar* candidateBar, bool precompute, double penalty,
                        RegressionHost& host = DefaultRegressionHost());

// Evaluates a model on one row. The model size k is coefficients.size().
// selectByOrder: x holds all p factor values and coefficient i applies to
// x[order[i]]; otherwise x holds the k values of the chosen factors in order.
// A factor index outside x (or an order shorter than k) adds nothing.
double MulRegPredict(const std::vector<double>& x, const std::vector<int>& order,
                     const std::vector<double>& coefficients, double intercept, bool selectByOrder,
                     bool xStandardised, bool standardise, const std::vector<double>& xMeans,
                     const std::vector<double>& xVariances, double yMean, double yVariance);

// Inverts the size x size matrix held in the first size entries of the first
// size rows of a, in place (Gauss-Jordan with partial pivoting; a pivot must
// be larger than tolerance in absolute value, the first of equal ones wins).
// rowLength is the length of the stored rows (at least size); only the first
// size columns are touched. Returns 0, or 1 when the matrix is singular (it is
// then left as far as it was reduced) or a is smaller than size.
int GaussJordanInverse(std::vector<std::vector<double>>& a, int size, int rowLength,
                       double& determinant, double tolerance);

// The routines of the regression, for the tests and for faster versions that
// must agree with this one.
namespace mulreg {

constexpr double kTiny = 1e-50;            // variances and RSS below this count as 0
constexpr double kPivotTolerance = 1e-6;   // GaussJordanInverse tolerance of a fit
constexpr double kLargestAic = 1.7976931348623157e308;

// Whether the full cross-product matrix is computed up front:
// kmax^2 (kmax + 3) (p - kmax) > p (p + 3), in 32-bit signed arithmetic that
// wraps, on the kmax the caller passed (before it is cut to p).
bool PrecomputeWorthwhile(int p, int kmax);

double Mean(const double* v, int n);  // 0 for no values
// Sum of squared deviations from mean divided by n - 1 (no guard: n = 1
// divides by zero, which the fit reports as a failure).
double SampleVariance(const double* v, int n, double mean);
// Stores the mean and sample variance of v; when the variance is at least
// 1e-50, v becomes (v - mean) / sqrt(variance), else it is left unchanged.
void Standardise(double* v, int n, double& mean, double& variance);
// sqrt(var(fitted) / var(y)) with y's variance about yMean; 0 when y's
// variance is below 1e-50.
double MultipleR(const double* fitted, const double* y, int n, double yMean);
// n ln(RSS/n) + (k+1) penalty; the largest double when RSS is below 1e-50.
double ModelAic(const double* y, const double* fitted, int n, int k, double penalty);
// First index of the largest / smallest of v[from..to]; a later entry wins
// only when strictly larger / smaller.
int FirstMaxIndex(const std::vector<double>& v, int from, int to);
int FirstMinIndex(const std::vector<double>& v, int from, int to);
// fitted * sqrt(yVariance) + yMean, in place.
void MapBackFitted(std::vector<double>& fitted, double yMean, double yVariance);

// Sizes the outputs of a fit set of n rows, p factors and t targets as
// MulRegFitAll hands them back: fitted n x t, per target kmax coefficients and
// step R values (none for kmax below 1), an order of p, an intercept, a mean
// and a variance.
void SizeFitSetOutputs(std::size_t n, std::size_t p, std::size_t t, int kmax, MulRegTable& fitted,
                       std::vector<std::vector<double>>& coefficients, std::vector<double>& intercepts,
                       std::vector<std::vector<int>>& orders, std::vector<std::vector<double>>& stepR,
                       std::vector<double>& yMeans, std::vector<double>& yVariances);

// The failure report: unless MulRegErrorSuppressed, shows the failure message
// and asks whether to suppress further reports (Yes sets the flag). In batch
// mode the message is logged instead and nothing is asked.
void ReportFailure(RegressionHost& host);

}  // namespace mulreg

}  // namespace orvex
