// Time of a full [B] analysis run per game on the installation's draw
// histories (data/OL5.dat, data/OL6.dat): with the factor tables (the whole
// run as the run button does it: fresh tables, fit, results), and without
// them (fit and results on tables built once). The second argument switches
// the calendar-divination factors on.
//
// The [FFM] store step on an up-to-date store of the whole history (built
// once, in a temporary folder, before timing): the read, the store check, the
// checksums, the ranking and the re-run of the three best records' forward
// tests; nothing is written. And the same store without its checksum file:
// every record's forward test re-run (on all cores), then the checksum file
// written.
//
// And a full [FFM] analysis run per game in a program folder that holds the
// back/forward-test stores (ORVEX_BENCH_FOLDER, default build/bin, where
// scripts/build-stores.sh puts them; a missing store is built before the
// timing): the dates' almanac values already known (a second analysis of the
// process) and computed anew (the first analysis).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "../tests/engine/draw_fixture.h"
#include "core/draws/draw_checks.h"
#include "core/draws/draw_file.h"
#include "core/draws/lottery.h"
#include "engine/analysis/analysis_run.h"
#include "engine/context/analysis_host.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/factors/factor_screen.h"
#include "engine/factors/factor_tables.h"
#include "engine/methods/ffm_method.h"
#include "engine/methods/regression_core.h"
#include "engine/methods/results.h"
#include "engine/stores/bf_store.h"
#include "engine/stores/store_sums.h"

