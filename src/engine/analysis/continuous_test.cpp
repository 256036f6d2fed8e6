/*
 * Repeats the analysis of the shown game over several window sets, almanac choices and formulas,
 * collecting each result through the test tag. The game's own stores are set aside first, and each
 * run's store is moved out of the way afterwards, so that no run reads the store of the one
 * before.
 */
#include "engine/analysis/continuous_test.h"

#include <filesystem>
#include <system_error>

#include "engine/context/analysis_host.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/stores/bf_store.h"
#include "engine/stores/store_guard.h"
#include "engine/stores/store_sums.h"

namespace orvex {

namespace fs = std::filesystem;

std::string ContinuousTestTag(bool divine, int windowSet, int formula) {
  return std::string(divine ? "y" : "n") + std::to_string(windowSet) + "L" + std::to_string(formula);
}

namespace {

// Keeps the store of a run, with its checksum file, under its name followed
// by the set number; when that name is taken the store is only deleted.
void KeepRunStore(const std::string& store, int windowSet) {
  std::error_code ec;
  const std::string kept = store + std::to_string(windowSet);
  if (fs::exists(store, ec) && !fs::exists(kept, ec)) MoveStoreWithSums(store, kept);
  // After a successful move nothing is left to remove. If the name was taken or the move failed,
  // this keeps the next run from finding the old store.
  RemoveStoreWithSums(store);
}

}  // namespace

bool RunContinuousTest(AnalysisContext& ctx, BatchControls& controls) {
  const int g = ctx.Game() == 0 ? 0 : 1;
  TestStoreGuard stores(g);
  if (!stores.SetAside()) return false;
  struct BusyFlag {
    AnalysisInputs& inputs;
    explicit BusyFlag(AnalysisInputs& i) : inputs(i) { inputs.busy = true; }
    ~BusyFlag() {
      inputs.busy = false;
      inputs.testTag.clear();
    }
  } busy(ctx.inputs);
  AnalysisHost& host = ctx.Host();

  for (int set = 0; set < static_cast<int>(TestWindowSets.size()); ++set) {
    ctx.state.FactorWindows.clear();
    for (int n : TestWindowSets[set]) {
      // Shorter sets are padded with 0; {3, 6, 12, 24} fills its row and ends without one.
      if (n == 0) break;
      ctx.state.FactorWindows.push_back(n);
    }
    for (int pass = 0; pass < 2; ++pass) {
      BuildFactorCatalogue(ctx);
      for (int k = 0; k < kFfmFormulaCount; ++k) {
        // Read anew for each run, since the tag and the store name must match the choice in force.
        const bool divine = ctx.inputs.divine;
        ctx.inputs.testTag = ContinuousTestTag(divine, set, k);
        ctx.state.FormulaNo = k;
        controls.ClickRun();
        KeepRunStore(BfFileName(g, divine), set);
        if (host.CancelRequested()) return true;
      }
      ctx.state.DrawHistory[g] = host.MainTable(g);
      // Two toggles per set bring the almanac choice back to where it was, so each set starts from
      // the same one.
      controls.CheckDivine(!ctx.inputs.divine);
      controls.ResetOnFactorChange();
    }
  }
  return true;
}

}  // namespace orvex
