#include "engine/factors/factor_screen.h"

#include <string>

#include "core/text/cp932.h"
#include "engine/context/analysis_host.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/factors/factor_tables.h"

namespace orvex {

void BuildFactorScreen(AnalysisContext& ctx, int game) {
  game = game == 0 ? 0 : 1;
  ctx.inputs.game = game;
  AnalysisHost& host = ctx.Host();
  AnalysisState& s = ctx.state;

  const ScreenCursor remembered = host.Cursor();
  host.SetCursor(ScreenCursor::HourGlass);
  host.SetText(WindowText::StatusBar1,
               ctx.window.GameNames[game] + CP932(" の仮予測因子を作成中．．．"));

  s.FactorWindows = FactorWindowsOfGame(game);
  BuildFactorCatalogue(ctx);
  ComputeFactorTables(ctx);

  host.SetCursor(ScreenCursor::MultiDrag);
  host.SetText(WindowText::StatusBar1, CP932("仮予測因子を画面に転送中．．．"));
  host.FillFactorGrid();
  host.SetCursor(remembered);

  host.SetText(WindowText::Msg1, CP932(" 過去データ件数=") + std::to_string(s.FactorTable[game].size()) +
                                     CP932(" 仮予測因子数=") +
                                     std::to_string(s.FactorHeadings[game].size()));
  host.ShowGameButtons(game == 1, game == 0);

  // The CSV file button is never shown, so its path and hint are not set up
  // here. The clipboard copy button always is: keep the grid's text copy
  // (every row, columns 1 to the last, trimmed).
  std::vector<std::vector<std::string>>& copy = ctx.window.GridCopy;
  copy.clear();
  for (const std::vector<std::string>& cells : host.FactorGridCells()) {
    std::vector<std::string>& row = copy.emplace_back();
    for (std::size_t c = 1; c < cells.size(); ++c) row.push_back(cp932::Trim(cells[c]));
  }
}

}  // namespace orvex
