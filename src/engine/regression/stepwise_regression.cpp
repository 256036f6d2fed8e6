#include "engine/regression/stepwise_regression.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/text/cp932.h"

namespace orvex {

bool MulRegErrorSuppressed = false;

namespace mulreg {

bool PrecomputeWorthwhile(int p, int kmax) {
  // The rule was designed for 32-bit signed integers; products that leave the
  // range wrap as they do there.
  auto add = [](int a, int b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  };
  auto mul = [](int a, int b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
  };
  const std::int32_t lhs = mul(mul(mul(kmax, kmax), add(kmax, 3)), add(p, -kmax));
  const std::int32_t rhs = mul(p, add(p, 3));
  return lhs > rhs;
}

double Mean(const double* v, int n) {
  if (n <= 0) return 0.0;
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += v[i];
  return s / n;
}

double SampleVariance(const double* v, int n, double mean) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = v[i] - mean;
    s += d * d;
  }
  return s / (n - 1);
}

void Standardise(double* v, int n, double& mean, double& variance) {
  mean = Mean(v, n);
  variance = SampleVariance(v, n, mean);
  if (variance >= kTiny) {
    const double sd = std::sqrt(variance);
    for (int i = 0; i < n; ++i) v[i] = (v[i] - mean) / sd;
  }
}

// The fitted values' variance is taken about their own mean (which equals the
// target's mean up to rounding in a least-squares fit with an intercept).
double MultipleR(const double* fitted, const double* y, int n, double yMean) {
  const double vy = SampleVariance(y, n, yMean);
  if (vy < kTiny) return 0.0;
  const double vf = SampleVariance(fitted, n, Mean(fitted, n));
  return std::sqrt(vf / vy);
}

double ModelAic(const double* y, const double* fitted, int n, int k, double penalty) {
  double rss = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = y[i] - fitted[i];
    rss += d * d;
  }
  if (rss < kTiny) return kLargestAic;
  return n * std::log(rss / n) + (k + 1) * penalty;
}

int FirstMaxIndex(const std::vector<double>& v, int from, int to) {
  int best = from;
  for (int i = from + 1; i <= to; ++i) {
    if (v[i] > v[best]) best = i;
  }
  return best;
}

int FirstMinIndex(const std::vector<double>& v, int from, int to) {
  int best = from;
  for (int i = from + 1; i <= to; ++i) {
    if (v[i] < v[best]) best = i;
  }
  return best;
}

void MapBackFitted(std::vector<double>& fitted, double yMean, double yVariance) {
  const double sd = std::sqrt(yVariance);
  for (double& f : fitted) f = f * sd + yMean;
}

void SizeFitSetOutputs(std::size_t n, std::size_t p, std::size_t t, int kmax, MulRegTable& fitted,
                       std::vector<std::vector<double>>& coefficients, std::vector<double>& intercepts,
                       std::vector<std::vector<int>>& orders, std::vector<std::vector<double>>& stepR,
                       std::vector<double>& yMeans, std::vector<double>& yVariances) {
  const std::size_t kmaxSize = kmax > 0 ? static_cast<std::size_t>(kmax) : 0;
  fitted.resize(n);
  for (auto& row : fitted) row.resize(t);
  coefficients.resize(t);
  intercepts.resize(t);
  orders.resize(t);
  stepR.resize(t);
  for (std::size_t j = 0; j < t; ++j) {
    coefficients[j].resize(kmaxSize);
    stepR[j].resize(kmaxSize);
    orders[j].resize(p);
  }
  yMeans.resize(t);
  yVariances.resize(t);
}

void ReportFailure(RegressionHost& host) {
  if (MulRegErrorSuppressed) return;
  static const std::string kFailure = "MULREG ERROR(insufficient data or some exception)";
  if (host.BatchMode() && !host.RecordsBoxes()) {
    host.Log(kFailure);
    return;
  }
  host.ShowMessage(kFailure);
  if (host.AskYesNo(CP932("この起動中において、以後この情報画面を表示しない場合は「はい(Y)」を、\n"
                          "表示する場合は「いいえ(N)を」を指定して下さい。"))) {
    MulRegErrorSuppressed = true;
  }
}

}  // namespace mulreg

