/*
 * Runs the prediction methods for the requested games unattended and writes one forecast file per
 * game. The batch loop works the boxes and the run button through the controls object, while the
 * runs share the context's inputs, state and window data with it. ClickRun hands back only a
 * status, so forecast lines and step messages are picked up from the window data, which must be
 * cleared before the game or run they belong to. Failures are collected along the way and reported
 * once per game, after its file.
 */
#include "engine/analysis/batch_run.h"

#include <algorithm>

#include "core/files/atomic_file.h"
#include "core/files/file_routines.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "engine/context/analysis_host.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/factors/factor_screen.h"

namespace orvex {

void EngineBatchControls::CheckFfm(bool on) {
  // Setting the box to the value it already has must not discard the held analysis, so nothing is
  // cleared then.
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

void EngineBatchControls::ResetOnFactorChange() {
  BuildFactorScreen(ctx_, ctx_.Game());
  ClearGameResults(ctx_.state, 0);
  ClearGameResults(ctx_.state, 1);
}

AnalysisRunStatus EngineBatchControls::ClickRun() { return RunAnalysis(ctx_, ffmStep_).status; }

std::string MissingAnalysisName(const MissingAnalysis& missing) {
  // formulaNo counts from 0 and the name from 1, so 2 is shown as No.3. For [B] the number is
  // ignored.
  const std::string method =
      missing.ffm ? "[FFM] No." + std::to_string(missing.formulaNo + 1) : std::string("[B]");
  return method + (missing.divine ? CP932(" (暦占あり)") : CP932(" (暦占なし)"));
}

namespace {

// The reason an analysis gave no forecast; none for a run that showed its
// results, had too few usable draws (the designed empty file) or was stopped
// by the window's closing.
bool MissingReason(AnalysisRunStatus status, const std::string& stepMessage, std::string& reason) {
  switch (status) {
    case AnalysisRunStatus::Shown:
    case AnalysisRunStatus::TooFewRows:
    case AnalysisRunStatus::Cancelled:
      return false;
    case AnalysisRunStatus::NoFfmStore:
      reason = stepMessage.empty() ? CP932("予想式がありません。") : stepMessage;
      std::replace(reason.begin(), reason.end(), '\n', ' ');  // one line per analysis
      return true;
    case AnalysisRunStatus::Refused:
      reason = CP932("分析を開始できませんでした。");
      return true;
    case AnalysisRunStatus::Failed:
      // Failed leaves the switch and takes the general text below it.
      break;
  }
  reason = CP932("分析に失敗しました。");
  return true;
}

void ReportMissingAnalyses(AnalysisContext& ctx, int game, const std::vector<MissingAnalysis>& missing) {
  std::string text = ctx.window.GameNames[game] + CP932("の次の分析は予想を出せませんでした(") +
                     BatchResultFileName(game) + CP932("にその行はありません):");
  // The list covers the whole batch, so entries of games reported earlier are skipped here.
  for (const MissingAnalysis& m : missing)
    if (m.game == game) text += "\n  " + MissingAnalysisName(m) + ": " + m.reason;
  MessageRequest box;
  box.text = text;
  box.icon = MsgIcon::Error;
  box.nonInteractive = MsgAnswer::Ok;
  Messages().Show(box);
}

}  // namespace

std::vector<int> BatchGames(int batchGame) {
  // 5 gives the range 0..0, 6 gives 1..1, and any other value gives 0..1.
  const int first = batchGame == 6 ? 1 : 0;
  const int last = batchGame == 5 ? 0 : 1;
  std::vector<int> games;
  for (int g = first; g <= last; ++g) games.push_back(g);
  return games;
}

std::string BatchResultFileName(int game) { return game == 0 ? "miniloto.csv" : "loto6.csv"; }

std::string BatchResultBytes(const std::set<std::string>& lines) {
  std::string bytes;
  // Because the lines come from a set, two analyses with an identical line leave it in the file
  // once.
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

bool WriteBatchResultFile(int game, const std::set<std::string>& lines) {
  const std::string name = BatchResultFileName(game);
  const std::string bytes = BatchResultBytes(lines);
  if (SaveFileBuffer(bytes.data(), bytes.size(), name)) return true;
  MessageRequest failure;
  failure.text = CP932("予想結果ファイル ") + name + CP932(" を保存できませんでした。");
  // Why, as the system said it.
  const std::string cause = WriteErrorText(LastWriteError());
  if (!cause.empty()) failure.text += "\n" + cause;
  failure.icon = MsgIcon::Error;
  failure.nonInteractive = MsgAnswer::Ok;
  Messages().Show(failure);
  return false;
}

BatchRunOutcome RunBatchGames(AnalysisContext& ctx, int batchGame, BatchControls& controls) {
  BatchRunOutcome outcome;
  // The flag is cleared however the run ends.
  struct BatchFlag {
    bool& flag;
    // While the flag is up, RunAnalysis counts as unattended and opens no factor list or closing
    // display that would hold up the batch.
    explicit BatchFlag(bool& f) : flag(f) { flag = true; }
    ~BatchFlag() { flag = false; }
  } batchFlag(ctx.inputs.batchMode);
  AnalysisHost& host = ctx.Host();
  for (const int g : BatchGames(batchGame)) {
    outcome.games.push_back(g);
    if (host.CancelRequested()) {
      outcome.cancelled = true;
      break;
    }
    ctx.window.BatchLines.clear();
    // Compared with the count after the game's runs, so a game that added no failure gets no box.
    const std::size_t missingBefore = outcome.missing.size();
    // One analysis: the run button, and its failure kept with its reason.
    const auto run = [&](bool divine, bool ffm, int formulaNo) {
      // Emptied before each run, so that the reason of an earlier failure is not attached to this
      // one.
      ctx.window.FfmStepMessage.clear();
      const AnalysisRunStatus status = controls.ClickRun();
      if (host.CancelRequested()) return;  // the closing window stops the batch
      MissingAnalysis m{g, divine, ffm, formulaNo, {}};
      if (MissingReason(status, ctx.window.FfmStepMessage, m.reason)) outcome.missing.push_back(m);
    };
    // The game is switched before the windows and the catalogue are set up, because the later
    // steps take the game from the context.
    ctx.inputs.game = g;
    ctx.state.FactorWindows = FactorWindowsOfGame(g);
    for (const bool divine : {false, true}) {
      controls.CheckFfm(true);
      controls.CheckDivine(divine);
      BuildFactorCatalogue(ctx);
      // Needed even if neither box changed, so that No.1 is computed with the rebuilt catalogue.
      // Once that succeeds, No.2 and No.3 reuse the same analysis and only pick another formula
      // from it.
      ClearGameResults(ctx.state, g);
      for (int k = 0; k < kFfmFormulaCount; ++k) {
        ctx.state.FormulaNo = k;
        run(divine, true, k);
      }
      // The change of method clears the results, so [B] is fitted anew and does not start from the
      // [FFM] picks.
      controls.CheckFfm(false);
      run(divine, false, 0);
    }
    if (host.CancelRequested()) {
      outcome.cancelled = true;
      break;
    }
    // Written even when some or all analyses gave no line; with no lines at all the file is empty.
    if (!WriteBatchResultFile(g, ctx.window.BatchLines)) outcome.filesNotWritten.push_back(g);
    if (outcome.missing.size() > missingBefore) ReportMissingAnalyses(ctx, g, outcome.missing);
  }
  return outcome;
}

}  // namespace orvex
