/*
 * Checks the starting values of the analysis state and window, the clearing of one game's results,
 * and the adapters through which the regression code reaches the host. The tests build their own
 * state or context, so nothing carries over between them. For the adapters a recording host stands
 * behind the context, and the expectations read back from it what was passed on.
 */
#include "engine/context/analysis_state.h"

#include <gtest/gtest.h>

#include "core/text/cp932.h"
#include "engine/recording_host.h"
#include "engine/regression/analysis_regression.h"

namespace orvex {
namespace {

TEST(AnalysisState, ClearGameResultsTouchesOnlyThatGamesResults) {
  AnalysisState s;
  // Both games get the same filling, so a wrong index shows either as game 1 keeping a result or
  // as game 0 losing one.
  for (int g = 0; g < 2; ++g) {
    s.Picks[g] = {{1, 2, 3}};
    s.FormulaFactorIds[g] = {{4}};
    s.NextFactorRow[g] = {1.0};
    for (int k = 0; k < 3; ++k) {
      s.FfmFactorIds[g][k] = {{k}};
      s.FfmPicks[g][k] = {{k}};
      s.FfmLastDraw[g][k] = 100 + k;
    }
  }
  ClearGameResults(s, 1);
  EXPECT_TRUE(s.Picks[1].empty());
  EXPECT_TRUE(s.FormulaFactorIds[1].empty());
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(s.FfmFactorIds[1][k].empty());
    EXPECT_TRUE(s.FfmPicks[1][k].empty());
    EXPECT_EQ(s.FfmLastDraw[1][k], 100 + k);  // rewritten before use, never reset
  }
  // The next draw's factor row is not among the cleared results and keeps its one value.
  EXPECT_EQ(s.NextFactorRow[1].size(), 1u);
  EXPECT_EQ(s.Picks[0].size(), 1u);
  EXPECT_EQ(s.FfmPicks[0][2].size(), 1u);
  ClearGameResults(s, 7);  // no such game: nothing happens
  EXPECT_EQ(s.Picks[0].size(), 1u);
}

TEST(AnalysisState, ConstructorValues) {
  AnalysisContext ctx;
  EXPECT_EQ(ctx.state.Stakes, (std::array<double, 4>{0.2, 1.0, 5.0, 10.0}));
  EXPECT_EQ(ctx.state.MinRows, 30);
  EXPECT_EQ(ctx.state.ReferenceCount, 2);
  EXPECT_EQ(ctx.state.BackWeight, 0.0);
  EXPECT_EQ(ctx.state.ForwardWeight, 1.0);
  EXPECT_EQ(cp932::ToUtf8(ctx.window.GameNames[1]), "ロト６");
  EXPECT_EQ(ctx.window.ResultHeadings.size(), 7u);
  EXPECT_EQ(ctx.window.ResultHints.size(), 7u);
  EXPECT_EQ(cp932::ToUtf8(ctx.window.ScreenTitles[1]), "  <検証結果＆次回予想>  ");
  // A new context has no host yet, and asking for it throws.
  EXPECT_THROW(ctx.Host(), std::logic_error);
}

TEST(AnalysisRegression, ProgressAndQuestionsGoThroughTheHost) {
  testing::RecordingHost host;
  AnalysisContext ctx;
  ctx.host = &host;
  AnalysisProgressBar bar(ctx);
  bar.SetMax(43);
  bar.SetPosition(5);
  // StepBy is relative to the position set before: 5 + 2 = 7.
  bar.StepBy(2);
  EXPECT_EQ(host.ProgressPosition(), 7);
  EXPECT_EQ(host.progressMaxima, std::vector<int>{43});

  AnalysisRegressionHost reg(ctx);
  // One scripted answer for two questions: the first uses it up, yet both are recorded as
  // messages.
  host.answers = {MsgAnswer::Yes};
  EXPECT_TRUE(reg.AskYesNo("q"));
  EXPECT_FALSE(reg.AskYesNo("q"));  // nobody answers: No
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].buttons, MsgButtons::YesNo);
  reg.Pump();
  EXPECT_EQ(host.processMessagesCalls, 1);
  // The mode is read from the context at each call, so the change below reaches the adapter built
  // earlier.
  EXPECT_FALSE(reg.BatchMode());
  ctx.inputs.batchMode = true;
  EXPECT_TRUE(reg.BatchMode());
}

}  // namespace
}  // namespace orvex
