#!/usr/bin/env bash
# The engine's speed figures and the fast regression's agreement with the exact
# one, in one run (a developer's command; CI does not run it):
#   - fit sets of a Loto6-sized table, fast against exact, one core and all cores;
#   - back/forward-test stores: one added window on the whole Loto6 history,
#     a whole store of a 200-draw prefix, the store codec;
#   - the four stores built from scratch from the shipped histories, one core
#     (pinned) and all cores: times (median of RUNS=N runs, default 1), peak
#     memory and the check that every store has its recorded bytes;
#   - a full [B] analysis run of each game, factor tables included and not;
#   - a full [FFM] analysis run of each game on the stores of build/bin, with
#     the dates' almanac values known and computed anew;
#   - agreement of every (window, number) fit over history windows of both
#     games (WINDOWS=N windows per game, default 50; WINDOWS=100000 takes
#     every window, which runs the exact regression for some minutes on all cores).
# Builds first when needed. Output goes to the terminal and build/speed-report.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
windows=${WINDOWS:-50}
bash "$here/scripts/build.sh" >/dev/null
cd "$here"
{
  echo "== fit sets: fast against exact"
  "$build/bench/bench_mul_reg_fast_bench"
  echo "== back/forward-test store (one added window on the whole Loto6 history)"
  ORVEX_BENCH_DRAWS=0 "$build/bench/bench_ffm_store_bench" --benchmark_filter='OneAdded|BfStore'
  echo "== back/forward-test store (whole store of a 200-draw Loto6 prefix)"
  "$build/bench/bench_ffm_store_bench" --benchmark_filter='WholeStore'
  echo "== the four stores from scratch (shipped histories; one core pinned, all cores)"
  "$build/bench/bench_store_build_bench" --runs "${RUNS:-1}" ||
    echo "!! a store build failed or a store differs from its recorded bytes"
  echo "== [B] analysis runs"
  "$build/bench/bench_analysis_run_bench" --benchmark_filter='BRun|FactorTablesOnly|FfmUpToDateStore'
  echo "== [FFM] analysis runs (stores in build/bin), one core pinned, then all cores"
  bash "$here/scripts/build-stores.sh"
  ORVEX_REGRESSION_THREADS=1 taskset -c 0 "$build/bench/bench_analysis_run_bench" --benchmark_filter='FfmRun'
  "$build/bench/bench_analysis_run_bench" --benchmark_filter='FfmRun'
  for game in 6 5; do
    echo "== agreement, game $game, $windows windows, kmax 20"
    "$build/tools/mulreg_agree" --data data --game "$game" --windows "$windows" --kmax 20
  done
} 2>&1 | tee "$build/speed-report.txt"
