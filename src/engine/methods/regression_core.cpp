/*
 * Fits one regression formula per number of the shown game, predicts the upcoming draw with it and
 * ranks every row into picks. The longer RunRegression collects everything in local containers:
 * the fit fills them, SizeFormulas evens out their lengths, the predicted row joins the fitted
 * rows, and PickNumbers ranks the whole table. Only then are the results moved into the caller's
 * objects.
 */
#include "engine/methods/regression_core.h"

#include <algorithm>
#include <utility>

#include "engine/methods/ticket_eval.h"
#include "engine/regression/analysis_regression.h"
#include "engine/regression/stepwise_fast.h"
#include "engine/regression/stepwise_regression.h"

namespace orvex {

void RunRegression(AnalysisContext& ctx, int kmax, FormulaIds& ids, PickTable& picks,
                   std::vector<std::vector<double>>& coefficients, std::vector<double>& intercepts,
                   ProgressBar* bar, RegressionHost& host) {
  const int g = ctx.Game() == 0 ? 0 : 1;
  const int max = HighestNumber(g);
  const AnalysisState& s = ctx.state;

  MulRegTable fitted(s.FactorTable[g].size());
  std::vector<std::vector<double>> stepR(max);
  std::vector<std::vector<double>> coefs;
  std::vector<double> icepts;
  FormulaIds orders;
  std::vector<double> xMeans, xVariances, yMeans, yVariances;
  // The fast fit set (all cores); the exact one with ORVEX_EXACT_REGRESSION.
  MulRegFitAllFast(s.FactorTable[g], s.HitTable[g], fitted, coefs, icepts, orders, stepR, bar,
                   nullptr, kmax, true, false, true, xMeans, xVariances, yMeans, yVariances, true,
                   2.0, host);

  // Must come before the prediction loop, which indexes ids, coefficients and intercepts for every
  // number below max.
  SizeFormulas(g, orders, coefs, icepts);

  std::vector<double> upcoming(max);
  const std::vector<double> none;
  for (int t = 0; t < max; ++t)
    upcoming[t] = MulRegPredict(s.NextFactorRow[g], orders[t], coefs[t], icepts[t], true, false,
                                false, none, none, 0.0, 0.0);
  // Appended after the fitted rows, so the last row of the picks belongs to the upcoming draw;
  // ComputeResults reads it at that position.
  fitted.push_back(std::move(upcoming));

  PickTable newPicks;
  PickNumbers(g, MainNumberCount(g) + s.ReferenceCount, fitted, newPicks);

  ids = std::move(orders);
  picks = std::move(newPicks);
  coefficients = std::move(coefs);
  intercepts = std::move(icepts);
}

void RunRegression(AnalysisContext& ctx, int kmax, FormulaIds& ids, PickTable& picks,
                   std::vector<std::vector<double>>& coefficients, std::vector<double>& intercepts) {
  AnalysisProgressBar bar(ctx);
  AnalysisRegressionHost host(ctx);
  RunRegression(ctx, kmax, ids, picks, coefficients, intercepts, &bar, host);
}

void SizeFormulas(int game, FormulaIds& ids, std::vector<std::vector<double>>& coefficients,
                  std::vector<double>& intercepts) {
  const int max = HighestNumber(game == 0 ? 0 : 1);
  coefficients.resize(max);
  intercepts.resize(max, 0.0);
  ids.resize(max);
  // Cuts only, never extends: 5 ids with 3 coefficients keep their first 3, while 2 ids with 3
  // coefficients stay 2.
  for (int t = 0; t < max; ++t) ids[t].resize(std::min(ids[t].size(), coefficients[t].size()));
}

}  // namespace orvex
