/*
 * Turns mouse and key events of the two grids into status texts, random lines, sorts and charts.
 * Each handler connects itself to its grid in the constructor, reads cells and the shared context
 * at the time of the event, and reports through its hooks; an empty hook skips that output. In the
 * factor grid, clicks and arrow keys feed the same column selection, which is then charted. The
 * grid, the context and the summaries are held by reference and must outlive the handlers.
 */
#include "ui/grid_handlers.h"

#include "ui/chart_view_form.h"
#include "widgets/control_routines.h"

namespace orvex::ui {
namespace {

// Any game other than kMiniLoto reads the kLoto6 notes, so the index is one of these two.
const std::vector<std::string>& ShownNotes(const AnalysisContext& ctx) {
  return ctx.state.FactorNotes[ctx.Game() == kMiniLoto ? kMiniLoto : kLoto6];
}

// When no line is chosen for this mouse height, the result text stays as it was.
void ShowRandomLine(const GridHooks& hooks, const std::vector<std::string>& lines, int y) {
  if (!hooks.showResultLine || !hooks.makeRandom) return;
  if (const auto line = ChooseRandomLine(lines, y, hooks.makeRandom())) hooks.showResultLine(*line);
}

}  // namespace

FactorGridHandlers::FactorGridHandlers(StringGrid& grid, AnalysisContext& ctx,
                                       const std::vector<RowSummary>& summaries, GridHooks hooks,
                                       QObject* parent)
    : QObject(parent), grid_(grid), ctx_(ctx), summaries_(summaries), hooks_(std::move(hooks)) {
  connect(&grid_, &StringGrid::cellMouseMove, this, &FactorGridHandlers::MouseMove);
  // The button is dropped here, so every mouse button acts alike; only the modifiers reach
  // MouseDown.
  connect(&grid_, &StringGrid::cellMouseDown, this,
          [this](int col, int row, Qt::MouseButton, Qt::KeyboardModifiers m) { MouseDown(col, row, m); });
  connect(&grid_, &StringGrid::keyReleased, this, &FactorGridHandlers::KeyUp);
}

void FactorGridHandlers::MouseMove(int col, int row, QPoint pos) {
  MouseCol = col;
  MouseRow = row;
  const CellReader cell = [this](int c, int r) { return grid_.Cell(c, r); };
  if (hooks_.showStatus) hooks_.showStatus(FactorGridStatus(col, row, cell, summaries_, ShownNotes(ctx_)));
  ShowRandomLine(hooks_, VerseLines(), pos.y());
}

void FactorGridHandlers::MouseDown(int col, int row, Qt::KeyboardModifiers modifiers) {
  if (col < 0 && row < 0) return;
  // The heading test comes before the column test: a click at column 3, row 0 sorts, at column 3,
  // row 5 selects and charts, and at column 0, row 5 does nothing.
  if (row == 0) {
    // The clicked heading, not the last cell the mouse moved over.
    const auto ascending = FactorColumnSortOrder.Flip(col, grid_.ColCount());
    // Without a direction from Flip, neither the grid nor the stored sort order changes.
    if (!ascending) return;
    ctx_.window.SortAscending = *ascending;
    SortGridByColumn(grid_, col, *ascending);
    return;
  }
  if (col <= 0) return;
  UpdateColumnSelection(col, modifiers, SelectedColumns);
  ShowFactorChart(SelectedColumns);
}

void FactorGridHandlers::KeyUp(int key, Qt::KeyboardModifiers modifiers) {
  // Up and Down count too, so moving within a column also updates the selection and charts again.
  if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down) return;
  const GridCoord c = grid_.Current();
  if (c.col <= 0 || c.row <= 0) return;
  UpdateColumnSelection(c.col, modifiers, SelectedColumns);
  ShowFactorChart(SelectedColumns);
}

// Only the list passed on is cut: with 10 notes, column 12 is left out of the chart but stays in
// SelectedColumns.
void FactorGridHandlers::ShowFactorChart(const std::vector<int>& columns) {
  if (hooks_.showChart)
    hooks_.showChart(ChartColumnsWithin(columns, static_cast<int>(ShownNotes(ctx_).size())));
}

ResultGridHandlers::ResultGridHandlers(StringGrid& grid, AnalysisContext& ctx, GridHooks hooks,
                                       QObject* parent)
    : QObject(parent), grid_(grid), ctx_(ctx), hooks_(std::move(hooks)) {
  connect(&grid_, &StringGrid::cellMouseMove, this, &ResultGridHandlers::MouseMove);
}

void ResultGridHandlers::MouseMove(int col, int row, QPoint pos) {
  const CellReader cell = [this](int c, int r) { return grid_.Cell(c, r); };
  // Same fallback as ShownNotes, so the draw history and the notes follow the same game.
  const int game = ctx_.Game() == kMiniLoto ? kMiniLoto : kLoto6;
  if (hooks_.showStatus)
    hooks_.showStatus(ResultGridStatus(col, row, cell, ctx_.state.DrawHistory[game], ctx_.window.ResultHints,
                                       ctx_.window.ResultHeadings, ctx_.window.FormulaSourceText));
  ShowRandomLine(hooks_, TipLines(), pos.y());
}

void ShowFactorChartIn(TChartViewForm& chart, QWidget* caller, const AnalysisContext& ctx,
                       const std::vector<int>& columns) {
  const auto& notes = ShownNotes(ctx);
  // SetData titles column c with notes[c - 1]. Notes and table are passed by value, so later
  // changes in the context reach the chart only with the next showing.
  chart.ShowTimeSeries(caller, ChartColumnsWithin(columns, static_cast<int>(notes.size())), notes,
                       ctx.window.ChartTable);
}

}  // namespace orvex::ui
