/*
 * Carries one analysis of the shown game from the button press to the filled screen: history
 * copied, factor tables rebuilt, formulas fitted or taken from an earlier run, results and labels
 * sent through the host. The held analysis lives in the state's Picks and FormulaFactorIds, and an
 * empty Picks entry is what makes a run compute. A guard per context refuses a nested start, which
 * can arrive while a long step serves the message queue. The cursor is remembered early and put
 * back on the way out, and the returned status tells the caller how the run ended.
 */
#include "engine/analysis/analysis_run.h"

#include <algorithm>
#include <set>

#include "core/draws/lottery.h"
#include "core/files/file_routines.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "engine/context/analysis_host.h"
#include "engine/factors/factor_tables.h"
#include "engine/methods/ffm_method.h"
#include "engine/methods/regression_core.h"
#include "engine/methods/results.h"

namespace orvex {

namespace {

// Contexts with a run in progress (everything runs on the GUI thread).
std::set<const AnalysisContext*>& RunningContexts() {
  // Keyed by address, so runs of two different contexts do not refuse each other. The set has no
  // lock and relies on its callers sharing one thread.
  static std::set<const AnalysisContext*> running;
  return running;
}

// Marks the context as running for the guard's lifetime, so early returns and exceptions in
// RunAnalysis clear the mark too.
class RunGuard {
 public:
  explicit RunGuard(const AnalysisContext& ctx) : ctx_(ctx) {
    // insert reports false when the context is already in the set, which is how a nested run is
    // recognised.
    entered_ = RunningContexts().insert(&ctx_).second;
  }
  ~RunGuard() {
    // Only the guard that made the entry removes it. A refused nested run would otherwise clear
    // the mark of the outer run that is still in progress.
    if (entered_) RunningContexts().erase(&ctx_);
  }
  bool entered() const { return entered_; }

