// The unattended batch run of the analysis window (RunBatch): every method of
// the prediction for the requested games, one after the other, and the
// forecasts of the upcoming draw written to "miniloto.csv" and "loto6.csv".
//
// The window supplies its method box, its calendar box and its run button
// through BatchControls, so that its own handlers run as they do when a user
// clicks; EngineBatchControls does the same on the engine alone (tools and
// tests without windows).
#pragma once

#include <set>
#include <utility>
#include <string>
#include <vector>

#include "engine/analysis/analysis_run.h"
#include "engine/context/analysis_state.h"

namespace orvex {

// The analysis window's controls as the batch run works them.
class BatchControls {
 public:
  virtual ~BatchControls() = default;
  // Checks cbBF ([FFM], on) or cbB ([B], off); the box's handler runs when
  // the state changes (it clears the results of both games).
  virtual void CheckFfm(bool on) = 0;
  // Sets cbDivine; its handler runs when the state changes (the factor screen
  // of the shown game rebuilt, the results cleared).
  virtual void CheckDivine(bool on) = 0;
  // Clicks the run button sbOrvex3: the analysis run, and how it ended
  // (Refused when the button did not start one).
  virtual AnalysisRunStatus ClickRun() = 0;
  // The rebuild after a change of the factor set (ResetOnFactorChange): the
  // factor screen of the shown game, the results of both games cleared.
  virtual void ResetOnFactorChange() = 0;
};

// The controls' handlers done on the engine: the context's inputs, the
// factor screen (BuildFactorScreen), ClearGameResults and RunAnalysis with
// the given [FFM] step (none: the back/forward-test store).
class EngineBatchControls : public BatchControls {
 public:
  explicit EngineBatchControls(AnalysisContext& ctx, FfmFormulaStep ffmStep = {})
      : ctx_(ctx), ffmStep_(std::move(ffmStep)) {}
  void CheckFfm(bool on) override;
  void CheckDivine(bool on) override;
  AnalysisRunStatus ClickRun() override;
  void ResetOnFactorChange() override;

 private:
  AnalysisContext& ctx_;
  FfmFormulaStep ffmStep_;
};

// The games a batch run covers for BatchGame: 5 MiniLoto (0) only, 6 Loto6
// (1) only, any other value both, MiniLoto first.
std::vector<int> BatchGames(int batchGame);

// "miniloto.csv" (game 0) or "loto6.csv" (game 1), in the program folder.
std::string BatchResultFileName(int game);

// The bytes of a result file: the lines in set order (ascending bytes), each
// followed by "\r\n"; no lines give no bytes.
std::string BatchResultBytes(const std::set<std::string>& lines);

// Writes the lines to the game's result file with SaveFileBuffer. A failure is
// reported through Messages() (an error box whose non-interactive answer is
// OK, its second line the system's reason, WriteErrorText) and gives false.
bool WriteBatchResultFile(int game, const std::set<std::string>& lines);

// An analysis of the batch that should have given a forecast and did not: its
// store could not be read or written, or the run failed. Too few usable draws
// is no such failure (the game's file is simply left without the line).
struct MissingAnalysis {
  int game = 0;
  bool divine = false;  // with the almanac factors
  bool ffm = false;     // [FFM] (formulaNo 0..2) or [B]
  int formulaNo = 0;
  std::string reason;   // CP932
};

// "[FFM] No.1 (暦占なし)", "[B] (暦占あり)", ... (CP932).
std::string MissingAnalysisName(const MissingAnalysis& missing);

struct BatchRunOutcome {
  std::vector<int> games;            // the games begun, in order (a cancelled one last)
  std::vector<int> filesNotWritten;  // games whose result file could not be written
  std::vector<MissingAnalysis> missing;  // analyses without their forecast
  bool cancelled = false;            // stopped because the window was closed
};

// RunBatch without its close request: sets the batch flag (inputs.batchMode),
// then for each game of BatchGames(batchGame): makes it the shown game with
// its own factor windows, and for the calendar choice off, then on: [FFM]
// checked, the catalogue rebuilt and the game's results cleared, formulas
// No.1 to No.3 run, then [B] checked and run. Every run that shows its results
// adds its forecast line to window.BatchLines (cleared per game), and the
// lines go to the game's result file. An analysis that gave no forecast for
// another reason than too few usable draws is named, with its reason, in one
// error box per game (MissingAnalysis). Clears the batch flag at the end; the
// window then posts its close request. Once the host asks for cancellation
// (the window closed during a run) the batch stops: the game in progress and
// the games after it get no file.
BatchRunOutcome RunBatchGames(AnalysisContext& ctx, int batchGame, BatchControls& controls);

}  // namespace orvex
