/*
 * Runs the analysis unattended for one or both games and saves each game's forecast lines to its
 * own file. RunBatchGames drives the runs through the BatchControls it is given, setting choices
 * and starting runs as a user would. The runs share one AnalysisContext, whose BatchLines is
 * emptied before a game and written out after it. The toggles drop held results when a choice
 * changes.
 */
#include "engine/batch_run.h"

#include "core/cp932.h"
#include "core/kv_file.h"
#include "core/messages.h"
#include "engine/analysis_host.h"
#include "engine/factor_catalogue.h"
#include "engine/factor_screen.h"

namespace orvex {

// An unchanged choice returns early and keeps the held results. A real change clears both games,
// since they share this one input.
void EngineBatchControls::CheckFfm(bool on) {
  if (ctx_.inputs.ffm == on) return;
  ctx_.inputs.ffm = on;
  ClearGameResults(ctx_.state, 0);
  ClearGameResults(ctx_.state, 1);
}

void EngineBatchControls::CheckDivine(bool on) {
  if (ctx_.inputs.divine == on) return;
  ctx_.inputs.divine = on;
  ResetOnFactorChange();
}

// Only the current game's factor screen is rebuilt, but the results of both games are dropped.
void EngineBatchControls::ResetOnFactorChange() {
  BuildFactorScreen(ctx_, ctx_.Game());
  ClearGameResults(ctx_.state, 0);
  ClearGameResults(ctx_.state, 1);
}

void EngineBatchControls::ClickRun() { RunAnalysis(ctx_, ffmStep_); }

// 5 gives {0}, 6 gives {1}, and any other value gives {0, 1}.
std::vector<int> BatchGames(int batchGame) {
  const int first = batchGame == 6 ? 1 : 0;
  const int last = batchGame == 5 ? 0 : 1;
  std::vector<int> games;
  for (int g = first; g <= last; ++g) games.push_back(g);
  return games;
}

std::string BatchResultFileName(int game) { return game == 0 ? "miniloto.csv" : "loto6.csv"; }

// The set has already sorted the lines and merged duplicates. An empty set gives no bytes.
std::string BatchResultBytes(const std::set<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

bool WriteBatchResultFile(int game, const std::set<std::string>& lines) {
  const std::string name = BatchResultFileName(game);
  const std::string bytes = BatchResultBytes(lines);
  if (SaveFileBuffer(bytes.data(), bytes.size(), name)) return true;
  MessageRequest failure;
  failure.text = CP932("予想結果ファイル ") + name + CP932(" を保存できませんでした。");
  failure.icon = MsgIcon::Error;
  // Gives the message an answer when nobody can be asked, as in an unattended run.
  failure.nonInteractive = MsgAnswer::Ok;
  Messages().Show(failure);
  return false;
}

BatchRunOutcome RunBatchGames(AnalysisContext& ctx, int batchGame, BatchControls& controls) {
  BatchRunOutcome outcome;
  // The flag is cleared however the run ends.
  struct BatchFlag {
    bool& flag;
    explicit BatchFlag(bool& f) : flag(f) { flag = true; }
    ~BatchFlag() { flag = false; }
  } batchFlag(ctx.inputs.batchMode);
  AnalysisHost& host = ctx.Host();
  for (const int g : BatchGames(batchGame)) {
    // Recorded before the cancel check, so a game cancelled at its start is still listed.
    outcome.games.push_back(g);
    if (host.CancelRequested()) {
      outcome.cancelled = true;
      break;
    }
    ctx.window.BatchLines.clear();
    // Must precede the toggles, because CheckDivine rebuilds the factor screen for ctx.Game().
    ctx.inputs.game = g;
    ctx.state.FactorWindows = FactorWindowsOfGame(g);
    for (const bool divine : {false, true}) {
      controls.CheckFfm(true);
      controls.CheckDivine(divine);
      BuildFactorCatalogue(ctx);
      // Needed although the toggles clear too: they do nothing when the choice already has the
      // wanted value.
      ClearGameResults(ctx.state, g);
      for (int k = 0; k < kFfmFormulaCount; ++k) {
        ctx.state.FormulaNo = k;
        controls.ClickRun();
      }
      controls.CheckFfm(false);
      controls.ClickRun();
    }
    // Checked before writing, so a cancelled run does not save a partial set of lines.
    if (host.CancelRequested()) {
      outcome.cancelled = true;
      break;
    }
    // A failed write is noted and the loop goes on with the next game.
    if (!WriteBatchResultFile(g, ctx.window.BatchLines)) outcome.filesNotWritten.push_back(g);
  }
  return outcome;
}

}  // namespace orvex