namespace {

using namespace mulreg;

constexpr int kFpFaults = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

// Saves the caller's floating-point status flags, clears them for the fit and
// puts them back at the end. A fault raised by the fit itself (a division by
// zero, an invalid operation, an overflow) makes the fit a failure, as an
// arithmetic exception would.
class FpFaultWatch {
 public:
  FpFaultWatch() {
    std::fegetexceptflag(&saved_, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  ~FpFaultWatch() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
  bool Faulted() const { return std::fetestexcept(kFpFaults) != 0; }

 private:
  std::fexcept_t saved_;
};

// The working state of one StepwiseRegression. The factor data are held
// column by column, so that exchanging two working columns is an exchange of
// two vectors; every sum runs over the rows in their order, exactly as over
// row arrays.
class Stepwise {
 public:
  Stepwise(std::vector<double>& y, std::vector<double>& fitted, std::vector<double>& coefficients,
           double& intercept, std::vector<int>& order, RegressionHost& host, int n, int p)
      : y_(y), fitted_(fitted), coef_(coefficients), intercept_(intercept), order_(order),
        host_(host), n_(n), p_(p) {}

  std::vector<std::vector<double>> cols;  // p working columns of n values
  std::vector<double> colMean;            // mean of every working column
  double yMean = 0.0;                     // mean of the working target
  bool precompute = false;

  void AllocateMatrices() {
    cur_.assign(p_, std::vector<double>(p_, 0.0));
    curY_.assign(p_, 0.0);
    if (precompute) {
      full_.assign(p_, std::vector<double>(p_, 0.0));
      fullY_.assign(p_, 0.0);
    }
  }
  void ReleaseMatrices() {
    std::vector<std::vector<double>>().swap(cur_);
    std::vector<std::vector<double>>().swap(full_);
    std::vector<double>().swap(curY_);
    std::vector<double>().swap(fullY_);
  }

  void PrecomputeTargetProducts() { CrossProductsWithTarget(p_, fullY_); }
  void PrecomputeMatrix() { CrossProductMatrix(p_, full_); }

  // Exchanges working columns a and b with their means and order entries.
  void SwapColumns(int a, int b) {
    std::swap(cols[a], cols[b]);
    std::swap(colMean[a], colMean[b]);
    std::swap(order_[a], order_[b]);
  }

  // Cross-product matrix and target cross products of positions 0..k-1.
  void Build(int k) {
    if (precompute) {
      SubMatrixByOrder(k);
    } else {
      CrossProductMatrix(k, cur_);
      CrossProductsWithTarget(k, curY_);
    }
  }

  // Fits positions 0..k-1 from the matrix that Build left; sets coefficients,
  // intercept and fitted values, and gives R and AIC. A singular matrix gives
  // coefficients 0, the target mean as intercept and as every fitted value,
  // R = 0 and the largest AIC, so that it loses to every regular candidate.
  void FitCandidate(int k, double penalty, double& r, double& aic) {
    intercept_ = yMean;
    double det = 0.0;
    if (k > 0 && GaussJordanInverse(cur_, k, p_, det, kPivotTolerance) != 0) {
      for (int c = 0; c < k; ++c) coef_[c] = 0.0;
      for (int i = 0; i < n_; ++i) fitted_[i] = yMean;
      r = 0.0;
      aic = kLargestAic;
      return;
    }
    // b = inverse x target cross products.
    for (int a = 0; a < k; ++a) {
      double s = 0.0;
      for (int c = 0; c < k; ++c) s += cur_[a][c] * curY_[c];
      b_[a] = s;
    }
    for (int c = 0; c < k; ++c) {
      curY_[c] = b_[c];
      coef_[c] = b_[c];
      intercept_ -= b_[c] * colMean[c];
    }
    FittedValues(k);
    r = MultipleR(fitted_.data(), y_.data(), n_, yMean);
    aic = ModelAic(y_.data(), fitted_.data(), n_, k, penalty);
  }

  void PrepareSolver() { b_.assign(p_, 0.0); }

  void Pump() {
    // The host's own arithmetic must not count as a fault of the fit.
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    host_.Pump();
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
  }

 private:
  void CrossProductsWithTarget(int k, std::vector<double>& out) {
    for (int a = 0; a < k; ++a) {
      const double* xa = cols[a].data();
      const double ma = colMean[a];
      double s = 0.0;
      for (int i = 0; i < n_; ++i) s += (xa[i] - ma) * (y_[i] - yMean);
      out[a] = s;
    }
  }

  void CrossProductMatrix(int k, std::vector<std::vector<double>>& out) {
    for (int a = 0; a < k; ++a) {
      const double* xa = cols[a].data();
      const double ma = colMean[a];
      for (int b = a; b < k; ++b) {
        const double* xb = cols[b].data();
        const double mb = colMean[b];
        double s = 0.0;
        for (int i = 0; i < n_; ++i) s += (xa[i] - ma) * (xb[i] - mb);
        out[a][b] = s;
        out[b][a] = s;
      }
      Pump();
    }
  }

  void SubMatrixByOrder(int k) {
    for (int a = 0; a < k; ++a) {
      const std::vector<double>& row = full_[order_[a]];
      for (int b = 0; b < k; ++b) cur_[a][b] = row[order_[b]];
      curY_[a] = fullY_[order_[a]];
    }
  }

  // intercept + sum of b_c x_c, accumulated from the intercept in column order.
  void FittedValues(int k) {
    for (int i = 0; i < n_; ++i) {
      double f = intercept_;
      for (int c = 0; c < k; ++c) f += coef_[c] * cols[c][i];
      fitted_[i] = f;
    }
  }

  std::vector<double>& y_;
  std::vector<double>& fitted_;
  std::vector<double>& coef_;
  double& intercept_;
  std::vector<int>& order_;
  RegressionHost& host_;
  const int n_;
  const int p_;
  std::vector<std::vector<double>> full_, cur_;
  std::vector<double> fullY_, curY_, b_;
};

void BarMax(ProgressBar* bar, int max) {
  if (bar) bar->SetMax(max);
}
void BarPosition(ProgressBar* bar, int position) {
  if (bar) bar->SetPosition(position);
}
void BarStep(ProgressBar* bar, int delta) {
  if (bar) bar->StepBy(delta);
}

}  // namespace

bool StepwiseRegression(std::vector<std::vector<double>>& rows, std::vector<double>& y,
                        std::vector<double>& fitted, int n, int p, int kmax, bool aicSelection,
                        bool standardise, std::vector<double>& coefficients, double& intercept,
                        std::vector<int>& order, int& k, std::vector<double>& stepR,
                        std::vector<double>& xMeans, std::vector<double>& xVariances,
                        double& yMean, double& yVariance, ProgressBar* stepBar,
                        ProgressBar* candidateBar, bool precompute, double penalty,
                        RegressionHost& host) {
  bool ok = true;
  k = 0;
  FpFaultWatch fpWatch;
  Stepwise w(y, fitted, coefficients, intercept, order, host, n, p);
  bool haveColumns = false;
  try {
    if (n < 0 || p < 0 || rows.size() < static_cast<std::size_t>(n) ||
        y.size() < static_cast<std::size_t>(n)) {
      throw std::invalid_argument("arrays shorter than n");
    }
    for (int i = 0; i < n; ++i) {
      if (rows[i].size() < static_cast<std::size_t>(p)) throw std::invalid_argument("short row");
    }
    fitted.assign(n, 0.0);
    coefficients.assign(p, 0.0);
    order.assign(p, 0);
    stepR.assign(p, 0.0);
    xMeans.resize(p);
    xVariances.resize(p);
    w.cols.assign(p, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < p; ++j) w.cols[j][i] = rows[i][j];
    }
    haveColumns = true;

    // Standardise the target and every factor column; the means and variances
    // stored are those of the data passed in.
    if (standardise) {
      Standardise(y.data(), n, yMean, yVariance);
      BarMax(candidateBar, p);
      BarPosition(candidateBar, 0);
      for (int j = 0; j < p; ++j) {
        Standardise(w.cols[j].data(), n, xMeans[j], xVariances[j]);
        BarStep(candidateBar, 1);
        w.Pump();
      }
      BarPosition(candidateBar, 0);
    }

    w.yMean = Mean(y.data(), n);
    w.colMean.resize(p);
    for (int j = 0; j < p; ++j) w.colMean[j] = Mean(w.cols[j].data(), n);
    if (!standardise) {
      yMean = w.yMean;
      for (int j = 0; j < p; ++j) xMeans[j] = w.colMean[j];
    }

    for (int j = 0; j < p; ++j) order[j] = j;

    w.precompute = precompute && PrecomputeWorthwhile(p, kmax);
    if (w.precompute && n < p) ok = false;  // reported; the results are still complete

    if (kmax > p) kmax = p;
    if (kmax < 0) kmax = 0;
    BarMax(stepBar, kmax + (aicSelection ? 1 : 0) + (w.precompute ? 3 : 0));
    BarPosition(stepBar, 0);

    w.AllocateMatrices();
    w.PrepareSolver();
    if (w.precompute) {
      w.PrecomputeTargetProducts();
      BarStep(stepBar, 1);
      w.PrecomputeMatrix();
      BarStep(stepBar, 2);
    }

    std::vector<double> candR(p, 0.0), candAic(p, 0.0), stepAic(kmax, 0.0);
    for (int i = 0; i < kmax; ++i) {
      BarMax(candidateBar, p - i);
      BarPosition(candidateBar, 0);
      // Candidate j is tried at position i; the swaps leave the last candidate
      // at position i and move every other one a position further on.
      for (int j = i; j < p; ++j) {
        if (j != i) w.SwapColumns(i, j);
        w.Build(i + 1);
        w.FitCandidate(i + 1, penalty, candR[j], candAic[j]);
        BarStep(candidateBar, 1);
        w.Pump();
      }
      const int best = FirstMaxIndex(candR, i, p - 1);
      // Candidate best now sits at best + 1 (the last one at i).
      if (best != p - 1) w.SwapColumns(i, best + 1);
      stepR[i] = candR[best];
      stepAic[i] = candAic[best];
      BarStep(stepBar, 1);
      BarPosition(candidateBar, 0);
    }

    if (kmax == 0) {
      k = 0;
    } else {
      k = aicSelection ? FirstMinIndex(stepAic, 0, kmax - 1) + 1 : kmax;
    }
    double r = 0.0, aic = 0.0;
    w.Build(k);
    w.FitCandidate(k, penalty, r, aic);
    BarStep(stepBar, 1);

    if (standardise) intercept = 0.0;
  } catch (...) {
    ok = false;
  }

