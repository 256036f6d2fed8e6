// The analysis run of the analysis window's run button: the shown game's
// factor tables rebuilt from a fresh copy of the main window's history, the
// game's formulas computed once ([B]: one stepwise fit per number on every
// usable draw; [FFM]: the three best formulas of the back/forward-test store)
// and kept until the method or the factor set changes, then the verification
// table, the balance, the forecast of the upcoming draw and the factor list
// of the formula in use shown through the host.
#pragma once

#include <functional>

#include "engine/context/analysis_state.h"

namespace orvex {

// The [FFM] formula step: fills FfmFactorIds, FfmPicks and FfmLastDraw of the
// shown game for formulas No.1..No.3 (one picks row per usable draw plus the
// upcoming one), or leaves them empty when no back/forward-test store could
// be provided (having told the user).
using FfmFormulaStep = std::function<void(AnalysisContext&)>;

enum class AnalysisRunStatus {
  Shown,        // results, balance and forecast shown
  TooFewRows,   // fewer usable draws than MinRows: the message was shown
  NoFfmStore,   // [FFM] without formulas: nothing held
  Refused,      // a run of this context was already in progress
  Cancelled,    // the window was closing (CancelRequested): ended quietly, nothing held
  Failed,       // a step failed: the run ended, no partial analysis is held
};

struct AnalysisRunResult {
  AnalysisRunStatus status = AnalysisRunStatus::Failed;
  bool fitted = false;       // the formulas were computed by this run (no kept analysis)
  double resultValue = 0.0;  // whole cumulative balance of the shown rows
};

// The run button's handler (sbOrvex3Click) for the shown game. ffmStep is the
// [FFM] formula step; without one it is SelectOptimalFormulas (the
// back/forward-test store of engine/methods/ffm_method.h). A second start while a run of the
// same context is in progress (a click served while the regression hands the
// message queue to the window) is refused.
//
// A held analysis is used only when it was made with the method and calendar
// choice in force now, and when its picks still fit the history (else the
// same run computes it anew). Once the host's CancelRequested is true after
// the formula step or after the results fill, the run ends quietly and holds
// nothing (the [B] fit itself cannot be cancelled).
AnalysisRunResult RunAnalysis(AnalysisContext& ctx, const FfmFormulaStep& ffmStep = {});

// True while RunAnalysis of this context is in progress.
bool AnalysisRunning(const AnalysisContext& ctx);

// The factor list of the formula in use: per number its chosen factors'
// headings and notes.
std::string FormulaFactorListText(const AnalysisContext& ctx);

}  // namespace orvex
