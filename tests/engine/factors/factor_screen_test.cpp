/*
 * Runs the screen build once on twelve draws and checks the state it leaves and the exact order of
 * the host calls it makes.
 */
#include "engine/factors/factor_screen.h"

#include <gtest/gtest.h>

#include "core/text/cp932.h"
#include "engine/draw_fixture.h"
#include "engine/recording_host.h"

namespace orvex {
namespace {

using testing::MakeDraw;
using testing::RecordingHost;

TEST(FactorScreen, BuildsTablesFillsGridAndKeepsTheTextCopy) {
  RecordingHost host;
  host.factorGrid = {{"↑ ↓", " 年 ", "  月\t"}, {"1", " 2013 ", "3"}};
  AnalysisContext ctx;
  ctx.host = &host;
  // Starts on the other game, so the later check proves that the build sets it from its argument.
  ctx.inputs.game = 1;
  for (int k = 0; k < 12; ++k)
    ctx.state.DrawHistory[0].push_back(MakeDraw(0, k + 1, {1, 2, 3, 4, 5}, 6));
  ctx.state.NextDraw[0] = MakeDraw(0, 13, {0, 0, 0, 0, 0}, 0);
  host.SetCursor(ScreenCursor::Default);
  // Drops the cursor event made by the setup; the expected list holds the build's calls alone.
  host.events.clear();

  BuildFactorScreen(ctx, 0);

  EXPECT_EQ(ctx.inputs.game, 0);
  EXPECT_EQ(ctx.state.FactorWindows, (std::vector<int>{2, 4, 8, 16}));
  EXPECT_EQ(ctx.state.FactorTable[0].size(), 12u);  // incomplete draws kept
  const std::vector<std::string> expected = {
      "SetCursor(1)",
      "SetText(0,ミニロト の仮予測因子を作成中．．．)",
      "SetCursor(2)",
      "SetText(0,仮予測因子を画面に転送中．．．)",
      "FillFactorGrid()",
      "SetCursor(0)",
      "SetText(5, 過去データ件数=12 仮予測因子数=216)",
      "ShowGameButtons(0,1)",
  };
  EXPECT_EQ(host.events, expected);
  // The copy loses the arrow column and the spaces and tabs around each cell.
  EXPECT_EQ(ctx.window.GridCopy,
            (std::vector<std::vector<std::string>>{{"年", "月"}, {"2013", "3"}}));
}

}  // namespace
}  // namespace orvex