namespace {

using namespace orvex;

struct Setup {
  QuietAnalysisHost host;
  AnalysisContext ctx;
  explicit Setup(int game, bool divine = false) {
    host.tables = testing::ShippedDrawTables();
    ctx.host = &host;
    ctx.inputs.game = game;
    ctx.inputs.ffm = false;
    ctx.inputs.divine = divine;
    ctx.inputs.batchMode = true;
    testing::SetDrawHistories(ctx.state, host.tables);
    BuildFactorScreen(ctx, game);
  }
};

void BM_BRunWithFactorTables(benchmark::State& state) {
  Setup s(static_cast<int>(state.range(0)), state.range(1) != 0);
  const int g = s.ctx.Game();
  for (auto _ : state) {
    ClearGameResults(s.ctx.state, g);
    const AnalysisRunResult r = RunAnalysis(s.ctx);
    if (r.status != AnalysisRunStatus::Shown) state.SkipWithError("run not shown");
    benchmark::DoNotOptimize(r.resultValue);
  }
  state.counters["usable_draws"] = static_cast<double>(s.ctx.state.FactorTable[g].size());
  state.counters["factors"] = static_cast<double>(s.ctx.state.FactorHeadings[g].size());
}
BENCHMARK(BM_BRunWithFactorTables)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BRunWithoutFactorTables(benchmark::State& state) {
  Setup s(static_cast<int>(state.range(0)));
  const int g = s.ctx.Game();
  s.ctx.state.DrawHistory[g] = s.host.tables[g];
  ComputeFactorTables(s.ctx);
  DropIncompleteRows(s.ctx);
  const int rows = static_cast<int>(s.ctx.state.FactorTable[g].size());
  for (auto _ : state) {
    FormulaIds ids;
    PickTable picks;
    std::vector<std::vector<double>> coefs;
    std::vector<double> icepts;
    RunRegression(s.ctx, kBMethodMaxFactors, ids, picks, coefs, icepts);
    s.ctx.state.Picks[g] = std::move(picks);
    ResultsSplit split;
    if (!ShowResults(s.ctx, 0, true, rows - 1, split)) state.SkipWithError("no results");
    benchmark::DoNotOptimize(split.balanceToSplit);
  }
}
BENCHMARK(BM_BRunWithoutFactorTables)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FactorTablesOnly(benchmark::State& state) {
  Setup s(static_cast<int>(state.range(0)), state.range(1) != 0);
  const int g = s.ctx.Game();
  for (auto _ : state) {
    s.ctx.state.DrawHistory[g] = s.host.tables[g];
    ComputeFactorTables(s.ctx);
    DropIncompleteRows(s.ctx);
    benchmark::DoNotOptimize(s.ctx.state.FactorTable[g].size());
  }
}
BENCHMARK(BM_FactorTablesOnly)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// A temporary program folder, entered for the benchmark's life.
struct TempFolder {
  std::filesystem::path folder, here;
  TempFolder() {
    here = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvex-run-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    folder = tmpl;
    std::filesystem::current_path(folder);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::current_path(here, ec);
    std::filesystem::remove_all(folder, ec);
  }
};

void FfmUpToDateStore(benchmark::State& state, bool withSums) {
  TempFolder temp;
  Setup s(static_cast<int>(state.range(0)));
  s.ctx.inputs.ffm = true;
  const int g = s.ctx.Game();
  s.ctx.state.DrawHistory[g] = s.host.tables[g];
  ComputeFactorTables(s.ctx);
  DropIncompleteRows(s.ctx);
  {
    BfStore store;
    std::string name;
    BfRanking ranking;
    if (LoadUpdateBfFile(s.ctx, store, name, ranking) <= 0) {
      state.SkipWithError("store not built");
      return;
    }
  }
  std::size_t records = 0;
  for (auto _ : state) {
    if (!withSums) {
      state.PauseTiming();
      std::filesystem::remove(BfFileName(g, false) + ".sum");
      state.ResumeTiming();
    }
    BfStore store;
    std::string name;
    BfRanking ranking;
    if (LoadUpdateBfFile(s.ctx, store, name, ranking) != 0) state.SkipWithError("not up to date");
    records = store.size();
    benchmark::DoNotOptimize(ranking.indices[1].data());
  }
  state.counters["records"] = static_cast<double>(records);
}
void BM_FfmUpToDateStore(benchmark::State& state) { FfmUpToDateStore(state, true); }
// The store checksum alone, on a store-sized buffer (bf6n is about 16 MB).
void BM_StoreChecksum64(benchmark::State& state) {
  std::string bytes(4 + kBfRecordSize * 2000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 9));
  for (auto _ : state) benchmark::DoNotOptimize(Checksum64(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_StoreChecksum64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmUpToDateStore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_FfmUpToDateStoreCheckedInFull(benchmark::State& state) { FfmUpToDateStore(state, false); }
BENCHMARK(BM_FfmUpToDateStoreCheckedInFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The [FFM] run of one game in the stores' program folder.
void FfmRun(benchmark::State& state, bool datesKnown) {
  const int game = static_cast<int>(state.range(0));
  const bool divine = state.range(1) != 0;
  const char* folder = std::getenv("ORVEX_BENCH_FOLDER");
  std::error_code ec;
  std::filesystem::current_path(folder ? folder : ORVEX_SOURCE_DIR "/build/bin", ec);
  QuietAnalysisHost host;
  for (int g = 0; g < kGameCount; ++g) {
    DrawTableFault fault;
    if (ec || ReadCheckedDrawTable(host.tables[g], g, kDrawFilePositionOffset, DrawFileBaseName(g), fault) !=
                  DrawFileCheck::Passed) {
      state.SkipWithError("no readable draw files in the program folder");
      return;
    }
  }
  AnalysisContext ctx;
  ctx.host = &host;
  ctx.inputs.game = game;
  ctx.inputs.ffm = true;
  ctx.inputs.divine = divine;
  ctx.inputs.batchMode = true;  // a missing store is built without the question
  testing::SetDrawHistories(ctx.state, host.tables);
  ctx.state.FactorWindows = FactorWindowsOfGame(game);
  BuildFactorCatalogue(ctx);
  if (RunAnalysis(ctx).status != AnalysisRunStatus::Shown) {  // the store built or brought up to date
    state.SkipWithError("run not shown");
    return;
  }
  for (auto _ : state) {
    ClearGameResults(ctx.state, game);
    if (!datesKnown) ClearAlmanacCache();
    const AnalysisRunResult r = RunAnalysis(ctx);
    if (r.status != AnalysisRunStatus::Shown) state.SkipWithError("run not shown");
    benchmark::DoNotOptimize(r.resultValue);
  }
  state.counters["usable_draws"] = static_cast<double>(ctx.state.FactorTable[game].size());
}

void BM_FfmRunDatesKnown(benchmark::State& state) { FfmRun(state, true); }
void BM_FfmRunDatesNew(benchmark::State& state) { FfmRun(state, false); }
BENCHMARK(BM_FfmRunDatesKnown)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmRunDatesNew)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
