// Agreement report: the fast fit set against the exact regression on history
// windows of the shipped draw files, as the back/forward tests fit them (one
// fit set per window: rows 0 .. n-1 fitted, row n is the upcoming draw).
//
//   build/tools/mulreg_agree [--data DIR] [--game 5|6] [--windows W]
//                            [--kmax K] [--threads T] [--divine] [--simple]
//
// Defaults: data, both games, 50 windows (the last 50 of the history), kmax
// 20, one thread per core. The factor and hit tables are the program's own
// (calendar factors off; on with --divine); --simple takes the history-like
// table of tests/engine/regression_samples.h instead.
// Windows run in parallel; every window is fitted on one thread by the exact
// regression, by the fast path, and once more by the fast path with all
// windows on a single thread (for the one-core time).
//
// For every (window, number) fit it compares the chosen factors in order and
// the model size; where they agree, the predicted value of the upcoming draw
// and the coefficients (relative difference). Every disagreement is listed
// with the first step at which the two differ and the R of each side's choice
// there. The summary gives the share of agreeing fits, the largest relative
// differences and the times: exact summed over the windows (one core), fast
// on one core, fast on all cores.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "../tests/engine/regression_samples.h"
#include "core/threads/served_work.h"
#include "engine/regression/stepwise_fast.h"
#include "engine/regression/stepwise_regression.h"

namespace {

using namespace orvex;

struct Options {
  std::string data = "data";
  std::vector<int> games = {0, 1};
  int windows = 50;
  int kmax = 20;
  int threads = DefaultThreads();
  bool divine = false;
  bool simple = false;
};

struct Model {
  std::vector<int> factors;  // chosen, in order of entry
  std::vector<double> coefs, stepR;
  double intercept = 0, prediction = 0;
};

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<Model> ExactWindow(const samples::Tables& t, int n, int kmax) {
  const MulRegTable x(t.x.begin(), t.x.begin() + n), y(t.y.begin(), t.y.begin() + n);
  MulRegTable fitted;
  std::vector<std::vector<double>> coefs, stepR;
  std::vector<double> intercepts, xm, xv, ym, yv;
  std::vector<std::vector<int>> orders;
  RegressionHost host;
  MulRegFitAll(x, y, fitted, coefs, intercepts, orders, stepR, nullptr, nullptr, kmax, true, false,
               true, xm, xv, ym, yv, true, 2.0, host);
  std::vector<Model> models(coefs.size());
  for (std::size_t j = 0; j < coefs.size(); ++j) {
    Model& m = models[j];
    m.factors.assign(orders[j].begin(), orders[j].begin() + coefs[j].size());
    m.coefs = coefs[j];
    m.stepR = stepR[j];
    m.intercept = intercepts[j];
    m.prediction = MulRegPredict(t.x[n], m.factors, m.coefs, m.intercept, true, false, false, {},
                                 {}, 0, 0);
  }
  return models;
}

std::vector<Model> FastWindow(const samples::Tables& t, int n, int kmax,
                              fastreg::FitCounters& counters) {
  fastreg::FactorGram gram;
  fastreg::BuildGram(t.x, 0, n, gram, 1);
  const std::size_t numbers = t.y[0].size();
  std::vector<Model> models(numbers);
  std::vector<double> y(n);
  for (std::size_t j = 0; j < numbers; ++j) {
    for (int i = 0; i < n; ++i) y[i] = t.y[i][j];
    fastreg::TargetModel tm;
    fastreg::FitTarget(gram, y.data(), kmax, true, true, 2.0, tm, &counters);
    Model& m = models[j];
    const std::size_t k = tm.coefficients.size();
    m.factors.assign(tm.order.begin(), tm.order.begin() + k);
    m.coefs = tm.coefficients;
    m.stepR = tm.stepR;
    m.intercept = tm.intercept;
    m.prediction = MulRegPredict(t.x[n], m.factors, m.coefs, m.intercept, true, false, false, {},
                                 {}, 0, 0);
  }
  return models;
}

double Rel(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-300); }

