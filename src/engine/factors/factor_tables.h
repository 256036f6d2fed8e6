// The factor and hit tables of the shown game: one row of candidate-factor
// values (in the column order of the factor catalogue) and one row of hits per
// draw, the factor row of the upcoming draw with its listing, the chart copy
// of the factor table, and the removal of draws whose factor row is incomplete.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/context/analysis_state.h"

namespace orvex {

// Called at the start of every guarded unit of a build with the row position
// and the unit's tag (":samenum", ":vercount", ...). Lets tests make a unit
// fail; empty in the program.
using FactorUnitProbe = std::function<void(int row, const std::string& tag)>;

// Builds FactorTable[game], HitTable[game], NextFactorRow[game],
// NextFactorText and window.ChartTable of the shown game (inputs.game) from
// DrawHistory[game], NextDraw[game], FactorWindows and FactorNotes[game]. The
// divination choice (inputs.divine) is read once, so every row has one width.
// DrawHistory[game] is the same on return as on entry, and the tables have
// one row per draw of it.
//
// A unit whose computation fails still fills its whole width, with
// MissingFactorValue (the hit row likewise), so the draw is dropped as
// incomplete. The first failure of a build is reported as the row position
// followed by the unit's tag; later ones are counted and reported once.
//
// The values that follow from a draw's date alone (moon and sun, old
// calendar, sexagenary cycle, numerology) are computed for every draw first,
// on `threads` workers (0: DefaultThreads); the tables are the same
// for every thread count. The costly ones (the sky and the rokuyo) are kept
// for the process by date, so later builds compute only new dates.
void ComputeFactorTables(AnalysisContext& ctx, const FactorUnitProbe& probe = {},
                         int threads = 0);

// Forgets the date values kept by ComputeFactorTables (tests and benchmarks
// that time or check a build from nothing).
void ClearAlmanacCache();

// The listing of the upcoming draw's factors: notes and values, one per line.
std::string BuildNextFactorText(int game, const std::vector<std::string>& notes,
                                const FactorRow& row);

// Erases every draw whose factor row (or hit row) holds MissingFactorValue
// from DrawHistory[game], FactorTable[game] and HitTable[game].
void DropIncompleteRows(AnalysisContext& ctx);

// Erase the elements at the listed positions (a position listed twice erases
// one element, positions outside the container are ignored).
void EraseDrawsByIndex(DrawTable& draws, std::vector<int> positions);
void EraseRowsByIndex(FactorMatrix& table, std::vector<int> positions);

// For every candidate, how many elements of `drawn` equal it.
std::vector<int> CountNumberHits(std::vector<int> candidates, std::vector<int> drawn);

}  // namespace orvex
