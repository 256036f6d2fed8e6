// [FFM] formulas for tests that need them without a formula store.
#pragma once

#include <array>
#include <vector>

#include "engine/context/analysis_state.h"
#include "engine/methods/regression_core.h"

namespace orvex::testing {

// Fits [B] on the whole history and keeps that fit as each of the game's three
// [FFM] formulas, with the given last draws.
inline void FitBAsEveryFfmFormula(AnalysisContext& ctx, int game,
                                  const std::array<int, kFfmFormulaCount>& lastDraws) {
  FormulaIds ids;
  PickTable picks;
  std::vector<std::vector<double>> c;
  std::vector<double> i;
  RunRegression(ctx, kBMethodMaxFactors, ids, picks, c, i);
  for (int k = 0; k < kFfmFormulaCount; ++k) {
    ctx.state.FfmFactorIds[game][k] = ids;
    ctx.state.FfmPicks[game][k] = picks;
    ctx.state.FfmLastDraw[game][k] = lastDraws[k];
  }
}

}  // namespace orvex::testing
