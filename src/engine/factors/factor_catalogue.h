// The candidate predictor factors of a game: short heading and long
// description of every factor column, the families that tint the factor grid,
// and the look-back windows of the history families.
//
// Column order (L a window length as "%2d", n a number, d a digit):
//   year, month, day, moon age, moon distance, moon longitude, moon latitude,
//   sun distance, sun longitude, [rokuyo, sexagenary day, numerology with the
//   calendar-divination factors], repeats "同/L" per window, neighbours "隣/L"
//   per window, [carry-overs "CO/L" per window, Loto6 only], mean sums
//   "合計/L" per window, all-time counts "[n]/全" per number, window counts
//   "[n]/L" per window and number, digit counts "'d'/L" per window and digit.
// Counts: MiniLoto 216 (219 with divination), Loto6 223 (226).
#pragma once

#include <array>
#include <vector>

#include "engine/context/analysis_state.h"

namespace orvex {

// Window lengths per game; a 0 ends a row.
inline constexpr std::array<std::array<int, 4>, 2> FactorWindowSets{{{2, 4, 8, 16}, {2, 4, 8, 0}}};

// The game's row of FactorWindowSets up to its first 0.
std::vector<int> FactorWindowsOfGame(int game);

// Empties and refills FactorHeadings[game], FactorNotes[game] and
// FactorGroups for the shown game (inputs.game), the windows in
// state.FactorWindows and the divination choice (inputs.divine).
void BuildFactorCatalogue(AnalysisContext& ctx);

// Number of factors the catalogue holds for a game, its windows and the
// divination choice.
int FactorCount(int game, int windowCount, bool divine);

}  // namespace orvex
