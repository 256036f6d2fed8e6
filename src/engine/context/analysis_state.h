// The prediction engine's state and the analysis window's side of it.
//
// The engine works on one `AnalysisContext`:
//   - `state`  (AnalysisState): the engine's own per-game tables and settings;
//   - `inputs` (AnalysisInputs): the user's choices on the analysis window, as
//     the window keeps them up to date (the engine reads them at the moment it
//     needs them, so a choice changed while a run hands the message queue to
//     the window is seen by the next read);
//   - `window` (AnalysisWindowData): the window members that the engine reads
//     and writes (titles, result headings, forecast texts, batch lines, the
//     factor grid's text copy, the chart copy of the factor table);
//   - `host`: everything that shows or plays something, or belongs to the main
//     window (engine/context/analysis_host.h). The Qt analysis window is the real host; tests
//     use a recording host, headless tools a quiet one.
// Nothing here includes a widget header.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "core/draws/lottery.h"

namespace orvex {

class AnalysisHost;

using FactorRow = std::vector<double>;
using FactorMatrix = std::vector<FactorRow>;
using PickRow = std::vector<int>;
using PickTable = std::vector<PickRow>;
// Per number (entry t for number t + 1) the factor columns of its formula, in
// the order in which they entered the model.
using FormulaIds = std::vector<std::vector<int>>;

// The marker of a factor value that cannot be computed for lack of earlier
// draws (bit pattern 7F76C8E5CA239029). Draws holding it are dropped before a
// regression; grids show it as an empty cell.
inline constexpr double MissingFactorValue = 1e306;

inline constexpr int kFfmFormulaCount = 3;
inline constexpr int kStakeCount = 4;

struct AnalysisState {
  // Working copy of each game's history; after the factor tables are built and
  // incomplete rows dropped it holds only draws with a complete factor row.
  std::array<DrawTable, kGameCount> DrawHistory;
  // The upcoming draw of each game.
  std::array<lottbl, kGameCount> NextDraw{};
  // Short heading and long description of every candidate factor.
  std::array<std::vector<std::string>, kGameCount> FactorHeadings;
  std::array<std::vector<std::string>, kGameCount> FactorNotes;
  // Shown game: column counts of the factor families and their blocks.
  std::vector<std::vector<int>> FactorGroups;
  // Shown game: look-back window lengths of the history families.
  std::vector<int> FactorWindows;
  // Draws by candidate factors; MissingFactorValue where history is lacking.
  std::array<FactorMatrix, kGameCount> FactorTable;
  // Draws by numbers 1..max: how often the number was drawn (main or bonus).
  std::array<FactorMatrix, kGameCount> HitTable;
  // Factor values of the upcoming draw.
  std::array<FactorRow, kGameCount> NextFactorRow;
  // Upcoming draw's factor descriptions with their values (game computed last).
  std::string NextFactorText;
  // Formula in use per number, and the picks of every draw row plus the
  // upcoming draw (empty Picks: no analysis held for the game).
  std::array<FormulaIds, kGameCount> FormulaFactorIds;
  std::array<PickTable, kGameCount> Picks;
  // The three best [FFM] formulas per game.
  std::array<std::array<FormulaIds, kFfmFormulaCount>, kGameCount> FfmFactorIds;
  std::array<std::array<PickTable, kFfmFormulaCount>, kGameCount> FfmPicks;
  std::array<std::array<int, kFfmFormulaCount>, kGameCount> FfmLastDraw{};
  // The choices that made the analysis held in Picks: the method ([FFM] when
  // set) and the calendar-divination factors. A run made with other choices
  // does not use it.
  std::array<bool, kGameCount> PicksFfm{};
  std::array<bool, kGameCount> PicksDivine{};
  // Stakes per draw offered by the stake box, in thousand yen.
  std::array<double, kStakeCount> Stakes{0.2, 1.0, 5.0, 10.0};
  int MinRows = 30;
  double BackWeight = 0.0;
  double ForwardWeight = 1.0;
  int ReferenceCount = 2;
  int FormulaNo = 0;
  // Saved live tables while the [FFM] store is extended window by window.
  std::array<DrawTable, kGameCount> DrawBackup;
  std::array<FactorMatrix, kGameCount> FactorBackup;
  std::array<FactorMatrix, kGameCount> HitBackup;
};

// Empties Picks, FormulaFactorIds and the three FfmFactorIds / FfmPicks of the
// game; everything else keeps its value (FfmLastDraw is rewritten before use).
void ClearGameResults(AnalysisState& state, int game);

// The choices of the analysis window that the engine reads. The window keeps
// them current (its handlers write them when a control changes).
struct AnalysisInputs {
  int game = 0;            // the game shown (Game): 0 MiniLoto, 1 Loto6
  bool ffm = true;         // cbBF checked: [FFM]; unchecked: [B]
  bool divine = false;     // cbDivine: calendar-divination factors
  int stakeIndex = 0;      // cbMny item 0..3; the engine selects item 0 through
                           // AnalysisHost::SelectStake, which writes it here
  int ioMode = 0;          // IoMode: back/forward-test file mode 0..3
  bool busy = false;       // Busy (continuous test running)
  bool batchMode = false;  // BatchMode (unattended batch run)
  std::string testTag;     // TestTag: result file of the test and batch runs
};

// Window members of the analysis window read or written by the engine. The
// defaults are the ones the window's constructor sets (texts in CP932).
struct AnalysisWindowData {
  std::array<std::string, kGameCount> GameNames;
  std::array<std::string, 2> ScreenTitles;
  std::string FfmTitle;
  std::string BTitle;
  std::vector<std::string> ResultHeadings;  // results grid columns 1..7
  std::vector<std::string> ResultHints;     // the same columns' hints
  int FactorPanelHeight = 44;
  int ResultPanelHeight = 61;
  bool SortAscending = false;       // order of the factor grid's last sort
  std::string FormulaSourceText;    // written by the run
  std::string ForecastTitle;        // written by the results
  std::string ForecastText;
  std::set<std::string> BatchLines; // forecast lines of the batch run
  // The text of the last message box of the [FFM] formula step (why it gave
  // no formulas); the batch run clears it before each analysis and names it
  // when the analysis gave no forecast.
  std::string FfmStepMessage;
  // Text copy of the factor grid (every grid row, columns 1..last, trimmed),
  // written with every factor screen; the clipboard copy writes it.
  std::vector<std::vector<std::string>> GridCopy;
  std::string CsvPath;
  // The factor table of the game computed last with every missing value
  // replaced by 0.0, for the factor chart.
  FactorMatrix ChartTable;

  // The constructor's values: game names, titles, result headings and hints.
  static AnalysisWindowData Defaults();
};

// Everything one engine call works on. The host must be set before any engine
// routine runs; it is not owned.
struct AnalysisContext {
  AnalysisState state;
  AnalysisInputs inputs;
  AnalysisWindowData window = AnalysisWindowData::Defaults();
  AnalysisHost* host = nullptr;

  int Game() const { return inputs.game; }
  AnalysisHost& Host() const;  // the installed host; throws when none is set
};

// Selects item `index` of the stake box cbMny: writes the choice into the
// inputs and has the host show it (the back test prices at item 0).
void SelectStake(AnalysisContext& ctx, int index);

}  // namespace orvex
