// Time of the [FFM] back/forward-test store on the first 200 draws of the
// installation's Loto6 history (data/OL6.dat; ORVEX_BENCH_DRAWS=N takes the
// first N, 0 the whole history), calendar factors off, in a temporary folder:
//   - one added window: the usual extension after one new draw: the store of
//     the windows up to draw 199 is read, every record forward-tested on the
//     new draw, the new window fitted and back-tested, the store ranked, the
//     three best records' forward tests re-run and the store rewritten (the
//     stored records are copies of one fitted record with their own forward
//     results: their forward tests cost the same as real ones);
//   - whole store: every window from the 30th usable draw on, built from
//     scratch and written.
// Both fit as the program does (the fast fit set, windows fitted ahead on
// every core); ORVEX_EXACT_REGRESSION=1 times the exact regression instead.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/engine/draw_fixture.h"
#include "core/draws/lottery.h"
#include "engine/context/analysis_host.h"
#include "engine/factors/factor_screen.h"
#include "engine/factors/factor_tables.h"
#include "engine/methods/ffm_method.h"
#include "engine/methods/ticket_eval.h"
#include "engine/stores/bf_store.h"

namespace {

using namespace orvex;
namespace fs = std::filesystem;

int BenchDraws() {
  const char* v = std::getenv("ORVEX_BENCH_DRAWS");
  return v ? std::atoi(v) : 200;
}

struct Setup {
  QuietAnalysisHost host;
  AnalysisContext ctx;
  fs::path folder, here;
  Setup() {
    host.tables = testing::ShippedDrawTables();
    here = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "orvex-ffm-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    folder = tmpl;
    fs::current_path(folder);
    if (const int n = BenchDraws(); n > 0 && static_cast<std::size_t>(n) < host.tables[1].size())
      host.tables[1].resize(static_cast<std::size_t>(n));
    ctx.host = &host;
    ctx.inputs.game = 1;
    ctx.inputs.ffm = true;
    ctx.inputs.batchMode = true;
    testing::SetDrawHistories(ctx.state, host.tables);
    BuildFactorScreen(ctx, 1);
    ctx.state.DrawHistory[1] = host.tables[1];
    ComputeFactorTables(ctx);
    DropIncompleteRows(ctx);
  }
  ~Setup() {
    std::error_code ec;
    fs::current_path(here, ec);
    fs::remove_all(folder, ec);
  }
  int Rows() const { return static_cast<int>(ctx.state.FactorTable[1].size()); }
  std::string Name() const { return BfFileName(1, false); }
};

void BM_FfmOneAddedWindow(benchmark::State& state) {
  Setup s;
  const int rows = s.Rows();
  // The store as it stood before the newest draw.
  bftest fitted;
  if (!BackTestWindow(s.ctx, static_cast<std::size_t>(rows - 1), fitted)) {
    state.SkipWithError("window failed");
    return;
  }
  // Each copy carries its true forward results on the draws after it up to
  // the store's last, as the store step re-runs those of the three best.
  BfStore before;
  const auto& st = s.ctx.state;
  for (int r = st.MinRows - 1; r < rows - 1; ++r) {
    bftest rec = fitted;
    rec.lastDrawNo = st.DrawHistory[1][r].drawNo;
    const FactorMatrix after(st.FactorTable[1].begin() + r + 1, st.FactorTable[1].begin() + rows - 1);
    const DrawTable afterDraws(st.DrawHistory[1].begin() + r + 1, st.DrawHistory[1].begin() + rows - 1);
    std::vector<std::vector<double>> values;
    EvaluateStoredFormula(1, rec, after, values);
    PickTable picks;
    PickNumbers(1, MainNumberCount(1), values, picks);
    AccumulateTestBalance(1, picks, afterDraws, rec, true);
    before.push_back(rec);
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (!WriteBfStoreFile(s.Name(), 0, "", before)) state.SkipWithError("cannot write");
    state.ResumeTiming();
    BfStore store;
    std::string name;
    BfRanking ranking;
    if (LoadUpdateBfFile(s.ctx, store, name, ranking) != 1) state.SkipWithError("not one window");
    benchmark::DoNotOptimize(store.data());
  }
  state.counters["stored_records"] = static_cast<double>(before.size());
  state.counters["window_rows"] = rows;
  state.counters["factors"] = static_cast<double>(s.ctx.state.FactorTable[1][0].size());
}
BENCHMARK(BM_FfmOneAddedWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FfmWholeStore(benchmark::State& state) {
  Setup s;
  const int rows = s.Rows();
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove(s.Name(), ec);
    state.ResumeTiming();
    BfStore store;
    std::string name;
    BfRanking ranking;
    if (LoadUpdateBfFile(s.ctx, store, name, ranking) != rows - s.ctx.state.MinRows + 1)
      state.SkipWithError("not every window");
    benchmark::DoNotOptimize(store.data());
  }
  state.counters["windows"] = rows - s.ctx.state.MinRows + 1;
}
BENCHMARK(BM_FfmWholeStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The store file's codec alone, on a store of the full Loto6 size (2,000
// records, 16 MB): the part of every extension that does not depend on the fit.
BfStore CodecStore() {
  bftest r;
  r.game = 1;
  for (int i = 0; i < kBfNumbers; ++i) {
    r.coefCount[i] = 20;
    r.intercept[i] = 0.1 * i;
    for (int j = 0; j < kBfMaxCoefficients; ++j) {
      r.coef[i][j] = 1.0 / (1 + i + j);
      r.factorId[i][j] = static_cast<std::uint8_t>(i + j);
    }
  }
  BfStore store(2000, r);
  for (std::size_t k = 0; k < store.size(); ++k) store[k].lastDrawNo = static_cast<int>(k + 1);
  return store;
}

void BM_BfStoreEncode(benchmark::State& state) {
  const BfStore store = CodecStore();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeBfStore(store));
}
BENCHMARK(BM_BfStoreEncode)->Unit(benchmark::kMillisecond);

void BM_BfStoreDecode(benchmark::State& state) {
  const std::string image = EncodeBfStore(CodecStore());
  for (auto _ : state) {
    BfStore store;
    DecodeBfStore(image, store);
    benchmark::DoNotOptimize(store.data());
  }
}
BENCHMARK(BM_BfStoreDecode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