  // The caller's rows come back with the columns as the steps left them.
  if (haveColumns) {
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < p; ++j) rows[i][j] = w.cols[j][i];
    }
  }
  w.ReleaseMatrices();
  BarPosition(stepBar, 0);
  BarPosition(candidateBar, 0);
  if (fpWatch.Faulted()) ok = false;
  return ok;
}

void MulRegFit(MulRegTable& x, std::vector<double>& y, std::vector<double>& fitted,
               std::vector<double>& coefficients, double& intercept, std::vector<int>& order,
               std::vector<double>& stepR, ProgressBar* stepBar, ProgressBar* candidateBar, int kmax,
               bool aicSelection, bool standardise, bool mapBack, std::vector<double>& xMeans,
               std::vector<double>& xVariances, double& yMean, double& yVariance, bool precompute,
               double penalty, RegressionHost& host) {
  const int n = static_cast<int>(x.size());
  const int p = n > 0 ? static_cast<int>(x[0].size()) : 0;
  if (n == 0 || p == 0) return;
  bool shapeOk = y.size() == x.size();
  for (const auto& row : x) shapeOk = shapeOk && row.size() == x[0].size();
  if (!shapeOk) {
    mulreg::ReportFailure(host);
    return;
  }

  std::vector<double> wFitted, wCoef, wStepR, wMeans, wVariances;
  std::vector<int> wOrder;
  double wIntercept = 0.0, wYMean = 0.0, wYVariance = 0.0;
  int k = 0;
  const bool ok = StepwiseRegression(x, y, wFitted, n, p, kmax, aicSelection, standardise, wCoef,
                                     wIntercept, wOrder, k, wStepR, wMeans, wVariances, wYMean,
                                     wYVariance, stepBar, candidateBar, precompute, penalty, host);
  if (!ok) mulreg::ReportFailure(host);

  try {
    const auto firstK = [k](const std::vector<double>& v) {
      return std::vector<double>(v.begin(), v.begin() + std::min<std::size_t>(k, v.size()));
    };
    xMeans = wMeans;
    if (standardise) {
      xVariances = wVariances;
      yVariance = wYVariance;
    }
    yMean = wYMean;
    fitted = wFitted;
    order = wOrder;
    coefficients = firstK(wCoef);
    stepR = firstK(wStepR);
    intercept = wIntercept;
    if (standardise && mapBack) mulreg::MapBackFitted(fitted, yMean, yVariance);
  } catch (...) {
    // Nothing more can be handed back.
  }
}

