// Building the factor and hit tables of the full shipped Loto6 history, with
// and without the calendar-divination factors (MiniLoto for comparison); the
// "_1thread" cases compute the date values on the calling thread alone. Every
// build computes the date values anew, except in the "_kept" cases, which
// find them kept from the build before (every build after the first in a
// process).
#include <benchmark/benchmark.h>

#include "../tests/engine/draw_fixture.h"
#include "core/draws/lottery.h"
#include "engine/context/analysis_host.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/factors/factor_tables.h"

namespace {

using namespace orvex;

void BuildTables(benchmark::State& st, int game, bool divine, int threads = 0, bool kept = false) {
  QuietAnalysisHost host;
  AnalysisContext ctx;
  ctx.host = &host;
  ctx.inputs.game = game;
  ctx.inputs.divine = divine;
  ctx.state.DrawHistory[game] = testing::ShippedDrawTables()[game];
  if (ctx.state.DrawHistory[game].empty()) {
    st.SkipWithError("draw file not found");
    return;
  }
  const DrawTable& h = ctx.state.DrawHistory[game];
  ctx.state.NextDraw[game] = MakeNextDrawRecord(h.back(), DrawWeekdays(game, h.back().drawNo));
  ctx.state.FactorWindows = FactorWindowsOfGame(game);
  BuildFactorCatalogue(ctx);
  ComputeFactorTables(ctx, {}, threads);
  for (auto _ : st) {
    if (!kept) ClearAlmanacCache();
    ComputeFactorTables(ctx, {}, threads);
    benchmark::DoNotOptimize(ctx.state.FactorTable[game].data());
  }
  st.counters["draws"] = static_cast<double>(h.size());
  st.counters["factors"] = static_cast<double>(ctx.state.FactorHeadings[game].size());
}

BENCHMARK_CAPTURE(BuildTables, loto6_plain, 1, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BuildTables, loto6_divine, 1, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BuildTables, miniloto_plain, 0, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BuildTables, loto6_plain_1thread, 1, false, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BuildTables, loto6_divine_1thread, 1, true, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BuildTables, loto6_plain_kept, 1, false, 0, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BuildTables, loto6_divine_kept, 1, true, 0, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
