// The results of an analysis: the verification table of the past draws (picks
// against the real draws, priced with the theoretical prizes and the stake),
// the cumulative balance, the prize-tier counts, the forecast of the upcoming
// draw, the tier summary and the batch line. ComputeResults is the pure
// computation; ShowResults fills the analysis window with it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/context/analysis_state.h"

namespace orvex {

inline constexpr int kResultColumns = 7;

struct ResultsRequest {
  int lastDraw = 0;     // only draws with a higher number are shown and counted
  int splitRow = 0;     // index of the draw row where the balance is split
  int stakeIndex = 0;   // item of the stake box, 0..3
  bool ffm = false;     // [FFM]: the running balance is the weighted one
};

struct ResultsOutcome {
  // One row per shown draw, in history order, 7 cell texts each.
  std::vector<std::vector<std::string>> rows;
  // The same rows in the order of the factor grid's last sort (by draw
  // number, ascending or descending).
  std::vector<std::vector<std::string>> sortedRows;
  // Per shown row the cumulative plain balance in yen at the stake.
  std::vector<double> cumulativeBalance;
  double tickets = 0.0;           // tickets per draw
  double plainBalance = 0.0;      // whole balance of the shown rows
  double weightedBalance = 0.0;   // the same x ForwardWeight
  double balanceToSplit = 0.0;
  double balanceAfterSplit = 0.0;
  std::array<int, 5> tiersToSplit{};     // predicted numbers, up to the split row
  std::array<int, 5> tiersAfterSplit{};  // predicted numbers, after it
  std::array<int, 5> tiersPredicted{};   // all shown rows, predicted numbers
  std::array<int, 5> tiersReference{};   // all shown rows, with the reference numbers
  std::string predictedText;   // upcoming draw: predicted numbers ascending, "%2d" joined by ","
  std::string referenceText;   // its reference numbers in rank order
  std::string forecastTitle;   // " ★ <game>予想 ★"
  std::string forecastText;    // "【次回[第N回]y/m/d(曜)】\n推定数字:...\n参考数字:..."
  std::string summary;         // tier summary for stResult
  std::string batchLine;       // "N,y/m/d,<predicted text>"
};

enum class ResultsStatus {
  Ok,
  NoAnalysis,  // Picks does not hold one row per draw row plus the upcoming one,
               // or the history and the factor table disagree
  BadStake,    // the stake index is not one of the four items
};

// The results of the shown game from the kept analysis. withForecast: the
// upcoming draw's texts are made too (the last Picks row is then required).
ResultsStatus ComputeResults(const AnalysisContext& ctx, const ResultsRequest& request,
                             bool withForecast, ResultsOutcome& out);

// The balances and tier counts handed back to the callers.
struct ResultsSplit {
  double balanceToSplit = 0.0;
  double balanceAfterSplit = 0.0;
  std::array<int, 5> tiersToSplit{};
  std::array<int, 5> tiersAfterSplit{};
};

// The results routine of the analysis window: computes the results with the
// stake index read now from the window inputs and, with display on, fills the
// results grid (sorted by draw number as the factor grid was last sorted),
// the forecast title and text, the tier summary, and adds the batch line.
// False, with nothing written, when there is no usable analysis.
bool ShowResults(AnalysisContext& ctx, int lastDraw, bool display, int splitRow,
                 ResultsSplit& split);

// The stake box's change (cbMnyChange): the shown results priced anew at the
// stake index now in the inputs, with the run's arguments (the last draw of
// the [FFM] formula in use, or 0 with [B]; split at the last row). False, with
// nothing written, when no whole analysis is held for the shown game.
bool ShowResultsForStake(AnalysisContext& ctx);

// Cell texts of one results row (exposed for the tests and the tool).
std::string ResultDrawNoCell(const lottbl& draw);
std::string ResultDateCell(const lottbl& draw);
std::string ResultPrizeCell(int game, const lottbl& draw);
std::string ResultNumbersCell(int game, const lottbl& draw);
std::string ResultPredictedCell(int game, const PickRow& picks, int mainHits, int bonusHit);
std::string ResultReferenceCell(int game, const PickRow& picks, int referenceMainHits,
                                int referenceBonusHit);
std::string ResultBalanceCell(double balance);

}  // namespace orvex