int Run(const Options& o, int game) {
  const std::string path = o.data + (game == 0 ? "/OL5.dat" : "/OL6.dat");
  const DrawTable draws = samples::ReadShippedDraws(path, game);
  if (draws.size() < 100) {
    std::fprintf(stderr, "%s: too few draws (%zu)\n", path.c_str(), draws.size());
    return 1;
  }
  const samples::Tables t =
      o.simple ? samples::HistoryTables(draws, game, 30, static_cast<int>(draws.size()))
               : samples::ProgramTables(draws, game, o.divine);
  if (t.x.size() < 100 || t.x[0].empty()) {
    std::fprintf(stderr, "%s: no usable factor table\n", path.c_str());
    return 1;
  }
  const int rows = static_cast<int>(t.x.size());
  const int windows = std::min(o.windows, rows - 60);
  // Window w fits rows 0 .. n-1 with n = rows - windows + w; row n is upcoming.
  auto rowsOf = [&](int w) { return rows - windows + w; };
  std::printf("game %s (%s): %zu draws, table %d x %zu, %d windows (n = %d .. %d), kmax %d\n",
              game == 0 ? "MiniLoto" : "Loto6",
              o.simple ? "simple table" : (o.divine ? "factors, calendar on" : "factors, calendar off"),
              draws.size(), rows, t.x[0].size(), windows,
              rowsOf(0), rowsOf(windows - 1), o.kmax);

  std::vector<std::vector<Model>> exact(windows), fast(windows);
  std::vector<double> exactCpu(windows, 0.0);
  double t0 = WallSeconds();
  RunServed(
      windows, o.threads, nullptr,
      [&](int w) {
        const double c0 = ThreadSeconds();
        exact[w] = ExactWindow(t, rowsOf(w), o.kmax);
        exactCpu[w] = ThreadSeconds() - c0;
      },
      {});
  const double exactWall = WallSeconds() - t0;
  double exactOneCore = 0;
  for (double s : exactCpu) exactOneCore += s;

  std::vector<fastreg::FitCounters> counters(windows);
  t0 = WallSeconds();
  RunServed(
      windows, o.threads, nullptr,
      [&](int w) { fast[w] = FastWindow(t, rowsOf(w), o.kmax, counters[w]); }, {});
  const double fastAll = WallSeconds() - t0;
  t0 = WallSeconds();
  {
    fastreg::FitCounters scratch;
    for (int w = 0; w < windows; ++w) FastWindow(t, rowsOf(w), o.kmax, scratch);
  }
  const double fastOne = WallSeconds() - t0;

  long fits = 0, agree = 0;
  double maxPred = 0, maxCoef = 0, maxStepR = 0;
  for (int w = 0; w < windows; ++w) {
    for (std::size_t j = 0; j < exact[w].size(); ++j) {
      ++fits;
      const Model& e = exact[w][j];
      const Model& f = fast[w][j];
      if (e.factors == f.factors) {
        ++agree;
        maxPred = std::max(maxPred, Rel(f.prediction, e.prediction));
        maxCoef = std::max(maxCoef, Rel(f.intercept, e.intercept));
        for (std::size_t c = 0; c < e.coefs.size(); ++c) {
          maxCoef = std::max(maxCoef, Rel(f.coefs[c], e.coefs[c]));
          maxStepR = std::max(maxStepR, Rel(f.stepR[c], e.stepR[c]));
        }
        continue;
      }
      std::size_t s = 0;
      while (s < e.factors.size() && s < f.factors.size() && e.factors[s] == f.factors[s]) ++s;
      std::printf("  DISAGREE window n=%d number %zu: k %zu / %zu", rowsOf(w), j + 1,
                  e.factors.size(), f.factors.size());
      if (s < e.factors.size() && s < f.factors.size()) {
        std::printf(", step %zu: exact factor %d R %.17g, fast factor %d R %.17g", s + 1,
                    e.factors[s], e.stepR[s], f.factors[s], f.stepR[s]);
      } else {
        std::printf(" (same factors up to the smaller model: the AIC choice differs)");
      }
      std::printf("\n");
    }
  }
  fastreg::FitCounters sum;
  for (const auto& c : counters) {
    sum.fastCandidates += c.fastCandidates;
    sum.exactCandidates += c.exactCandidates;
    sum.exactSteps += c.exactSteps;
    sum.exactNearSingular += c.exactNearSingular;
    sum.exactAfterCollinear += c.exactAfterCollinear;
  }
  std::printf("  fits %ld, same factors in the same order %ld (%.3f%%)\n", fits, agree,
              100.0 * agree / std::max(1L, fits));
  std::printf("  where they agree: prediction rel. diff <= %.3g, coefficients/intercept <= %.3g, "
              "step R <= %.3g\n",
              maxPred, maxCoef, maxStepR);
  std::printf("  candidates scored fast %lld, fitted exactly %lld (%.3f%%), AIC steps fitted "
              "exactly %lld\n",
              static_cast<long long>(sum.fastCandidates),
              static_cast<long long>(sum.exactCandidates),
              100.0 * sum.exactCandidates /
                  std::max<double>(1.0, sum.fastCandidates + sum.exactCandidates),
              static_cast<long long>(sum.exactSteps));
  std::printf("  of the exact fits: near a singular matrix %lld, after a collinear factor entered "
              "%lld, ties %lld\n",
              static_cast<long long>(sum.exactNearSingular),
              static_cast<long long>(sum.exactAfterCollinear),
              static_cast<long long>(sum.exactCandidates - sum.exactNearSingular -
                                     sum.exactAfterCollinear));
  std::printf("  time: exact one core (summed) %.2f s [wall on %d threads %.2f s]; fast one core "
              "%.3f s; fast %d threads %.3f s\n",
              exactOneCore, o.threads, exactWall, fastOne, o.threads, fastAll);
  std::printf("  ratios: exact 1 core / fast 1 core %.1f; exact 1 core / fast all cores %.1f\n",
              exactOneCore / fastOne, exactOneCore / fastAll);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--data") {
      o.data = next();
    } else if (a == "--game") {
      const std::string g = next();
      o.games = {g == "5" ? 0 : 1};
    } else if (a == "--windows") {
      o.windows = std::max(1, std::atoi(next().c_str()));
    } else if (a == "--kmax") {
      o.kmax = std::atoi(next().c_str());
    } else if (a == "--divine") {
      o.divine = true;
    } else if (a == "--simple") {
      o.simple = true;
    } else if (a == "--threads") {
      o.threads = std::max(1, std::atoi(next().c_str()));
    } else {
      std::fprintf(stderr,
                   "usage: mulreg_agree [--data DIR] [--game 5|6] [--windows W] [--kmax K] "
                   "[--threads T] [--divine] [--simple]\n");
      return 2;
    }
  }
  int rc = 0;
  for (int g : o.games) rc |= Run(o, g);
  return rc;
}
