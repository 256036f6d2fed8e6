// Times the exact stepwise regression on a synthetic Loto6-sized table:
// 2,030 draws x 223 factors (small counts and 0/1 flags) and 43 hit columns
// (6 of 43 drawn per row). One iteration is one MulRegFitAll over the 43
// targets, as the analysis run calls it: [B] with kmax 3 (not precomputed on
// 223 factors), [FFM] with kmax 20 (precomputed).
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/engine/regression_samples.h"
#include "engine/regression/stepwise_regression.h"

namespace {

constexpr int kRows = 2030;
constexpr int kFactors = 223;
constexpr int kNumbers = 43;

using orvex::samples::Tables;

const Tables& LotoSized() {
  static const Tables tables = orvex::samples::LotoSizedTables(kRows, kFactors, kNumbers, 6, false);
  return tables;
}

void FitSet(benchmark::State& state, int kmax) {
  const Tables& t = LotoSized();
  orvex::RegressionHost host;
  for (auto _ : state) {
    orvex::MulRegTable fitted;
    std::vector<std::vector<double>> coefs, stepR;
    std::vector<double> intercepts, xm, xv, ym, yv;
    std::vector<std::vector<int>> orders;
    orvex::MulRegFitAll(t.x, t.y, fitted, coefs, intercepts, orders, stepR, nullptr, nullptr, kmax,
                        true, false, true, xm, xv, ym, yv, true, 2.0, host);
    benchmark::DoNotOptimize(coefs.data());
  }
  state.counters["targets"] = kNumbers;
  state.counters["precomputed"] = orvex::mulreg::PrecomputeWorthwhile(kFactors, kmax);
}

void BM_BFitSet(benchmark::State& state) { FitSet(state, 3); }
void BM_FfmFitSet(benchmark::State& state) { FitSet(state, 20); }

BENCHMARK(BM_BFitSet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FfmFitSet)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
