// The regression core: for every number of the shown game a forward stepwise
// regression of its hit column on the candidate factors of the usable draws,
// the prediction of every number for the upcoming draw, and the picks of every
// draw row and of the upcoming draw.
#pragma once

#include <vector>

#include "engine/context/analysis_state.h"
#include "engine/regression/regression_host.h"

namespace orvex {

// Largest model sizes: [B] fits up to 3 factors per number, [FFM] up to 20.
inline constexpr int kBMethodMaxFactors = 3;
inline constexpr int kFfmMaxFactors = 20;

// Fits FactorTable[g] against HitTable[g] of the shown game (model size by
// AIC, penalty 2, at most kmax factors) and fills, per number 1..max: ids (the
// chosen factor columns in order of entry), coefficients (same length) and
// intercepts; picks gets one row per table row plus the upcoming draw's row,
// each with game + 5 + ReferenceCount numbers, highest value first. The
// outputs are written only when the fit has run (nothing partial on an
// exception). bar is ProgressBar1 (one step per number), host the pump and
// failure report of the regression.
void RunRegression(AnalysisContext& ctx, int kmax, FormulaIds& ids, PickTable& picks,
                   std::vector<std::vector<double>>& coefficients, std::vector<double>& intercepts,
                   ProgressBar* bar, RegressionHost& host);

// The same with the analysis window's progress bar and regression host.
void RunRegression(AnalysisContext& ctx, int kmax, FormulaIds& ids, PickTable& picks,
                   std::vector<std::vector<double>>& coefficients, std::vector<double>& intercepts);

// Gives every number of the game an entry in the fitted formulas (empty, with
// intercept 0, where there was nothing to fit) and cuts each formula's ids to
// its coefficients.
void SizeFormulas(int game, FormulaIds& ids, std::vector<std::vector<double>>& coefficients,
                  std::vector<double>& intercepts);

}  // namespace orvex
