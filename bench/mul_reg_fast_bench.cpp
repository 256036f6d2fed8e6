// The fast fit set against the exact regression on Loto6-sized tables, one
// fit set (43 targets) per iteration, as the analysis run calls it:
// kmax 3 ([B], not precomputed) and kmax 20 ([FFM], precomputed).
//
// Tables: "synthetic" (2,030 draws x 223 factors of small counts and 0/1
// flags, the table of bench_mul_reg_bench) and "factors" (the program's own
// factor and hit tables of the shipped data/OL6.dat, calendar factors off:
// 2,028 usable draws x 223 factors).
//
// Runs: exact on one core; fast on one core; fast on every core. After the
// runs the program prints the ratios exact(1 core) / fast(1 core) and
// exact(1 core) / fast(all cores), and how many candidates the fast path
// settled by an exact fit.
//
//   build/bench/bench_mul_reg_fast_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../tests/engine/regression_samples.h"
#include "core/threads/served_work.h"
#include "engine/regression/stepwise_fast.h"

namespace {

using orvex::samples::Tables;

const Tables& Synthetic() {
  static const Tables t = orvex::samples::LotoSizedTables(2030, 223, 43, 6, false);
  return t;
}

const Tables& History() {
  static const Tables t = [] {
    const orvex::DrawTable draws =
        orvex::samples::ReadShippedDraws(std::string(ORVEX_SOURCE_DIR) + "/data/OL6.dat", 1);
    return orvex::samples::ProgramTables(draws, 1, false);
  }();
  return t;
}

const Tables& Table(int which) { return which == 0 ? Synthetic() : History(); }

// 0: exact, otherwise the fast path with that many threads.
void FitSet(benchmark::State& state, int which, int kmax, int threads) {
  const Tables& t = Table(which);
  orvex::RegressionHost host;
  for (auto _ : state) {
    orvex::MulRegTable fitted;
    std::vector<std::vector<double>> coefs, stepR;
    std::vector<double> intercepts, xm, xv, ym, yv;
    std::vector<std::vector<int>> orders;
    if (threads == 0) {
      orvex::MulRegFitAll(t.x, t.y, fitted, coefs, intercepts, orders, stepR, nullptr, nullptr,
                          kmax, true, false, true, xm, xv, ym, yv, true, 2.0, host);
    } else {
      orvex::MulRegFitAllFast(t.x, t.y, fitted, coefs, intercepts, orders, stepR, nullptr,
                              nullptr, kmax, true, false, true, xm, xv, ym, yv, true, 2.0, host,
                              threads);
    }
    benchmark::DoNotOptimize(coefs.data());
  }
  state.counters["rows"] = static_cast<double>(t.x.size());
  state.counters["factors"] = static_cast<double>(t.x[0].size());
  state.counters["threads"] = threads;
}

void Register() {
  const int all = orvex::DefaultThreads();
  for (int which : {0, 1}) {
    const std::string table = which == 0 ? "synthetic" : "factors";
    for (int kmax : {3, 20}) {
      const std::string tag = table + "/k" + std::to_string(kmax);
      benchmark::RegisterBenchmark(("exact_1core/" + tag).c_str(), FitSet, which, kmax, 0)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(kmax == 3 ? 3 : 1);
      benchmark::RegisterBenchmark(("fast_1core/" + tag).c_str(), FitSet, which, kmax, 1)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.5);
      benchmark::RegisterBenchmark(("fast_allcores/" + tag).c_str(), FitSet, which, kmax, all)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.5);
    }
  }
}

// Keeps the real time of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      seconds[r.benchmark_name()] = r.GetAdjustedRealTime() / 1e3;  // ms -> s
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintRatios(const RatioReporter& rep) {
  std::printf("\n%-16s %12s %12s %12s %10s %10s %10s\n", "table/kmax", "exact 1c s", "fast 1c s",
              "fast all s", "1c:1c", "all:1c", "exact%");
  for (const char* table : {"synthetic", "factors"}) {
    for (int kmax : {3, 20}) {
      const std::string tag = std::string(table) + "/k" + std::to_string(kmax);
      auto find = [&](const std::string& prefix) {
        for (const auto& [name, s] : rep.seconds) {
          if (name.rfind(prefix + "/" + tag, 0) == 0) return s;
        }
        return 0.0;
      };
      const double exact = find("exact_1core"), one = find("fast_1core"),
                   all = find("fast_allcores");
      if (exact <= 0 || one <= 0 || all <= 0) continue;
      // Share of candidates settled by exact fits.
      const Tables& t = Table(std::string(table) == "synthetic" ? 0 : 1);
      orvex::fastreg::FactorGram gram;
      orvex::fastreg::BuildGram(t.x, 0, static_cast<int>(t.x.size()), gram, 0);
      orvex::fastreg::FitCounters counters;
      for (std::size_t j = 0; j < t.y[0].size(); ++j) {
        std::vector<double> y;
        for (const auto& row : t.y) y.push_back(row[j]);
        orvex::fastreg::TargetModel model;
        orvex::fastreg::FitTarget(gram, y.data(), kmax, true, true, 2.0, model, &counters);
      }
      const double share = 100.0 * static_cast<double>(counters.exactCandidates) /
                           static_cast<double>(counters.exactCandidates + counters.fastCandidates);
      std::printf("%-16s %12.4f %12.4f %12.4f %10.1f %10.1f %10.3f\n", tag.c_str(), exact, one,
                  all, exact / one, exact / all, share);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Register();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
