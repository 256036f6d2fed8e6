/*
 * Implements the few operations on the context that the engine and its window side share: dropping
 * a game's results, supplying the default texts, reaching the host and choosing the stake.
 */
#include "engine/context/analysis_state.h"

#include <stdexcept>

#include "core/text/cp932.h"
#include "engine/context/analysis_host.h"

namespace orvex {

void ClearGameResults(AnalysisState& state, int game) {
  // An unknown game is ignored, so callers need no range check.
  if (game < 0 || game >= kGameCount) return;
  state.FormulaFactorIds[game].clear();
  state.Picks[game].clear();
  for (int k = 0; k < kFfmFormulaCount; ++k) {
    state.FfmFactorIds[game][k].clear();
    state.FfmPicks[game][k].clear();
  }
}

AnalysisWindowData AnalysisWindowData::Defaults() {
  AnalysisWindowData w;
  w.GameNames = {CP932("ミニロト"), CP932("ロト６")};
  w.ScreenTitles = {CP932("  <仮予測因子>  "), CP932("  <検証結果＆次回予想>  ")};
  w.FfmTitle = CP932("【重回帰分析＆フォワードテスト・フィードバック手法(FFM)】");
  w.BTitle = CP932("【重回帰分析＆バックテスト手法】");
  // Entry i belongs to grid column i + 1, because column 0 holds row numbers. ResultHints must
  // keep the same order.
  w.ResultHeadings = {CP932("回号"),       CP932("年月日"),   CP932("当せん金額"),
                      CP932("[実際]本数字(ﾎﾞｰﾅｽ)"), CP932("[推定]数字"),
                      CP932("参考数字"),   CP932("理論収支累計")};
  w.ResultHints = {
      CP932("回号"),
      CP932("西暦年月日"),
      CP932("各等当せん金額"),
      CP932("実際の本数字"),
      CP932("回帰分析で選ばれた[予測因子]を予想式に代入して算出された推定数字  ☆:本数字一致 ◎:ﾎﾞｰﾅｽ数字一致"),
      CP932("推定数字の次に出現確率が高いと予想した数字  ☆:本数字一致 ◎:ﾎﾞｰﾅｽ数字一致"),
      CP932("フォワードテストの収支の累計(理論当せん金額－200円)×購入枚数)の累積。"),
  };
  return w;
}

AnalysisHost& AnalysisContext::Host() const {
  // Turns a forgotten host into an exception instead of a null dereference.
  if (!host) throw std::logic_error("analysis host not set");
  return *host;
}

void SelectStake(AnalysisContext& ctx, int index) {
  // Written first, so the input is already current when the host shows the item.
  ctx.inputs.stakeIndex = index;
  ctx.Host().SelectStake(index);
}

}  // namespace orvex