void MulRegFitAll(const MulRegTable& x, const MulRegTable& targets, MulRegTable& fitted,
                  std::vector<std::vector<double>>& coefficients, std::vector<double>& intercepts,
                  std::vector<std::vector<int>>& orders, std::vector<std::vector<double>>& stepR,
                  ProgressBar* targetBar, ProgressBar* stepBar, int kmax, bool aicSelection,
                  bool standardise, bool mapBack, std::vector<double>& xMeans,
                  std::vector<double>& xVariances, std::vector<double>& yMeans,
                  std::vector<double>& yVariances, bool precompute, double penalty,
                  RegressionHost& host) {
  const std::size_t n = x.size();
  const std::size_t p = n > 0 ? x[0].size() : 0;
  const std::size_t t = targets.empty() ? 0 : targets[0].size();
  mulreg::SizeFitSetOutputs(n, p, t, kmax, fitted, coefficients, intercepts, orders, stepR, yMeans,
                            yVariances);

  BarMax(targetBar, static_cast<int>(t));
  BarPosition(targetBar, 0);
  for (std::size_t j = 0; j < t; ++j) {
    std::vector<double> fit;
    try {
      MulRegTable work = x;
      // A target table with another number of rows, or a row without column
      // j, leaves the target short, which MulRegFit reports as a failure.
      std::vector<double> target;
      target.reserve(targets.size());
      for (const auto& row : targets) {
        if (j >= row.size()) {
          target.clear();
          break;
        }
        target.push_back(row[j]);
      }
      MulRegFit(work, target, fit, coefficients[j], intercepts[j], orders[j], stepR[j], stepBar,
                nullptr, kmax, aicSelection, standardise, mapBack, xMeans, xVariances, yMeans[j],
                yVariances[j], precompute, penalty, host);
    } catch (const std::bad_alloc&) {
      mulreg::ReportFailure(host);
    }
    for (std::size_t i = 0; i < n && i < fit.size(); ++i) fitted[i][j] = fit[i];
    BarStep(targetBar, 1);
  }
  BarPosition(targetBar, 0);
}

