#include "engine/regression/stepwise_fast.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "core/threads/served_work.h"

namespace orvex {

bool ExactRegressionRequested() {
  const char* v = std::getenv("ORVEX_EXACT_REGRESSION");
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

namespace fastreg {

namespace {

using namespace mulreg;

// A candidate whose residual sum of squares on the chosen factors is below
// this share of its own sum of squares is (nearly) a combination of them:
// it is fitted exactly.
constexpr double kCollinear = 1e-6;
// Candidates whose R is this close (relative) to the best one, and steps whose
// AIC is this close to the smallest, are settled by exact fits.
constexpr double kTieBand = 1e-7;
// A fit whose RSS is below this share of the target's sum of squares is
// fitted exactly (the 1e-50 rule and rounding near R = 1).
constexpr double kNearPerfect = 1e-9;
// Largest magnitude of a value the fast path takes.
constexpr double kLargestValue = 1e30;

constexpr int kFpFaults = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

typedef double V4 __attribute__((vector_size(32)));

// Four rows of sums of an 8-column block, held in registers while the rows of
// a run are added to them (an array of sums would be kept in memory, every
// addition waiting for the store of the one before).
struct Sums4x8 {
  V4 s00, s01, s10, s11, s20, s21, s30, s31;

  __attribute__((target("avx2"), always_inline)) inline void Load(const double* out,
                                                                 std::size_t stride) {
    std::memcpy(&s00, out, sizeof(V4));
    std::memcpy(&s01, out + 4, sizeof(V4));
    std::memcpy(&s10, out + stride, sizeof(V4));
    std::memcpy(&s11, out + stride + 4, sizeof(V4));
    std::memcpy(&s20, out + 2 * stride, sizeof(V4));
    std::memcpy(&s21, out + 2 * stride + 4, sizeof(V4));
    std::memcpy(&s30, out + 3 * stride, sizeof(V4));
    std::memcpy(&s31, out + 3 * stride + 4, sizeof(V4));
  }
  __attribute__((target("avx2"), always_inline)) inline void Store(double* out,
                                                                  std::size_t stride) const {
    std::memcpy(out, &s00, sizeof(V4));
    std::memcpy(out + 4, &s01, sizeof(V4));
    std::memcpy(out + stride, &s10, sizeof(V4));
    std::memcpy(out + stride + 4, &s11, sizeof(V4));
    std::memcpy(out + 2 * stride, &s20, sizeof(V4));
    std::memcpy(out + 2 * stride + 4, &s21, sizeof(V4));
    std::memcpy(out + 3 * stride, &s30, sizeof(V4));
    std::memcpy(out + 3 * stride + 4, &s31, sizeof(V4));
  }
  // Row q's sums gain u * x for the block's two halves x0, x1.
  __attribute__((target("avx2"), always_inline)) inline void AddRows(double a0, double a1,
                                                                    double a2, double a3, V4 x0,
                                                                    V4 x1) {
    const V4 u0 = {a0, a0, a0, a0}, u1 = {a1, a1, a1, a1};
    const V4 u2 = {a2, a2, a2, a2}, u3 = {a3, a3, a3, a3};
    s00 += u0 * x0;
    s01 += u0 * x1;
    s10 += u1 * x0;
    s11 += u1 * x1;
    s20 += u2 * x0;
    s21 += u2 * x1;
    s30 += u3 * x0;
    s31 += u3 * x1;
  }
};

// Rows a0..a0+3 of the cross products against columns from..stride-1 of the
// centred n x stride matrix, added to out (4 rows of stride, at 0 before the
// first rows). Every entry is a sum over the rows in their order of one
// product each; rows given in runs continue the same sums. The 256-bit form
// below multiplies and adds without fused multiply-add: the same roundings.
void GramRowsPlainOn(const double* cen, int n, int stride, int a0, int from, double* out) {
  for (int b0 = from; b0 < stride; b0 += 8) {
    for (int q = 0; q < 4; ++q) {
      double* o = out + static_cast<std::size_t>(q) * stride + b0;
      double acc[8];
      for (int t = 0; t < 8; ++t) acc[t] = o[t];
      for (int i = 0; i < n; ++i) {
        const double* r = cen + static_cast<std::size_t>(i) * stride;
        const double u = r[a0 + q];
        for (int t = 0; t < 8; ++t) acc[t] += u * r[b0 + t];
      }
      for (int t = 0; t < 8; ++t) o[t] = acc[t];
    }
  }
}

__attribute__((target("avx2"))) void GramRowsAvx2On(const double* cen, int n, int stride, int a0,
                                                    int from, double* out) {
  for (int b0 = from; b0 < stride; b0 += 8) {
    Sums4x8 s;
    s.Load(out + b0, static_cast<std::size_t>(stride));
    for (int i = 0; i < n; ++i) {
      const double* r = cen + static_cast<std::size_t>(i) * stride;
      V4 x0, x1;
      std::memcpy(&x0, r + b0, sizeof x0);
      std::memcpy(&x1, r + b0 + 4, sizeof x1);
      s.AddRows(r[a0], r[a0 + 1], r[a0 + 2], r[a0 + 3], x0, x1);
    }
    s.Store(out + b0, static_cast<std::size_t>(stride));
  }
}

// One more row of the Cholesky factor (see TargetFit::Enter), on 256-bit
// vectors: row = (crossRow - sum over the earlier rows m of g_m[e] g_m) / r,
// the earlier rows subtracted in order, then every candidate's residual sums
// updated from it, value for value as the plain twin below computes them.
__attribute__((target("avx2"))) void EnterRowAvx2(const double* crossRow, const double* rows,
                                                  int p, int i, int e, double r, double h,
                                                  double* row, double* dres, double* gsq,
                                                  double* eres) {
  const V4 rv = {r, r, r, r};
  const V4 hv = {h, h, h, h};
  int j = 0;
  for (; j + 4 <= p; j += 4) {
    V4 acc;
    std::memcpy(&acc, crossRow + j, sizeof acc);
    for (int m = 0; m < i; ++m) {
      const double* gm = rows + static_cast<std::size_t>(m) * p;
      const double ge = gm[e];
      const V4 u = {ge, ge, ge, ge};
      V4 x;
      std::memcpy(&x, gm + j, sizeof x);
      acc = acc - u * x;
    }
    acc = acc / rv;
    std::memcpy(row + j, &acc, sizeof acc);
    const V4 sq = acc * acc;
    V4 dv, gv, ev;
    std::memcpy(&dv, dres + j, sizeof dv);
    std::memcpy(&gv, gsq + j, sizeof gv);
    std::memcpy(&ev, eres + j, sizeof ev);
    dv = dv - sq;
    gv = gv + sq;
    ev = ev - acc * hv;
    std::memcpy(dres + j, &dv, sizeof dv);
    std::memcpy(gsq + j, &gv, sizeof gv);
    std::memcpy(eres + j, &ev, sizeof ev);
  }
  for (; j < p; ++j) {
    double v = crossRow[j];
    for (int m = 0; m < i; ++m) {
      const double* gm = rows + static_cast<std::size_t>(m) * p;
      v -= gm[e] * gm[j];
    }
    v /= r;
    row[j] = v;
    dres[j] -= v * v;
    gsq[j] += v * v;
    eres[j] -= v * h;
  }
}

void EnterRowPlain(const double* crossRow, const double* rows, int p, int i, int e, double r,
                   double h, double* row, double* dres, double* gsq, double* eres) {
  for (int j = 0; j < p; ++j) row[j] = crossRow[j];
  for (int m = 0; m < i; ++m) {
    const double* gm = rows + static_cast<std::size_t>(m) * p;
    const double ge = gm[e];
    for (int j = 0; j < p; ++j) row[j] -= ge * gm[j];
  }
  for (int j = 0; j < p; ++j) row[j] /= r;
  for (int j = 0; j < p; ++j) {
    const double gj = row[j];
    dres[j] -= gj * gj;
    gsq[j] += gj * gj;
    eres[j] -= gj * h;
  }
}

// f[i] += a * col[i] for i in [0, n): one product and one addition per value.
void AddScaledPlain(double* f, const double* col, double a, int n) {
  for (int i = 0; i < n; ++i) f[i] += a * col[i];
}

__attribute__((target("avx2"))) void AddScaledAvx2(double* f, const double* col, double a,
                                                   int n) {
  const V4 u = {a, a, a, a};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    V4 x, v;
    std::memcpy(&x, col + i, sizeof x);
    std::memcpy(&v, f + i, sizeof v);
    v += u * x;
    std::memcpy(f + i, &v, sizeof v);
  }
  for (; i < n; ++i) f[i] += a * col[i];
}

// The cross products of every column of the centred n x stride matrix with
// four centred targets t0..t0+3 (yc: n rows of tstride values), added to out
// (4 rows of stride, at 0 before the first rows). Every entry is a sum over
// the rows in their order of one product each, as a single target's loop sums
// it; rows given in runs continue the same sums.
void TargetCrossPlainOn(const double* cen, int n, int stride, const double* yc, int tstride,
                        int t0, double* out) {
  for (int q = 0; q < 4; ++q) {
    double* o = out + static_cast<std::size_t>(q) * stride;
    for (int i = 0; i < n; ++i) {
      const double* r = cen + static_cast<std::size_t>(i) * stride;
      const double w = yc[static_cast<std::size_t>(i) * tstride + t0 + q];
      for (int a = 0; a < stride; ++a) o[a] += r[a] * w;
    }
  }
}

__attribute__((target("avx2"))) void TargetCrossAvx2On(const double* cen, int n, int stride,
                                                       const double* yc, int tstride, int t0,
                                                       double* out) {
  for (int b0 = 0; b0 < stride; b0 += 8) {
    Sums4x8 s;
    s.Load(out + b0, static_cast<std::size_t>(stride));
    for (int i = 0; i < n; ++i) {
      const double* r = cen + static_cast<std::size_t>(i) * stride;
      const double* w = yc + static_cast<std::size_t>(i) * tstride + t0;
      V4 x0, x1;
      std::memcpy(&x0, r + b0, sizeof x0);
      std::memcpy(&x1, r + b0 + 4, sizeof x1);
      s.AddRows(w[0], w[1], w[2], w[3], x0, x1);
    }
    s.Store(out + b0, static_cast<std::size_t>(stride));
  }
}

// Rows per run of the one-thread sums: about 256 KB of centred rows.
int RowsPerRun(int stride) {
  return std::max(16, static_cast<int>(262144 / (sizeof(double) * stride)));
}

std::atomic<int>& WideVectorsFlag() {
  static std::atomic<int> flag{__builtin_cpu_supports("avx2") ? 1 : 0};
  return flag;
}
bool WideVectorsOn() { return WideVectorsFlag().load() != 0; }

// The kernels of a fit: the 256-bit forms while the wide vectors are on, the
// plain twins otherwise. Both give the same bytes.
struct Kernels {
  decltype(&GramRowsPlainOn) gramRows;
  decltype(&TargetCrossPlainOn) targetCross;
  decltype(&EnterRowPlain) enterRow;
  decltype(&AddScaledPlain) addScaled;
};
const Kernels& ChosenKernels() {
  static constexpr Kernels kWide{GramRowsAvx2On, TargetCrossAvx2On, EnterRowAvx2, AddScaledAvx2};
  static constexpr Kernels kPlain{GramRowsPlainOn, TargetCrossPlainOn, EnterRowPlain,
                                  AddScaledPlain};
  return WideVectorsOn() ? kWide : kPlain;
}

bool BuildGramServed(const MulRegTable& x, int rowBegin, int n, FactorGram& g, int threads,
                     RegressionHost* host) {
  const int p = static_cast<int>(x[rowBegin].size());
  g.x = &x;
  g.rowBegin = rowBegin;
  g.n = n;
  g.p = p;
  g.stride = (p + 7) / 8 * 8;
  const int stride = g.stride;

  // Column means: each a sum over the rows in their order, then / n, as
  // Mean() computes it.
  std::vector<double> sums(stride, 0.0);
  for (int i = 0; i < n; ++i) {
    const double* row = x[rowBegin + i].data();
    for (int j = 0; j < p; ++j) sums[j] += row[j];
  }
  g.means.assign(p, 0.0);
  for (int j = 0; j < p; ++j) g.means[j] = sums[j] / n;

  g.centred.assign(static_cast<std::size_t>(n) * stride, 0.0);
  for (int i = 0; i < n; ++i) {
    const double* row = x[rowBegin + i].data();
    double* c = &g.centred[static_cast<std::size_t>(i) * stride];
    for (int j = 0; j < p; ++j) c[j] = row[j] - g.means[j];
  }

  // cross[a][b] = sum over rows of c_a c_b, each entry accumulated over the
  // rows in their order (the exact version's sums, product for product: a
  // multiplication, then an addition, each rounded; vector lanes are separate
  // entries). Work item: four rows a0..a0+3 against every column from the
  // 8-column block that holds a0.
  g.cross.assign(static_cast<std::size_t>(p) * p, 0.0);
  const int quads = (p + 3) / 4;
  const double* cen = g.centred.data();
  double* cross = g.cross.data();
  const Kernels& kernels = ChosenKernels();
  auto store = [&](int a0, const double* block) {
    for (int q = 0; q < 4; ++q) {
      const int a = a0 + q;
      if (a >= p) break;
      for (int b = a; b < p; ++b) {
        const double v = block[static_cast<std::size_t>(q) * stride + b];
        cross[static_cast<std::size_t>(a) * p + b] = v;
        cross[static_cast<std::size_t>(b) * p + a] = v;
      }
    }
  };
  if (threads <= 1) {
    // On the calling thread: the rows in runs that stay in the cache while
    // every row quad is summed over them (the host served between runs).
    const int run = RowsPerRun(stride);
    RunServer server(host);
    std::vector<double> sums4(static_cast<std::size_t>(quads) * 4 * stride, 0.0);
    for (int i0 = 0; i0 < n; i0 += run) {
      if (!server.Serve()) return false;
      const int rows = std::min(run, n - i0);
      const double* c0 = cen + static_cast<std::size_t>(i0) * stride;
      for (int item = 0; item < quads; ++item) {
        const int a0 = 4 * item;
        double* out = &sums4[static_cast<std::size_t>(a0) * stride];
        kernels.gramRows(c0, rows, stride, a0, a0 / 8 * 8, out);
      }
    }
    for (int item = 0; item < quads; ++item)
      store(4 * item, &sums4[static_cast<std::size_t>(4 * item) * stride]);
    return true;
  }
  auto body = [&](int item) {
    const int a0 = 4 * item;
    const int from = a0 / 8 * 8;
    std::vector<double> block(static_cast<std::size_t>(4) * stride, 0.0);
    kernels.gramRows(cen, n, stride, a0, from, block.data());
    store(a0, block.data());
  };
  return RunServed(quads, threads, host, body, nullptr);
}

// Every target's cross products with the centred factors of the gram (one
// row of gram.stride values per target, in `cross`), summed as each target's
// own fit sums them, in one pass over the centred factors per four targets;
// the passes run on `threads` workers serving the host. False when cancelled.
bool TargetCrossProducts(const FactorGram& gram, const std::vector<const double*>& ys,
                         int threads, RegressionHost* host, std::vector<double>& cross) {
  const int n = gram.n;
  const int t = static_cast<int>(ys.size());
  const int tstride = (t + 3) / 4 * 4;
  const int stride = gram.stride;
  std::vector<double> yc(static_cast<std::size_t>(n) * tstride, 0.0);
  for (int j = 0; j < t; ++j) {
    const double* y = ys[j];
    const double mean = Mean(y, n);
    for (int i = 0; i < n; ++i) yc[static_cast<std::size_t>(i) * tstride + j] = y[i] - mean;
  }
  cross.assign(static_cast<std::size_t>(tstride) * stride, 0.0);
  const Kernels& kernels = ChosenKernels();
  if (threads <= 1) {
    // In runs of rows that stay in the cache, as the factors' cross products.
    const int run = RowsPerRun(stride);
    RunServer server(host);
    for (int i0 = 0; i0 < n; i0 += run) {
      if (!server.Serve()) return false;
      const int rows = std::min(run, n - i0);
      const double* c0 = gram.centred.data() + static_cast<std::size_t>(i0) * stride;
      const double* y0 = yc.data() + static_cast<std::size_t>(i0) * tstride;
      for (int t0 = 0; t0 < tstride; t0 += 4) {
        double* out = &cross[static_cast<std::size_t>(t0) * stride];
        kernels.targetCross(c0, rows, stride, y0, tstride, t0, out);
      }
    }
    return true;
  }
  auto body = [&](int item) {
    const int t0 = 4 * item;
    double* out = &cross[static_cast<std::size_t>(t0) * stride];
    kernels.targetCross(gram.centred.data(), n, stride, yc.data(), tstride, t0, out);
  };
  return RunServed(tstride / 4, threads, host, body, nullptr);
}

// The first index of the largest value in v[from..to], as FirstMaxIndex
// finds it (here, where the compiler can inline it).
inline int FirstMax(const std::vector<double>& v, int from, int to) {
  int best = from;
  for (int i = from + 1; i <= to; ++i) {
    if (v[i] > v[best]) best = i;
  }
  return best;
}

// The state of one target's fit.
class TargetFit {
 public:
  TargetFit(const FactorGram& g, const double* y, const double* targetCross, double penalty,
            FitCounters* counters)
      : g_(g), y_(y), targetCross_(targetCross), n_(g.n), p_(g.p), penalty_(penalty),
        counters_(counters) {}

  void Run(int kmaxIn, bool aicSelection, bool precompute, TargetModel& model) {
    const int n = n_, p = p_;
    model.ok = true;
    yMean_ = Mean(y_, n);
    model.yMean = yMean_;
    if (precompute && PrecomputeWorthwhile(p, kmaxIn) && n < p) model.ok = false;
    int kmax = std::min(kmaxIn, p);
    if (kmax < 0) kmax = 0;

    // Cross products with the target and its sum of squares, as the exact
    // version sums them.
    yc_.resize(n);
    for (int i = 0; i < n; ++i) yc_[i] = y_[i] - yMean_;
    if (targetCross_ != nullptr) {
      sy_.assign(targetCross_, targetCross_ + g_.stride);
    } else {
      sy_.assign(g_.stride, 0.0);
      for (int i = 0; i < n; ++i) {
        const double* r = &g_.centred[static_cast<std::size_t>(i) * g_.stride];
        const double w = yc_[i];
        for (int a = 0; a < g_.stride; ++a) sy_[a] += r[a] * w;
      }
    }
    syy_ = 0.0;
    for (int i = 0; i < n; ++i) syy_ += yc_[i] * yc_[i];
    yVariance_ = SampleVariance(y_, n, yMean_);
    const bool flatTarget = yVariance_ < kTiny;

    AllocateScratch(std::max(kmax, 1));
    std::vector<int>& order = model.order;
    order.resize(p);
    for (int j = 0; j < p; ++j) order[j] = j;
    dres_.resize(p);
    gsq_.assign(p, 0.0);
    eres_.resize(p);
    for (int j = 0; j < p; ++j) {
      dres_[j] = Cross(j, j);
      eres_[j] = sy_[j];
    }
    g_rows_.assign(static_cast<std::size_t>(std::max(kmax, 1)) * p, 0.0);
    rinv_.assign(static_cast<std::size_t>(std::max(kmax, 1)) * std::max(kmax, 1), 0.0);
    ssr_ = 0.0;
    traceInv_ = 0.0;
    maxDiag_ = 0.0;
    exactMode_ = false;

    std::vector<double> candR(p), candAic(p), candRss(p), stepR(kmax), stepAic(kmax);
    std::vector<char> candExact(p), candPending(p), stepExact(kmax);
    set_.resize(std::max(kmax, 1));

    for (int i = 0; i < kmax; ++i) {
      for (int c = 0; c < i; ++c) set_[c] = order[c];
      int best = i;
      if (flatTarget) {
        // Every R is 0: the first candidate in the order tried wins.
        best = i;
        candR[best] = 0.0;
        candExact[best] = 0;
        candPending[best] = 0;
      } else {
        for (int q = i; q < p; ++q)
          Score(i, order[q], candR[q], candAic[q], candRss[q], candPending[q], candExact[q]);
        best = FirstMax(candR, i, p - 1);
        // Near-ties are settled by exact fits, in the order tried.
        const double rb = candR[best];
        const double floor = rb - (kTieBand * std::fabs(rb) + 1e-15);
        int inBand = 0;
        for (int q = i; q < p && inBand < 2; ++q) inBand += candR[q] >= floor;
        if (inBand > 1) {
          for (int q = i; q < p; ++q) {
            if (candR[q] >= floor && !candExact[q]) {
              Exact(i, order[q], candR[q], candAic[q]);
              candExact[q] = 1;
              candPending[q] = 0;
            }
          }
          best = FirstMax(candR, i, p - 1);
        }
        // The AIC of a fast score is only needed where it decides: for the
        // candidate chosen.
        if (candPending[best]) {
          const int m = i + 1;
          candAic[best] = n_ * std::log(candRss[best] / n_) + (m + 1) * penalty_;
          candPending[best] = 0;
        }
      }
      const int chosen = order[best];
      stepR[i] = candR[best];
      if (flatTarget || (!candExact[best] && std::isnan(candAic[best]))) {
        // No AIC yet (a flat target, or a near-perfect fast fit): fit exactly.
        double r = 0.0;
        Exact(i, chosen, r, stepAic[i]);
        if (!flatTarget) stepR[i] = r;
        stepExact[i] = 1;
        if (counters_) ++counters_->exactSteps;
      } else {
        stepAic[i] = candAic[best];
        stepExact[i] = candExact[best];
      }
      // The exact version's swaps: every candidate moves a position on and
      // the last one comes to position i; then the chosen one comes to i.
      for (int q = i + 1; q < p; ++q) std::swap(order[i], order[q]);
      if (best != p - 1) std::swap(order[i], order[best + 1]);
      if (!flatTarget) Enter(i, chosen);
    }

    int k = 0;
    if (kmax > 0) {
      if (aicSelection) {
        int s = FirstMinIndex(stepAic, 0, kmax - 1);
        // (The largest double, a singular or perfect fit, has no band.)
        const double least = stepAic[s];
        const double floor =
            std::fabs(least) < 1e300 ? least + kTieBand * std::fabs(least) + kTieBand : least;
        int inBand = 0;
        bool allExact = true;
        for (int q = 0; q < kmax; ++q) {
          if (stepAic[q] <= floor) {
            ++inBand;
            allExact = allExact && stepExact[q];
          }
        }
        if (inBand > 1 && !allExact) {
          for (int q = 0; q < kmax; ++q) {
            if (stepAic[q] <= floor && !stepExact[q]) {
              for (int c = 0; c < q; ++c) set_[c] = order[c];
              double r = 0.0;
              Exact(q, order[q], r, stepAic[q]);
              stepExact[q] = 1;
              if (counters_) ++counters_->exactSteps;
            }
          }
          s = FirstMinIndex(stepAic, 0, kmax - 1);
        }
        k = s + 1;
      } else {
        k = kmax;
      }
    }

    // The chosen model, fitted as the exact version fits it.
    for (int c = 0; c < k; ++c) set_[c] = order[c];
    double r = 0.0, aic = 0.0;
    model.fitted.resize(n);
    FitExactly(k, r, aic, &model.fitted, &model.intercept);
    model.coefficients.assign(coef_.begin(), coef_.begin() + k);
    model.stepR.assign(stepR.begin(), stepR.begin() + k);
  }

 private:
  double Cross(int a, int b) const { return g_.cross[static_cast<std::size_t>(a) * p_ + b]; }

  void AllocateScratch(int kmax) {
    m_.assign(kmax, std::vector<double>(kmax, 0.0));
    my_.assign(kmax, 0.0);
    b_.assign(kmax, 0.0);
    coef_.assign(kmax, 0.0);
    fitScratch_.resize(n_);
  }

  // Candidate j at step i (i factors chosen): R, AIC and whether they come
  // from an exact fit. An AIC of NaN asks for an exact fit should the
  // candidate be chosen.
  // A fast score leaves the AIC to be computed from rss (pending set) unless
  // it is a near-perfect fit.
  void Score(int i, int j, double& r, double& aic, double& rssOut, char& pending, char& exact) {
    pending = 0;
    // A row and column of exact zeros (a constant column): Gauss-Jordan finds
    // no pivot in it whatever the other factors, so the matrix is singular.
    bool zero = Cross(j, j) == 0.0;
    for (int c = 0; zero && c < i; ++c) zero = Cross(set_[c], j) == 0.0;
    if (zero) {
      r = 0.0;
      aic = kLargestAic;
      exact = 1;
      if (counters_) ++counters_->fastCandidates;
      return;
    }
    if (!exactMode_) {
      const double d = dres_[j];
      const double sjj = Cross(j, j);
      if (d > kCollinear * sjj) {
        // Every Gauss-Jordan pivot of the candidate matrix M is at least
        // lambda_min(M) / sqrt(m) >= 1 / (sqrt(m) trace(M^-1)) in exact
        // arithmetic; the trace is bounded from the Cholesky factor of the
        // chosen factors: trace(M^-1) <= T + (1 + T |g_j|^2) / d_j with T the
        // trace of the chosen factors' inverse. The margin covers twice the
        // tolerance and the elimination's rounding (64 eps m max|M|).
        const int m = i + 1;
        const double trace = traceInv_ + (1.0 + traceInv_ * gsq_[j]) / d;
        const double largest = std::max(maxDiag_, sjj);
        if (m != marginFor_) {
          // The step's share of the margin, as the test below always summed it.
          marginFor_ = m;
          pivotMargin_ = std::sqrt(static_cast<double>(m)) * 2.0 * kPivotTolerance;
          roundingMargin_ = 64.0 * std::numeric_limits<double>::epsilon() * m;
        }
        if (1.0 / trace > pivotMargin_ + roundingMargin_ * largest) {
          const double ssr = ssr_ + eres_[j] * eres_[j] / d;
          const double rss = syy_ - ssr;
          r = std::sqrt(ssr / syy_);
          if (rss > kNearPerfect * syy_) {
            rssOut = rss;
            pending = 1;
          } else {
            aic = std::numeric_limits<double>::quiet_NaN();
          }
          exact = 0;
          if (counters_) ++counters_->fastCandidates;
          return;
        }
      }
    }
    if (counters_) {
      if (exactMode_) ++counters_->exactAfterCollinear;
      else ++counters_->exactNearSingular;
    }
    Exact(i, j, r, aic);
    exact = 1;
  }

  // Candidate j after the i factors set_[0..i-1], fitted exactly.
  void Exact(int i, int j, double& r, double& aic) {
    set_[i] = j;
    FitExactly(i + 1, r, aic, nullptr, nullptr);
    if (counters_) ++counters_->exactCandidates;
  }

  // The exact version's fit of the factors set_[0..k-1] (in this position
  // order): Gauss-Jordan on their cross-product matrix with the pivot
  // tolerance, b = inverse x target cross products, the intercept, fitted
  // values over every row, R and AIC from them. coef_ gets b.
  void FitExactly(int k, double& r, double& aic, std::vector<double>* fitted, double* intercept) {
    const int n = n_;
    double icpt = yMean_;
    std::vector<double>& f = fitted ? *fitted : fitScratch_;
    bool singular = false;
    if (k > 0) {
      for (int a = 0; a < k; ++a) {
        std::vector<double>& row = m_[a];
        for (int c = 0; c < k; ++c) row[c] = Cross(set_[a], set_[c]);
        my_[a] = sy_[set_[a]];
      }
      double det = 0.0;
      singular = GaussJordanInverse(m_, k, k, det, kPivotTolerance) != 0;
    }
    if (singular) {
      for (int c = 0; c < k; ++c) coef_[c] = 0.0;
      for (int i = 0; i < n; ++i) f[i] = yMean_;
      r = 0.0;
      aic = kLargestAic;
    } else {
      for (int a = 0; a < k; ++a) {
        double s = 0.0;
        for (int c = 0; c < k; ++c) s += m_[a][c] * my_[c];
        b_[a] = s;
      }
      for (int c = 0; c < k; ++c) {
        coef_[c] = b_[c];
        icpt -= b_[c] * g_.means[set_[c]];
      }
      if (g_.columns != nullptr) {
        // Column by column: every row's value is still the intercept plus
        // the terms in order of entry.
        for (int i = 0; i < n; ++i) f[i] = icpt;
        const Kernels& kernels = ChosenKernels();
        for (int c = 0; c < k; ++c) {
          const double* col = g_.columns + static_cast<std::size_t>(set_[c]) * g_.columnStride +
                              static_cast<std::size_t>(g_.rowBegin);
          kernels.addScaled(f.data(), col, coef_[c], n);
        }
      } else {
        const MulRegTable& x = *g_.x;
        for (int i = 0; i < n; ++i) {
          const double* row = x[g_.rowBegin + i].data();
          double v = icpt;
          for (int c = 0; c < k; ++c) v += coef_[c] * row[set_[c]];
          f[i] = v;
        }
      }
      // MultipleR with the target's variance computed once.
      r = yVariance_ < kTiny
              ? 0.0
              : std::sqrt(SampleVariance(f.data(), n, Mean(f.data(), n)) / yVariance_);
      aic = ModelAic(y_, f.data(), n, k, penalty_);
    }
    if (intercept) *intercept = icpt;
  }

  // Factor e enters as the (i+1)-th: one more row of the Cholesky factor of
  // the chosen factors' cross products, and every candidate's residual sums
  // updated. A factor that is (nearly) a combination of the chosen ones leaves
  // the fast score unusable: the rest of this target is fitted exactly.
  void Enter(int i, int e) {
    if (exactMode_) return;
    const int p = p_;
    const double d = dres_[e];
    const double see = Cross(e, e);
    if (!(d > kCollinear * see)) {
      exactMode_ = true;
      return;
    }
    const double r = std::sqrt(d);
    double* row = &g_rows_[static_cast<std::size_t>(i) * p];
    const double h = eres_[e] / r;
    ssr_ += h * h;
    ChosenKernels().enterRow(&g_.cross[static_cast<std::size_t>(e) * p], g_rows_.data(), p, i, e,
                             r, h, row, dres_.data(), gsq_.data(), eres_.data());
    // Inverse of the triangular factor, one column more: its squared entries
    // sum to the trace of the inverse cross-product matrix.
    const int km = static_cast<int>(m_.size());
    double added = 0.0;
    for (int a = 0; a < i; ++a) {
      double w = 0.0;
      for (int b = a; b < i; ++b) w += rinv_[a * km + b] * g_rows_[static_cast<std::size_t>(b) * p + e];
      const double v = -w / r;
      rinv_[a * km + i] = v;
      added += v * v;
    }
    rinv_[i * km + i] = 1.0 / r;
    traceInv_ += added + 1.0 / (r * r);
    maxDiag_ = std::max(maxDiag_, see);
  }

  const FactorGram& g_;
  const double* y_;
  const double* targetCross_;
  const int n_, p_;
  const double penalty_;
  FitCounters* counters_;
  int marginFor_ = -1;
  double pivotMargin_ = 0.0, roundingMargin_ = 0.0;
  double yMean_ = 0.0, yVariance_ = 0.0, syy_ = 0.0, ssr_ = 0.0, traceInv_ = 0.0, maxDiag_ = 0.0;
  bool exactMode_ = false;
  std::vector<double> yc_, sy_, dres_, gsq_, eres_, g_rows_, rinv_;
  std::vector<std::vector<double>> m_;
  std::vector<double> my_, b_, coef_, fitScratch_;
  std::vector<int> set_;
};

}  // namespace

bool TargetsTaken(const MulRegTable& targets, int n) {
  if (n < 0 || targets.size() < static_cast<std::size_t>(n) || targets.empty()) return false;
  const std::size_t t = targets[0].size();
  for (int i = 0; i < n; ++i) {
    if (targets[i].size() != t) return false;
    for (double v : targets[i]) {
      if (!(std::fabs(v) <= kLargestValue)) return false;
    }
  }
  return true;
}

bool FitSetOfRows(const MulRegTable& x, const MulRegTable& targets, int n, int kmax,
                  bool aicSelection, bool precompute, double penalty,
                  std::vector<TargetModel>& models, FitCounters* counters,
                  const ColumnTable* columns, std::size_t checkedRows) {
  const bool checked = n >= 2 && static_cast<std::size_t>(n) <= checkedRows;
  if (!checked && (!FastPathTakes(x, 0, n) || !TargetsTaken(targets, n))) return false;
  FactorGram gram;
  BuildGram(x, 0, n, gram, 1);
  if (columns != nullptr && columns->rows >= static_cast<std::size_t>(n) &&
      columns->columns == static_cast<std::size_t>(gram.p)) {
    gram.columns = columns->values.data();
    gram.columnStride = columns->rows;
  }
  const int t = static_cast<int>(targets[0].size());
  models.assign(t, TargetModel{});
  if (t == 0) return true;
  std::vector<double> ys(static_cast<std::size_t>(t) * n);
  std::vector<const double*> targetsAt(t);
  for (int j = 0; j < t; ++j) {
    double* y = &ys[static_cast<std::size_t>(j) * n];
    for (int i = 0; i < n; ++i) y[i] = targets[i][j];
    targetsAt[j] = y;
  }
  const int stride = gram.stride;
  std::vector<double> cross;
  TargetCrossProducts(gram, targetsAt, 1, nullptr, cross);
  for (int j = 0; j < t; ++j) {
    FitTargetWithCross(gram, &ys[static_cast<std::size_t>(j) * n],
                       &cross[static_cast<std::size_t>(j) * stride], kmax, aicSelection,
                       precompute, penalty, models[j], counters);
  }
  return true;
}

std::size_t RowsTaken(const MulRegTable& x, const MulRegTable& targets) {
  if (x.empty() || targets.empty()) return 0;
  const std::size_t p = x[0].size();
  const std::size_t t = targets[0].size();
  if (p == 0) return 0;
  const auto usable = [](const std::vector<double>& row, std::size_t size) {
    if (row.size() != size) return false;
    for (double v : row) {
      if (!(std::fabs(v) <= kLargestValue)) return false;
    }
    return true;
  };
  const std::size_t rows = std::min(x.size(), targets.size());
  std::size_t i = 0;
  while (i < rows && usable(x[i], p) && usable(targets[i], t)) ++i;
  return i < 2 ? 0 : i;
}

bool UseWideVectors(bool on) {
  const bool available = __builtin_cpu_supports("avx2");
  WideVectorsFlag().store(on && available ? 1 : 0);
  return on && available;
}

bool FastPathTakes(const MulRegTable& x, int rowBegin, int n) {
  if (n < 2 || rowBegin < 0 || static_cast<std::size_t>(rowBegin) + n > x.size()) return false;
  const std::size_t p = x[rowBegin].size();
  if (p == 0) return false;
  for (int i = rowBegin; i < rowBegin + n; ++i) {
    if (x[i].size() != p) return false;
    for (double v : x[i]) {
      if (!(std::fabs(v) <= kLargestValue)) return false;
    }
  }
  return true;
}

void BuildGram(const MulRegTable& x, int rowBegin, int n, FactorGram& gram, int threads) {
  BuildGramServed(x, rowBegin, n, gram, threads <= 0 ? DefaultThreads() : threads, nullptr);
}

namespace {

void FitTargetImpl(const FactorGram& gram, const double* y, const double* targetCross, int kmax,
                   bool aicSelection, bool precompute, double penalty, TargetModel& model,
                   FitCounters* counters) {
  std::fexcept_t saved;
  std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  model.faulted = false;
  try {
    TargetFit fit(gram, y, targetCross, penalty, counters);
    fit.Run(kmax, aicSelection, precompute, model);
  } catch (...) {
    model.faulted = true;
  }
  if (std::fetestexcept(kFpFaults) != 0) model.faulted = true;
  std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
}

}  // namespace

void FitTarget(const FactorGram& gram, const double* y, int kmax, bool aicSelection,
               bool precompute, double penalty, TargetModel& model, FitCounters* counters) {
  FitTargetImpl(gram, y, nullptr, kmax, aicSelection, precompute, penalty, model, counters);
}

void FitTargetWithCross(const FactorGram& gram, const double* y, const double* targetCross,
                        int kmax, bool aicSelection, bool precompute, double penalty,
                        TargetModel& model, FitCounters* counters) {
  FitTargetImpl(gram, y, targetCross, kmax, aicSelection, precompute, penalty, model, counters);
}

void ToColumns(const MulRegTable& x, std::size_t rows, ColumnTable& out) {
  out.rows = 0;
  out.columns = 0;
  out.values.clear();
  rows = std::min(rows, x.size());
  if (rows == 0) return;
  const std::size_t p = x[0].size();
  for (std::size_t i = 0; i < rows; ++i) {
    if (x[i].size() != p) return;  // ragged: no column table
  }
  out.values.resize(rows * p);
  for (std::size_t i = 0; i < rows; ++i) {
    const double* row = x[i].data();
    for (std::size_t j = 0; j < p; ++j) out.values[j * rows + i] = row[j];
  }
  out.rows = rows;
  out.columns = p;
}

}  // namespace fastreg

bool MulRegFitAllFast(const MulRegTable& x, const MulRegTable& targets, MulRegTable& fitted,
                      std::vector<std::vector<double>>& coefficients,
                      std::vector<double>& intercepts, std::vector<std::vector<int>>& orders,
                      std::vector<std::vector<double>>& stepR, ProgressBar* targetBar,
                      ProgressBar* stepBar, int kmax, bool aicSelection, bool standardise,
                      bool mapBack, std::vector<double>& xMeans, std::vector<double>& xVariances,
                      std::vector<double>& yMeans, std::vector<double>& yVariances,
                      bool precompute, double penalty, RegressionHost& host, int threads) {
  const std::size_t n = x.size();
  const std::size_t t = targets.empty() ? 0 : targets[0].size();
  const bool fast = !ExactRegressionRequested() && !standardise &&
                    fastreg::FastPathTakes(x, 0, static_cast<int>(n)) && targets.size() == n &&
                    fastreg::TargetsTaken(targets, static_cast<int>(n));
  if (!fast) {
    MulRegFitAll(x, targets, fitted, coefficients, intercepts, orders, stepR, targetBar, stepBar,
                 kmax, aicSelection, standardise, mapBack, xMeans, xVariances, yMeans, yVariances,
                 precompute, penalty, host);
    return true;
  }
  if (threads <= 0) threads = DefaultThreads();
  const std::size_t p = x[0].size();
  mulreg::SizeFitSetOutputs(n, p, t, kmax, fitted, coefficients, intercepts, orders, stepR, yMeans,
                            yVariances);
  if (targetBar) {
    targetBar->SetMax(static_cast<int>(t));
    targetBar->SetPosition(0);
  }
  auto finish = [&](bool complete) {
    if (targetBar) targetBar->SetPosition(0);
    if (stepBar) stepBar->SetPosition(0);
    return complete;
  };

  // The workers read a snapshot: the host's pump runs the application's
  // events, which may change the caller's tables meanwhile.
  const MulRegTable xs = x;
  std::vector<std::vector<double>> ys(t, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < t; ++j) ys[j][i] = targets[i][j];
  }
  fastreg::FactorGram gram;
  if (!fastreg::BuildGramServed(xs, 0, static_cast<int>(n), gram, threads, &host)) {
    return finish(false);
  }
  // The targets' cross products in blocks, and the factors column by column
  // for the fitted values.
  std::vector<const double*> targetsAt(t);
  for (std::size_t j = 0; j < t; ++j) targetsAt[j] = ys[j].data();
  std::vector<double> cross;
  if (!fastreg::TargetCrossProducts(gram, targetsAt, threads, &host, cross)) return finish(false);
  fastreg::ColumnTable columns;
  fastreg::ToColumns(xs, n, columns);
  if (columns.rows == n && columns.columns == p) {
    gram.columns = columns.values.data();
    gram.columnStride = columns.rows;
  }
  const std::size_t stride = static_cast<std::size_t>(gram.stride);
  std::vector<fastreg::TargetModel> models(t);
  auto body = [&](int j) {
    fastreg::FitTargetWithCross(gram, ys[j].data(), &cross[j * stride], kmax, aicSelection,
                                precompute, penalty, models[j]);
  };
  int shown = 0;
  auto progress = [&](int done) {
    if (targetBar && done > shown) targetBar->StepBy(done - shown);
    shown = done;
  };
  if (!RunServed(static_cast<int>(t), threads, &host, body, progress)) {
    return finish(false);
  }

  // In target order: results, and the failure reports through the host.
  for (std::size_t j = 0; j < t; ++j) {
    fastreg::TargetModel& m = models[j];
    if (m.faulted) {
      // Whatever upset the fast path, the exact version decides.
      MulRegTable work = xs;
      std::vector<double> target = ys[j], fit;
      MulRegFit(work, target, fit, coefficients[j], intercepts[j], orders[j], stepR[j], nullptr,
                nullptr, kmax, aicSelection, false, mapBack, xMeans, xVariances, yMeans[j],
                yVariances[j], precompute, penalty, host);
      for (std::size_t i = 0; i < n && i < fit.size(); ++i) fitted[i][j] = fit[i];
      continue;
    }
    xMeans = gram.means;
    yMeans[j] = m.yMean;
    coefficients[j] = std::move(m.coefficients);
    stepR[j] = std::move(m.stepR);
    orders[j] = std::move(m.order);
    intercepts[j] = m.intercept;
    for (std::size_t i = 0; i < n; ++i) fitted[i][j] = m.fitted[i];
    if (!m.ok) mulreg::ReportFailure(host);
  }
  return finish(true);
}

}  // namespace orvex
