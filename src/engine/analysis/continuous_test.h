// The hidden continuous test "連続試験" of the analysis window (btTestClick): the
// analysis of the shown game run over four sets of look-back windows, three
// formulas each, once with the current almanac choice and once with the
// other; every run leaves its result cell in a file named by its tag.
#pragma once

#include <array>

#include "engine/analysis/batch_run.h"
#include "engine/context/analysis_state.h"

namespace orvex {

// The window sets of the test, in order; a row ends at its first 0.
inline constexpr std::array<std::array<int, 4>, 4> TestWindowSets{
    {{2, 4, 8, 0}, {2, 8, 32, 0}, {3, 6, 12, 0}, {3, 6, 12, 24}}};

// The test tag of a run: "y" with the almanac factors, else "n", then the
// set number, "L" and the formula number (for example "n0L1").
std::string ContinuousTestTag(bool divine, int windowSet, int formula);

// Runs the test on the shown game. Before the first run the game's two
// back/forward-test stores are set aside (TestStoreGuard) and they come back
// at the end, however the test ends; when they cannot be set aside nothing
// runs (false). The busy flag (inputs.busy) is set for the test's duration.
// After each run the store of the run ("bf5n.dat", ...) is renamed to its name
// followed by the set number (deleted instead when that name exists), so the
// next run builds its store anew. After each pass the game's history is taken
// again from the main window and the almanac box toggled, followed by one more
// rebuild; that rebuild puts the game's own windows back, so the second pass
// of every set runs with them. The test stops early once the host asks for
// cancellation (the window closed).
bool RunContinuousTest(AnalysisContext& ctx, BatchControls& controls);

}  // namespace orvex