double MulRegPredict(const std::vector<double>& x, const std::vector<int>& order,
                     const std::vector<double>& coefficients, double intercept, bool selectByOrder,
                     bool xStandardised, bool standardise, const std::vector<double>& xMeans,
                     const std::vector<double>& xVariances, double yMean, double yVariance) {
  const std::size_t k = coefficients.size();
  std::vector<double> v(k, 0.0);
  std::vector<bool> present(k, false);
  for (std::size_t c = 0; c < k; ++c) {
    std::size_t index = c;
    if (selectByOrder) {
      // A damaged formula may name a factor that the row does not have.
      if (c >= order.size() || order[c] < 0) continue;
      index = static_cast<std::size_t>(order[c]);
    }
    if (index >= x.size()) continue;
    v[c] = x[index];
    present[c] = true;
  }
  bool standardised = xStandardised;
  if (standardise && !standardised) {
    for (std::size_t c = 0; c < k; ++c) {
      if (!present[c] || c >= order.size() || order[c] < 0) continue;
      const auto j = static_cast<std::size_t>(order[c]);
      if (j < xVariances.size() && j < xMeans.size() && xVariances[j] >= kTiny) {
        v[c] = (v[c] - xMeans[j]) / std::sqrt(xVariances[j]);
      }
    }
    standardised = true;
  }
  // PredictLinear
  double r = intercept;
  for (std::size_t c = 0; c < k; ++c) {
    if (present[c]) r += coefficients[c] * v[c];
  }
  if (standardise && standardised) return yMean + std::sqrt(yVariance) * r;
  return r;
}

int GaussJordanInverse(std::vector<std::vector<double>>& a, int size, int rowLength,
                       double& determinant, double tolerance) {
  const int m = size;
  if (m < 0 || rowLength < m || a.size() < static_cast<std::size_t>(m)) return 1;
  for (int i = 0; i < m; ++i) {
    if (a[i].size() < static_cast<std::size_t>(m)) return 1;
  }
  determinant = 1.0;
  std::vector<int> pivotRow(m, 0);
  for (int i = 0; i < m; ++i) {
    int piv = -1;
    double best = tolerance;
    for (int r = i; r < m; ++r) {
      if (std::fabs(a[r][i]) > best) {
        best = std::fabs(a[r][i]);
        piv = r;
      }
    }
    if (piv < 0) return 1;
    pivotRow[i] = piv;
    if (piv != i) {
      std::swap(a[piv], a[i]);
      determinant = -determinant;
    }
    const double pivot = a[i][i];
    determinant *= pivot;
    a[i][i] = 1.0;
    const double inv = 1.0 / pivot;
    for (int c = 0; c < m; ++c) a[i][c] *= inv;
    for (int r = 0; r < m; ++r) {
      if (r == i) continue;
      const double f = a[r][i];
      a[r][i] = 0.0;
      for (int c = 0; c < m; ++c) a[r][c] -= a[i][c] * f;
    }
  }
  for (int i = m - 2; i >= 0; --i) {
    if (pivotRow[i] != i) {
      for (int r = 0; r < m; ++r) std::swap(a[r][i], a[r][pivotRow[i]]);
    }
  }
  return 0;
}

}  // namespace orvex
