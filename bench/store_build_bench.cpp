// The four back/forward-test stores (bf5n, bf5y, bf6n, bf6y) built from
// scratch from the installation's histories (data/OL5.dat, data/OL6.dat), as
// `orvex_analyze --build` builds them: on one core (ORVEX_REGRESSION_THREADS=1,
// pinned to one processor) and on all cores. Each build runs in a child
// process of its own, so its peak memory is its own. Prints per store and
// mode the median time of the runs, the peak resident memory and whether the
// store's SHA-256 is the one the stores have always had (a changed byte is a
// changed result, not a speed-up).
//
//   bench_store_build_bench [--runs N] [--only bf6n,...] [--mode one|all|both]
//
// RUNS=N in the environment does what --runs does. Exit status 1 when a
// store differs or a build fails.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/engine/draw_fixture.h"
#include "../tests/sha256.h"
#include "core/draws/lottery.h"
#include "core/files/atomic_file.h"
#include "engine/context/analysis_host.h"
#include "engine/factors/factor_screen.h"
#include "engine/factors/factor_tables.h"
#include "engine/methods/ffm_method.h"
#include "engine/stores/bf_store.h"

namespace {

using namespace orvex;
namespace fs = std::filesystem;

struct StoreCase {
  const char* name;
  int game;
  bool divine;
  const char* sha256;  // of the store built from the shipped histories
};

constexpr StoreCase kStores[] = {
    {"bf5n", 0, false, "21ab595254edab5078ad7621a242406cd11b7dbb7c53e080a92a44098953f9e1"},
    {"bf5y", 0, true, "6595ece27ab0ed000468a42dc741db3b8072d8942ff68f258daadf90b1ee9bf4"},
    {"bf6n", 1, false, "a60db8b84fa2faf8adeffdda661f1b593023f2fdb6b7522a1281050055275649"},
    {"bf6y", 1, true, "9cab1abbfe1e2f78abd28544d705f9daaec90b5ab6e8d98b9b7138ed0462151b"},
};

// Builds the store in the current folder as the tool does; the child's exit
// status: 0 built, 1 failed.
int BuildStore(const StoreCase& c) {
  QuietAnalysisHost host;
  host.tables = testing::ShippedDrawTables();
  AnalysisContext ctx;
  ctx.host = &host;
  ctx.inputs.game = c.game;
  ctx.inputs.ffm = true;
  ctx.inputs.divine = c.divine;
  ctx.inputs.batchMode = true;
  testing::SetDrawHistories(ctx.state, host.tables);
  BuildFactorScreen(ctx, c.game);
  ctx.state.DrawHistory[c.game] = host.tables[c.game];
  ComputeFactorTables(ctx);
  DropIncompleteRows(ctx);
  BfStore store;
  std::string name;
  BfRanking ranking;
  return LoadUpdateBfFile(ctx, store, name, ranking) > 0 ? 0 : 1;
}

struct RunResult {
  bool ok = false;
  double seconds = 0.0;
  double peakMiB = 0.0;
  std::string sha256;
};

RunResult RunOnce(const StoreCase& c, bool oneCore, const fs::path& folder) {
  RunResult r;
  const fs::path store = folder / (std::string(c.name) + ".dat");
  std::error_code ec;
  fs::remove(store, ec);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return r;
  if (pid == 0) {
    fs::current_path(folder, ec);
    if (oneCore) {
      ::setenv("ORVEX_REGRESSION_THREADS", "1", 1);
      cpu_set_t allowed;
      CPU_ZERO(&allowed);
      if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
          if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            ::sched_setaffinity(0, sizeof one, &one);
            break;
          }
        }
      }
    } else {
      ::unsetenv("ORVEX_REGRESSION_THREADS");
    }
    std::_Exit(BuildStore(c));
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peakMiB = usage.ru_maxrss / 1024.0;
  std::string bytes;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && ReadWholeFile(store.string(), bytes);
  if (r.ok) r.sha256 = testing::Sha256Hex(bytes);
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = std::getenv("RUNS") ? std::atoi(std::getenv("RUNS")) : 1;
  std::string only, mode = "both";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (a == "--only" && i + 1 < argc) only = argv[++i];
    else if (a == "--mode" && i + 1 < argc) mode = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--runs N] [--only bf6n,...] [--mode one|all|both]\n", argv[0]);
      return 2;
    }
  }
  runs = std::max(runs, 1);
  if (testing::ShippedDrawTables()[0].empty() || testing::ShippedDrawTables()[1].empty()) {
    std::fprintf(stderr, "store_build_bench: the shipped histories cannot be read\n");
    return 1;
  }
  std::string tmpl = (fs::temp_directory_path() / "orvex-store-build-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  const fs::path folder = tmpl;
  bool allSame = true;
  std::printf("%-6s %-9s %10s %s %10s  %s\n", "store", "cores", "median s", "(runs)", "peak MiB",
              "sha256");
  for (const StoreCase& c : kStores) {
    if (!only.empty() && only.find(c.name) == std::string::npos) continue;
    for (const bool oneCore : {true, false}) {
      if ((oneCore && mode == "all") || (!oneCore && mode == "one")) continue;
      std::vector<double> times;
      double peak = 0.0;
      bool same = true;
      for (int k = 0; k < runs; ++k) {
        const RunResult r = RunOnce(c, oneCore, folder);
        same = same && r.ok && r.sha256 == c.sha256;
        times.push_back(r.seconds);
        peak = std::max(peak, r.peakMiB);
      }
      allSame = allSame && same;
      std::string list;
      for (double t : times) list += (list.empty() ? "" : " ") + std::to_string(t).substr(0, 6);
      std::printf("%-6s %-9s %10.2f (%s) %10.0f  %s\n", c.name, oneCore ? "one" : "all",
                  Median(times), list.c_str(), peak, same ? "same" : "DIFFERENT");
      std::fflush(stdout);
    }
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return allSame ? 0 : 1;
}
