/*
 * Drives RunAnalysis from start to end against a recording host and checks its status, the state
 * it leaves and the order of the host calls. RunFixture cuts the shipped history to a chosen
 * length, so the number of usable factor rows is known. A run rebuilds the tables from the host,
 * fits or keeps the picks, then shows texts and results. [FFM] runs take their formulas from a
 * step passed in, which is faked here from the [B] fit. Host subclasses act from inside a run to
 * switch the method, cancel it or start a second one.
 */
#include "engine/analysis/analysis_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "core/draws/draw_file.h"
#include "core/text/cp932.h"
#include "engine/draw_fixture.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/methods/regression_core.h"
#include "engine/methods/results.h"
#include "engine/recording_host.h"
#include "test_support.h"

namespace orvex {
namespace {

using cp932::ToUtf8;

// Draws at the start of the history whose factor rows are incomplete with the
// standard windows.
constexpr int kIncompleteDraws[2] = {17, 9};

// The analysis window after it was shown on a game whose main-window table is
// the first `draws` draws of the shipped history.
struct RunFixture {
  // ctx.host points at this member, so a copied fixture would still talk to the host of the first
  // one; build it in place. Tests with their own host copy host.tables and then repoint ctx.host.
  testing::RecordingHost host;
  AnalysisContext ctx;
  RunFixture(int game, int draws, bool ffm = false) {
    host.tables = testing::ShippedDrawTables();
    // Keeps the oldest draws. The cut has to come before SetDrawHistories, which is handed the
    // tables as they are then; the catalogue is built last, once game, method, histories and
    // windows are set.
    host.tables[game].resize(draws);
    ctx.host = &host;
    ctx.inputs.game = game;
    ctx.inputs.ffm = ffm;
    testing::SetDrawHistories(ctx.state, host.tables);
    ctx.state.FactorWindows = FactorWindowsOfGame(game);
    BuildFactorCatalogue(ctx);
  }
  // rfind from position 0 can match only at the start of an event, so this selects by prefix and
  // keeps the order of the calls.
  std::vector<std::string> Texts(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : host.events)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
};

// An [FFM] step that hands over the [B] fit of the whole history as all three
// formulas, with the given last draw.
void FakeFfmStep(AnalysisContext& ctx, int lastDraw) {
  const int g = ctx.Game();
  FormulaIds ids;
  PickTable picks;
  // c and i only receive the other outputs of the fit and are dropped; the run gets just factor
  // ids, picks and the last draw.
  std::vector<std::vector<double>> c;
  std::vector<double> i;
  RunRegression(ctx, 3, ids, picks, c, i);
  for (int k = 0; k < kFfmFormulaCount; ++k) {
    ctx.state.FfmFactorIds[g][k] = ids;
    ctx.state.FfmPicks[g][k] = picks;
    ctx.state.FfmLastDraw[g][k] = lastDraw;
  }
  ctx.state.Picks[g] = {{1}};  // working space left behind by the back tests
}

TEST(AnalysisRun, ThirtyUsableDrawsRunAndTwentyNineShowTheMessage) {
  for (int game : {0, 1}) {
    SCOPED_TRACE(game);
    // Usable rows are the draws less kIncompleteDraws: 17 + 29 = 46 draws of game 0 give 29 rows
    // and the message, 47 give 30 rows and a fit. For game 1 the limit lies between 38 and 39
    // draws.
    RunFixture few(game, kIncompleteDraws[game] + 29);
    const AnalysisRunResult r = RunAnalysis(few.ctx);
    EXPECT_EQ(r.status, AnalysisRunStatus::TooFewRows);
    EXPECT_EQ(few.ctx.state.FactorTable[game].size(), 29u);
    ASSERT_EQ(few.host.messages.size(), 1u);
    EXPECT_EQ(ToUtf8(few.host.messages[0].text), "データ数が少ないため分析できません。");
    EXPECT_TRUE(few.ctx.state.Picks[game].empty());
    EXPECT_EQ(few.host.Text(WindowText::StatusBar1), "");
    EXPECT_EQ(few.host.Cursor(), ScreenCursor::Default);

    RunFixture enough(game, kIncompleteDraws[game] + 30);
    const AnalysisRunResult ok = RunAnalysis(enough.ctx);
    EXPECT_EQ(ok.status, AnalysisRunStatus::Shown);
    EXPECT_TRUE(ok.fitted);
    EXPECT_TRUE(enough.host.messages.empty());
    // One pick row for each of the 30 factor rows, plus the forecast for the next draw at the
    // back.
    ASSERT_EQ(enough.ctx.state.Picks[game].size(), 31u);
    const PickRow& next = enough.ctx.state.Picks[game].back();
    EXPECT_EQ(next.size(), static_cast<std::size_t>(MainNumberCount(game) + 2));
    EXPECT_EQ(std::set<int>(next.begin(), next.end()).size(), next.size());
    for (const auto& ids : enough.ctx.state.FormulaFactorIds[game]) {
      EXPECT_GE(ids.size(), 1u);
      EXPECT_LE(ids.size(), 3u);
    }
    // The whole balance is the balance of the last shown row.
    ResultsOutcome out;
    ASSERT_EQ(ComputeResults(enough.ctx, {0, 29, 0, false}, true, out), ResultsStatus::Ok);
    EXPECT_EQ(out.rows.size(), 30u);
    EXPECT_DOUBLE_EQ(ok.resultValue, out.cumulativeBalance.back());
  }
}

TEST(AnalysisRun, StepsTextsAndSoundsOfABRun) {
  RunFixture f(0, 60);
  f.host.soundsLoaded = true;
  ASSERT_EQ(RunAnalysis(f.ctx).status, AnalysisRunStatus::Shown);
  const auto& ev = f.host.events;
  // Gives the position of the first matching event, or the event count when there is none, which
  // is why presence alone is tested below with EXPECT_NE against the count.
  auto at = [&](const std::string& e) {
    return std::find(ev.begin(), ev.end(), e) - ev.begin();
  };
  EXPECT_EQ(ev.front(), "PlaySound(0)");
  EXPECT_LT(at("SetCursor(1)"), at("AnimateBusy()"));
  EXPECT_LT(at("SetText(2,全ての過去データで分析中．．．)"), at("SetCursor(2)"));
  // 60 draws less the 17 incomplete ones leave 43 rows for the grid.
  EXPECT_LT(at("SetCursor(2)"), at("FillResultGrid(43)"));
  EXPECT_LT(at("FillResultGrid(43)"), at("SetPanelHeights(0,61)"));
  EXPECT_LT(at("ScrollResultGridToRightEnd()"), at("BlinkForecast()"));
  EXPECT_LT(at("BlinkForecast()"), at("ShowForecastEnlarged()"));
  EXPECT_EQ(ev.back(), "ShowForecastEnlarged()");
  EXPECT_NE(at("SetText(0,ミニロト の過去ﾃﾞｰﾀから、抽せん番号の最適予想式を作成しています。"
               "しばらくお待ちください．．.)"),
            static_cast<long>(ev.size()));
  EXPECT_NE(at("EnableFormulaChoice(0)"), static_cast<long>(ev.size()));
  EXPECT_NE(at("ShowFactorGrid(0)"), static_cast<long>(ev.size()));
  EXPECT_EQ(ToUtf8(f.host.Text(WindowText::Caption)),
            "  <検証結果＆次回予想>  【重回帰分析＆バックテスト手法】");
  EXPECT_EQ(ToUtf8(f.host.Text(WindowText::Msg2)), "↓過去全ﾃﾞｰﾀで作成された予想式のﾊﾞｯｸﾃｽﾄ(検証)の一覧↓");
  EXPECT_EQ(ToUtf8(f.host.Text(WindowText::Msg3)), "←過去全ﾃﾞｰﾀで作成された予想式に最新ﾃﾞｰﾀを代入した結果");
  EXPECT_EQ(ToUtf8(f.ctx.window.FormulaSourceText),
            "過去全ﾃﾞｰﾀで作成された予想式に、各回の予測因子ﾃﾞｰﾀを代入して算出された");
  EXPECT_EQ(ToUtf8(f.ctx.window.ResultHints[6]),
            "表示されている[推定数字]に毎回投票した場合の収支(理論当せん金額－200円)の累積");
  EXPECT_EQ(ToUtf8(f.host.Text(WindowText::StatusBar1)),
            "過去データへの当てはまり具合と、次回の抽せん番号の予想を画面に転送中です");
  EXPECT_EQ(f.host.Cursor(), ScreenCursor::Default);
  EXPECT_TRUE(f.host.fixedFontMessages.empty());  // [B] shows no factor list
  ASSERT_EQ(f.host.sounds.size(), 2u);
  // The second run keeps the picks and so yields the value of the first, which decides the closing
  // sound at index 1, after the start sound. Zero counts as a loss.
  const double value = RunAnalysis(f.ctx).resultValue;
  EXPECT_EQ(f.host.sounds[1], value > 0 ? AnalysisSound::Gain : AnalysisSound::Loss);
}

TEST(AnalysisRun, RerunKeepsTheAnalysisButRebuildsTheFactorTables) {
  RunFixture f(1, 80);
  ASSERT_TRUE(RunAnalysis(f.ctx).fitted);
  const PickTable picks = f.ctx.state.Picks[1];
  const FormulaIds ids = f.ctx.state.FormulaFactorIds[1];
  const std::size_t rows = f.ctx.state.FactorTable[1].size();
  // Emptied so that the row count below can only match if the run fills the table again. The new
  // stake must not cause a new fit.
  f.ctx.state.FactorTable[1].clear();
  f.ctx.state.DrawHistory[1].clear();
  f.ctx.inputs.stakeIndex = 3;
  const AnalysisRunResult again = RunAnalysis(f.ctx);
  EXPECT_EQ(again.status, AnalysisRunStatus::Shown);
  EXPECT_FALSE(again.fitted);
  EXPECT_EQ(f.ctx.state.FactorTable[1].size(), rows);
  EXPECT_EQ(f.ctx.state.Picks[1], picks);
  EXPECT_EQ(f.ctx.state.FormulaFactorIds[1], ids);

  // Cleared results (a method change) fit again.
  ClearGameResults(f.ctx.state, 1);
  EXPECT_TRUE(RunAnalysis(f.ctx).fitted);
  EXPECT_EQ(f.ctx.state.Picks[1], picks);  // the fit is reproducible
}

TEST(AnalysisRun, KeptPicksOfAnotherHistoryAreComputedAnewInTheSameRun) {
  RunFixture f(0, 60);
  ASSERT_EQ(RunAnalysis(f.ctx).status, AnalysisRunStatus::Shown);
  f.host.tables[0] = testing::ShippedDrawTables()[0];
  // 60 draws gave 43 factor rows and 44 pick rows. 61 draws give 44 factor rows, which need 45
  // pick rows, so the kept picks no longer match and are made again within this one call.
  f.host.tables[0].resize(61);  // a draw was collected meanwhile
  const AnalysisRunResult again = RunAnalysis(f.ctx);
  EXPECT_EQ(again.status, AnalysisRunStatus::Shown);
  EXPECT_TRUE(again.fitted);
  EXPECT_EQ(f.ctx.state.Picks[0].size(), f.ctx.state.FactorTable[0].size() + 1);
}

// A host whose click, served while the run works (here at its first busy
// animation), switches the method (as the window's check boxes do: results
// cleared).
class SwitchingHost : public testing::RecordingHost {
 public:
  AnalysisContext* ctx = nullptr;
  bool toFfm = false;
  // Switches only once: ctx is set to null so that later animations do not clear the results of
  // the run in progress. Both games are cleared because they share inputs.ffm.
  void AnimateBusy() override {
    testing::RecordingHost::AnimateBusy();
    if (ctx == nullptr) return;
    ctx->inputs.ffm = toFfm;
    ClearGameResults(ctx->state, 0);
    ClearGameResults(ctx->state, 1);
    ctx = nullptr;
  }
};

TEST(AnalysisRun, AnAnalysisMadeWithAnotherMethodOrCalendarChoiceIsNotUsed) {
  // [B] run; the method box goes to [FFM] while it works; the next run must
  // not take the [B] picks for the [FFM] analysis (and the other way round).
  RunFixture f(0, 60);
  SwitchingHost host;
  host.tables = f.host.tables;
  host.ctx = &f.ctx;
  host.toFfm = true;
  f.ctx.host = &host;
  // The run starts as [B] and still stores its picks although ffm turns true midway, so the picks
  // must count as made with the choices at the start, not with those at the end.
  ASSERT_EQ(RunAnalysis(f.ctx).status, AnalysisRunStatus::Shown);
  ASSERT_FALSE(f.ctx.state.Picks[0].empty());
  EXPECT_TRUE(f.ctx.inputs.ffm);
  int steps = 0;
  const AnalysisRunResult ffmRun = RunAnalysis(f.ctx, [&](AnalysisContext& ctx) {
    ++steps;
    // Index 40 is the last draw the formulas know, which leaves the 19 draws from 41 to 59 for the
    // forward test.
    FakeFfmStep(ctx, ctx.state.DrawHistory[0][40].drawNo);
  });
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(ffmRun.fitted);

  // The calendar choice changed: the [FFM] analysis is made anew too.
  f.ctx.inputs.divine = true;
  EXPECT_TRUE(RunAnalysis(f.ctx, [&](AnalysisContext& ctx) {
                ++steps;
                FakeFfmStep(ctx, ctx.state.DrawHistory[0][40].drawNo);
              }).fitted);
  EXPECT_EQ(steps, 2);
  // Same choices: kept.
  EXPECT_FALSE(RunAnalysis(f.ctx, [&](AnalysisContext&) { ++steps; }).fitted);
  EXPECT_EQ(steps, 2);
}

class CancellingHost : public testing::RecordingHost {
 public:
  bool cancelled = false;
  bool CancelRequested() const override { return cancelled; }
};

TEST(AnalysisRun, AClosingWindowEndsTheRunQuietlyAfterTheFormulaStep) {
  for (bool ffm : {false, true}) {
    SCOPED_TRACE(ffm);
    RunFixture f(0, 60, ffm);
    CancellingHost host;
    host.tables = f.host.tables;
    host.soundsLoaded = true;
    f.ctx.host = &host;
    // Cancels after the formulas are stored, so the empty Picks and FfmPicks below show that the
    // run removes what the step had already written.
    auto step = [&](AnalysisContext& ctx) {
      FakeFfmStep(ctx, ctx.state.DrawHistory[0][40].drawNo);
      host.cancelled = true;
    };
    if (!ffm) host.cancelled = true;  // the [B] fit runs to its end regardless
    EXPECT_FALSE(AnalysisRunning(f.ctx));
    EXPECT_EQ(RunAnalysis(f.ctx, step).status, AnalysisRunStatus::Cancelled);
    // The guard has to be released on this early exit too, or the next start would be refused.
    EXPECT_FALSE(AnalysisRunning(f.ctx));
    EXPECT_TRUE(f.ctx.state.Picks[0].empty());
    EXPECT_TRUE(f.ctx.state.FfmPicks[0][0].empty());
    EXPECT_EQ(host.Cursor(), ScreenCursor::Default);
    // Nothing after the formula step: no results, sounds but the start.
    for (const auto& e : host.events) EXPECT_EQ(e.rfind("FillResultGrid", 0), std::string::npos) << e;
    EXPECT_EQ(host.sounds, std::vector<AnalysisSound>{AnalysisSound::AnalysisStart});
  }
}

class ReenteringHost : public testing::RecordingHost {
 public:
  AnalysisContext* ctx = nullptr;
  std::vector<AnalysisRunStatus> inner;
  void AnimateBusy() override {
    testing::RecordingHost::AnimateBusy();
    // inner gets its entry only after the nested call returns, so that call must be refused before
    // it animates; otherwise it would come back here and start yet another run. Once filled, inner
    // stops further attempts.
    if (ctx && inner.empty()) inner.push_back(RunAnalysis(*ctx).status);
  }
};

TEST(AnalysisRun, SecondStartDuringARunIsRefused) {
  RunFixture f(0, 60);
  ReenteringHost host;
  host.tables = f.host.tables;
  host.ctx = &f.ctx;
  f.ctx.host = &host;
  EXPECT_EQ(RunAnalysis(f.ctx).status, AnalysisRunStatus::Shown);
  ASSERT_EQ(host.inner.size(), 1u);
  EXPECT_EQ(host.inner[0], AnalysisRunStatus::Refused);
  host.ctx = nullptr;
  EXPECT_EQ(RunAnalysis(f.ctx).status, AnalysisRunStatus::Shown);  // the guard was released
}

TEST(AnalysisRun, UnattendedRunsStopBeforeSoundsAndAnimations) {
  RunFixture f(0, 60);
  f.host.soundsLoaded = true;
  f.ctx.inputs.batchMode = true;
  ASSERT_EQ(RunAnalysis(f.ctx).status, AnalysisRunStatus::Shown);
  // Batch mode drops the closing gain or loss sound even though sounds are loaded; the start sound
  // still plays.
  EXPECT_EQ(f.host.sounds, std::vector<AnalysisSound>{AnalysisSound::AnalysisStart});
  EXPECT_TRUE(f.Texts("BlinkForecast").empty());
  EXPECT_TRUE(f.Texts("ShowForecastEnlarged").empty());
  EXPECT_TRUE(f.Texts("ScrollResultGridToRightEnd").empty());
}

// The number is captured by value because the step runs after this function has returned.
FfmFormulaStep FakeFfm(int lastDraw) {
  return [lastDraw](AnalysisContext& ctx) { FakeFfmStep(ctx, lastDraw); };
}

TEST(AnalysisRun, FfmWithoutFormulasHoldsNothing) {
  RunFixture f(0, 60, true);
  EXPECT_EQ(RunAnalysis(f.ctx, [](AnalysisContext&) {}).status, AnalysisRunStatus::NoFfmStore);
  EXPECT_TRUE(f.ctx.state.Picks[0].empty());
  // Leaves unfinished picks behind and then throws: the run has to catch this, report Failed and
  // clear them, so that no later run takes them for a finished analysis.
  auto failing = [](AnalysisContext& ctx) {
    ctx.state.Picks[ctx.Game()] = {{1, 2}};
    throw std::runtime_error("store");
  };
  EXPECT_EQ(RunAnalysis(f.ctx, failing).status, AnalysisRunStatus::Failed);
  EXPECT_TRUE(f.ctx.state.Picks[0].empty());
  EXPECT_TRUE(f.ctx.state.FormulaFactorIds[0].empty());
  EXPECT_EQ(f.host.Cursor(), ScreenCursor::Default);
}

TEST(AnalysisRun, FfmTextsFactorListAndTheLastDrawMessage) {
  RunFixture f(0, 60, true);
  const lottbl last = f.host.tables[0].back();
  // Index 50 leaves nine later draws, 51 to 59, to test the formulas on, so the message about the
  // last draw does not appear.
  const int mid = f.host.tables[0][50].drawNo;
  ASSERT_EQ(RunAnalysis(f.ctx, FakeFfm(mid)).status, AnalysisRunStatus::Shown);
  EXPECT_EQ(ToUtf8(f.host.Text(WindowText::Msg2)),
            "↓第" + std::to_string(mid) + "回(" + ToUtf8(DrawDateText(f.host.tables[0], mid)) +
                ")迄のﾃﾞｰﾀで作成された予想式のﾌｫﾜｰﾄﾞﾃｽﾄ(検証)の一覧↓");
  ASSERT_EQ(f.host.fixedFontMessages.size(), 1u);
  EXPECT_EQ(f.host.fixedFontMessages[0].pointSize, 8);
  const std::string list = ToUtf8(f.host.fixedFontMessages[0].text);
  EXPECT_EQ(list.rfind("---------- 本数字[1]の出現頻度予想段階で使われた予測因子名 ----------\n\n[ 1]【", 0), 0u)
      << list.substr(0, 200);
  EXPECT_TRUE(f.host.messages.empty());
  EXPECT_EQ(f.Texts("EnableFormulaChoice(1)").size(), 1u);

  // A formula made on every draw: empty table, information message, loss.
  RunFixture all(0, 60, true);
  all.host.soundsLoaded = true;
  // The formulas already cover the newest draw, so no row is left to add up: the balance is 0.0,
  // and zero gets the loss sound.
  const AnalysisRunResult r = RunAnalysis(all.ctx, FakeFfm(last.drawNo));
  EXPECT_EQ(r.status, AnalysisRunStatus::Shown);
  EXPECT_EQ(r.resultValue, 0.0);
  ASSERT_EQ(all.host.messages.size(), 1u);
  EXPECT_EQ(ToUtf8(all.host.messages[0].text).rfind("FFMで決定された回帰式の回号が実データの最終回であるため、\n", 0), 0u);
  EXPECT_EQ(all.host.sounds.back(), AnalysisSound::Loss);
}

TEST(AnalysisRun, FfmTestRunWritesTheFirstBalanceCell) {
  testing::TempDir dir;
  RunFixture f(0, 60, true);
  f.ctx.inputs.busy = true;
  f.ctx.inputs.testTag = dir.file("tag.txt");
  ASSERT_EQ(RunAnalysis(f.ctx, FakeFfm(f.host.tables[0][50].drawNo)).status,
            AnalysisRunStatus::Shown);
  // The file must hold exactly the bytes of the grid cell, with no line end added; value() also
  // requires that the cell was filled.
  EXPECT_EQ(testing::ReadFileBytes(dir.file("tag.txt")), f.host.ResultGridCell(7, 1).value());
  EXPECT_TRUE(f.host.fixedFontMessages.empty());

  RunFixture none(0, 60, true);
  none.ctx.inputs.batchMode = true;
  none.ctx.inputs.testTag = dir.file("none.txt");
  ASSERT_EQ(RunAnalysis(none.ctx, FakeFfm(none.host.tables[0].back().drawNo)).status,
            AnalysisRunStatus::Shown);
  // With no later draws there is no balance to write, so the file holds NO instead.
  EXPECT_EQ(testing::ReadFileBytes(dir.file("none.txt")), "NO");
}

}  // namespace
}  // namespace orvex
