// The factor screen of the analysis window: catalogue, tables, grid fill,
// counts and the grid's text copy for the clipboard.
#pragma once

#include "engine/context/analysis_state.h"

namespace orvex {

// Builds the factor screen of `game` (the caller has made it the shown game):
// status texts, the game's windows, the catalogue, the factor and hit tables,
// the grid fill (host), the counts in stMsg1, the game switch buttons and
// window.GridCopy. The screen keeps the incomplete draws.
void BuildFactorScreen(AnalysisContext& ctx, int game);

}  // namespace orvex