 private:
  const AnalysisContext& ctx_;
  bool entered_ = false;
};

const std::string& FfmSourceTail() { return CP932("迄のﾃﾞｰﾀで作成された予想式"); }
const std::string& BSource() { return CP932("過去全ﾃﾞｰﾀで作成された予想式"); }

}  // namespace

bool AnalysisRunning(const AnalysisContext& ctx) { return RunningContexts().count(&ctx) > 0; }

std::string FormulaFactorListText(const AnalysisContext& ctx) {
  // Any game other than 0 is read as 1, which keeps the index inside the per-game tables.
  const int g = ctx.Game() == 0 ? 0 : 1;
  const AnalysisState& s = ctx.state;
  const auto& headings = s.FactorHeadings[g];
  const auto& notes = s.FactorNotes[g];
  std::string text;
  const int max = HighestNumber(g);
  for (int t = 0; t < max; ++t) {
    text += CP932("---------- 本数字[") + std::to_string(t + 1) +
            CP932("]の出現頻度予想段階で使われた予測因子名 ----------\n\n");
    // A number without stored factors still gets its heading and a blank section, so the sections
    // stay in step with the numbers even when no analysis is held.
    if (t < static_cast<int>(s.FormulaFactorIds[g].size())) {
      const auto& ids = s.FormulaFactorIds[g][t];
      for (std::size_t j = 0; j < ids.size(); ++j) {
        const int id = ids[j];
        // Ids are used as indexes into the headings and, separately, the notes. One that is out of
        // range prints as empty text instead of reading past the table.
        const bool known = id >= 0 && id < static_cast<int>(headings.size());
        const std::string heading = known ? headings[id] : std::string();
        const std::string note =
            id >= 0 && id < static_cast<int>(notes.size()) ? notes[id] : std::string();
        // The bracket shows the position within the formula, counted from 1, not the factor id:
        // the third entry prints as "[ 3]" whatever its id.
        text += cp932::Format("[%2d]", static_cast<int>(j + 1)) + CP932("【") +
                cp932::Format("%8s", heading.c_str()) + CP932("】") + note + "\n";
      }
    }
    text += "\n";
  }
  return text;
}

AnalysisRunResult RunAnalysis(AnalysisContext& ctx, const FfmFormulaStep& ffmStep) {
  AnalysisRunResult result;
  // Taken before the state or the screen is touched, so a refused start leaves the outer run's
  // data and texts as they were.
  RunGuard guard(ctx);
  if (!guard.entered()) {
    result.status = AnalysisRunStatus::Refused;
    return result;
  }
  AnalysisHost& host = ctx.Host();
  AnalysisState& s = ctx.state;
  const int g = ctx.Game() == 0 ? 0 : 1;
  const bool ffm = ctx.inputs.ffm;
  // Declared outside the try block because the handler at the end also restores it. Default
  // applies if something throws before the host's cursor has been read.
  ScreenCursor remembered = ScreenCursor::Default;
  // True only while formulas are being made. The exception handler uses it to tell a half-made
  // analysis, which it drops, from a complete one, which it leaves.
  bool computing = false;

  try {
    // 1. The hint of the balance column.
    if (ctx.window.ResultHints.size() < 7) ctx.window.ResultHints.resize(7);
    ctx.window.ResultHints[6] =
        ffm ? CP932("フォワードテストの収支【(理論当せん金額－200円)×購入枚数】の累積。")
            : CP932("表示されている[推定数字]に毎回投票した場合の収支(理論当せん金額－200円)の累積");
    // 2-5.
    if (host.SoundsLoaded()) host.PlaySound(AnalysisSound::AnalysisStart);
    host.SetText(WindowText::Result, "");
    remembered = host.Cursor();
    host.SetCursor(ScreenCursor::HourGlass);
    host.SetText(WindowText::StatusBar1,
                 ctx.window.GameNames[g] +
                     CP932(" の過去ﾃﾞｰﾀから、抽せん番号の最適予想式を作成しています。しばらくお待ちください．．."));
    host.SetText(WindowText::StatusBar2, "");
    host.SetText(WindowText::ForecastTitle, "");
    host.SetText(WindowText::Forecast, "");
    host.SetText(WindowText::Msg3, "");
    host.SetText(WindowText::Msg2, "");
    host.AnimateBusy();

    // 6-7. Fresh tables at every run, kept analysis or not.
    s.DrawHistory[g] = host.MainTable(g);
    // The tables are computed after the fresh history copy and then lose their incomplete rows.
    // The row count is taken last, so it counts usable draws only.
    ComputeFactorTables(ctx);
    DropIncompleteRows(ctx);
    const int rows = static_cast<int>(s.FactorTable[g].size());
    // An out-of-range choice is pulled to the nearest formula: with three formulas, 7 becomes 2
    // and -1 becomes 0.
    int formulaNo = std::clamp(s.FormulaNo, 0, kFfmFormulaCount - 1);
    const bool divine = ctx.inputs.divine;
    // An analysis made with another method or calendar choice is not used.
    if (!s.Picks[g].empty() && (s.PicksFfm[g] != ffm || s.PicksDivine[g] != divine))
      ClearGameResults(s, g);

    // 8-11. Compute the formulas unless an analysis is kept, then the
    // results. Kept picks that no longer fit the history (it changed under
    // them) are dropped and computed anew in the same run.
    ResultsSplit split;
    int lastDraw = 0;
    // Two passes at most. If kept picks do not fit on attempt 0, they are cleared and attempt 1
    // finds Picks empty and computes. If freshly computed picks do not fit either, the run fails
    // rather than looping.
    for (int attempt = 0;; ++attempt) {
      if (s.Picks[g].empty()) {
        // Checked only when formulas must be computed; a count equal to MinRows is enough.
        if (rows < s.MinRows) {
          host.SetText(WindowText::StatusBar1, "");
          host.SetText(WindowText::Result, "");
          MessageRequest message;
          message.text = CP932("データ数が少ないため分析できません。");
          host.ShowMessage(message);
          host.SetCursor(remembered);
          result.status = AnalysisRunStatus::TooFewRows;
          return result;
        }
        computing = true;
        if (ffm) {
          host.SetText(WindowText::Result,
                       CP932("バックテスト＆フォワードテストフィードバック手法で分析中．．．"));
          // All formulas are emptied first, so a step that returns without results cannot pass off
          // the picks of an earlier run as its own.
          for (int k = 0; k < kFfmFormulaCount; ++k) {
            s.FfmFactorIds[g][k].clear();
            s.FfmPicks[g][k].clear();
          }
          if (ffmStep)
            ffmStep(ctx);
          else
            SelectOptimalFormulas(ctx);
          if (host.CancelRequested()) {
            ClearGameResults(s, g);
            host.SetCursor(remembered);
            result.status = AnalysisRunStatus::Cancelled;
            return result;
          }
          // The formula choice may have changed while the build served the
          // message queue: the one chosen now is shown.
          formulaNo = std::clamp(s.FormulaNo, 0, kFfmFormulaCount - 1);
          // Judged on the chosen formula alone. Picks is emptied as well, so the next run tries
          // the formula step again.
          if (s.FfmPicks[g][formulaNo].empty()) {
            s.Picks[g].clear();
            s.FormulaFactorIds[g].clear();
            host.SetCursor(remembered);
            result.status = AnalysisRunStatus::NoFfmStore;
            return result;
          }
        } else {
          host.SetText(WindowText::Result, CP932("全ての過去データで分析中．．．"));
          FormulaIds ids;
          PickTable picks;
          std::vector<std::vector<double>> coefficients;
          std::vector<double> intercepts;
          // The fit writes to locals that are moved into the state only after the cancel check.
          // The coefficients and intercepts are not kept: the later steps need just the factor ids
          // and the picks.
          RunRegression(ctx, kBMethodMaxFactors, ids, picks, coefficients, intercepts);
          if (host.CancelRequested()) {
            ClearGameResults(s, g);
            host.SetCursor(remembered);
            result.status = AnalysisRunStatus::Cancelled;
            return result;
          }
          s.FormulaFactorIds[g] = std::move(ids);
          s.Picks[g] = std::move(picks);
        }
        // Records what the analysis was made with, as read at the start of this run. The next run
        // compares these two values with its own inputs to decide whether the picks may be reused.
        s.PicksFfm[g] = ffm;
        s.PicksDivine[g] = divine;
        result.fitted = true;
      }
      // 9. [FFM]: the formula in use, also when the analysis was kept.
      if (ffm) {
        // Copied on each pass, so changing FormulaNo from 0 to 2 shows the third formula of a kept
        // analysis without a new computation.
        s.FormulaFactorIds[g] = s.FfmFactorIds[g][formulaNo];
        s.Picks[g] = s.FfmPicks[g][formulaNo];
      }
      // Lowered before the results are shown: an exception from here on leaves the finished
      // analysis held for the next run.
      computing = false;

      // 10-11.
      host.SetCursor(ScreenCursor::MultiDrag);
      host.SetText(WindowText::StatusBar1,
                   CP932("過去データへの当てはまり具合と、次回の抽せん番号の予想を画面に転送中です"));
      lastDraw = ffm ? s.FfmLastDraw[g][formulaNo] : 0;
      if (ShowResults(ctx, lastDraw, true, rows - 1, split)) break;
      ClearGameResults(s, g);
      if (result.fitted || attempt > 0) {
        host.SetText(WindowText::StatusBar1, "");
        host.SetCursor(remembered);
        result.status = AnalysisRunStatus::Failed;
        return result;
      }
    }
    if (host.CancelRequested()) {
      ClearGameResults(s, g);
      host.SetCursor(remembered);
      result.status = AnalysisRunStatus::Cancelled;
      return result;
    }
    // Both sides of the split are added: 300 up to it and -500 after it give -200. The sound at
    // the end follows the sign of this total, and exactly 0 counts as a loss.
    result.resultValue = split.balanceToSplit + split.balanceAfterSplit;

    // 12. The result screen.
    host.SetPanelHeights(0, ctx.window.ResultPanelHeight);
    host.EnableFormulaChoice(ffm);
    host.ShowFactorGrid(false);
    host.SetText(WindowText::Caption,
                 ctx.window.ScreenTitles[1] + (ffm ? ctx.window.FfmTitle : ctx.window.BTitle));
    // 13.
    host.AnimateBusy();
    host.SetCursor(remembered);
    // 14.
    const std::string factorList = FormulaFactorListText(ctx);
    // Either flag means that nobody is there to answer, so the factor list, the note about the
    // last draw, the sounds and the enlarged forecast are left out.
    const bool unattended = ctx.inputs.busy || ctx.inputs.batchMode;
    if (ffm) {
      // 15.
      const int n = lastDraw;
      const std::string src = CP932("第") + std::to_string(n) + CP932("回(") +
                              DrawDateText(s.DrawHistory[g], n) + ")";
      ctx.window.FormulaSourceText =
          src + FfmSourceTail() + CP932("に、各回の予測因子ﾃﾞｰﾀを代入して算出された");
      host.SetText(WindowText::Msg2,
                   CP932("↓") + src + FfmSourceTail() + CP932("のﾌｫﾜｰﾄﾞﾃｽﾄ(検証)の一覧↓"));
      host.SetText(WindowText::Msg3, CP932("←") + src + FfmSourceTail() + CP932("に最新ﾃﾞｰﾀを代入した結果"));
      if (unattended) {
        // "NO" is saved when the grid has no such cell, for example when no rows were filled.
        // Without a test tag no file is written, and a failed write is only logged so that the
        // test goes on.
        const std::string cell = host.ResultGridCell(7, 1).value_or("NO");
        if (!ctx.inputs.testTag.empty() &&
            !SaveFileBuffer(cell.data(), cell.size(), ctx.inputs.testTag))
          Messages().Log("test result file not written: " + ctx.inputs.testTag);
      } else {
        FixedFontRequest list;
        list.text = factorList;
        list.caption = src + FfmSourceTail() + CP932("の予測因子名");
        list.placement = 0;
        list.keepOpen = false;
        list.pointSize = 8;
        host.ShowFixedFontMessage(list);
        // The formula was made with the newest draw in the history, so there is no later draw to
        // test it on and the user is told why the table is empty.
        if (!s.DrawHistory[g].empty() && s.DrawHistory[g].back().drawNo == n) {
          MessageRequest info;
          info.text = CP932(
              "FFMで決定された回帰式の回号が実データの最終回であるため、\nフォワードテストはありません。"
              "そのため、表には何も表示されません。\n\n次回の予想番号は最新回までの全データを使用して"
              "作成された予想式（回帰式）\nで計算されています。つまり、姉妹ソフトの「Orvex Numbers "
              "重回帰分析」の\n分析方法と同一のものになります。\n");
          host.ShowMessage(info);
        }
      }
    } else {
      // 16.
      ctx.window.FormulaSourceText = BSource() + CP932("に、各回の予測因子ﾃﾞｰﾀを代入して算出された");
      host.SetText(WindowText::Msg2, CP932("↓") + BSource() + CP932("のﾊﾞｯｸﾃｽﾄ(検証)の一覧↓"));
      host.SetText(WindowText::Msg3, CP932("←") + BSource() + CP932("に最新ﾃﾞｰﾀを代入した結果"));
    }
    // Set before the sounds and the enlarged forecast, so that an exception in those last steps
    // does not turn a shown result into Failed.
    result.status = AnalysisRunStatus::Shown;
    // 17.
    if (unattended) return result;
    // 18-21.
    if (host.SoundsLoaded())
      host.PlaySound(result.resultValue > 0.0 ? AnalysisSound::Gain : AnalysisSound::Loss);
    host.ScrollResultGridToRightEnd();
    host.BlinkForecast();
    host.ShowForecastEnlarged();
    return result;
  } catch (...) {
    // The run ends without a message; a half-computed analysis is not kept.
    if (computing) {
      // With Picks empty, the next run computes again instead of reusing what was left half done.
      s.Picks[g].clear();
      s.FormulaFactorIds[g].clear();
    }
    if (result.status != AnalysisRunStatus::Shown) {
      result.status = AnalysisRunStatus::Failed;
      try {
        // The host may be the very thing that threw, so a second exception here is swallowed to
        // let the function still return its status.
        host.SetCursor(remembered);
      } catch (...) {
      }
    }
    return result;
  }
}

}  // namespace orvex
